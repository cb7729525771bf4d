// What the ALSA and SDL speakers share: the stream of the speaker's changes,
// a device that is closed after 2 s of silence (an open one wakes the process
// at every period) and opened again by the next tone, and a thread of the
// speaker's own that runs Work() until the speaker goes: ALSA's plays, SDL's
// (whose audio thread plays) only closes the device in time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "pc/sound/speaker_devices.h"
#include "pc/sound/square_wave.h"

namespace pc {

class ThreadedSpeaker : public SpeakerDevice {
 public:
  ~ThreadedSpeaker() override { StopThread(); }

  // Opens the device once to know there is one, and starts the thread. On
  // failure Report() holds what the device's libraries said.
  [[nodiscard]] bool Open() {
    std::lock_guard<std::mutex> control(controlMutex_);
    if (!OpenDevice()) return false;
    silentSince_ = SpeakerClock();
    thread_ = std::thread([this] { Work(); });
    return true;
  }

  const std::string& Report() const { return report_; }

  void Change(std::uint64_t micros, unsigned hz) override {
    std::lock_guard<std::mutex> control(controlMutex_);
    stream_.Change(micros, hz);
    if (hz == 0) {
      silentSince_ = micros;
      wake_.notify_all();
      return;
    }
    silentSince_ = 0;
    // Without a device the tone is silent.
    if (!DeviceOpen() && OpenDevice()) wake_.notify_all();
  }

 protected:
  static constexpr std::uint64_t kCloseAfterMicros = 2'000'000;

  // Ends the thread; a speaker's destructor calls it before it closes its
  // device, while its members still stand.
  void StopThread() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> control(controlMutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // Called with controlMutex_ held; OpenDevice sets report_.
  [[nodiscard]] virtual bool OpenDevice() = 0;
  virtual bool DeviceOpen() const = 0;
  // The thread: returns once stopping_ is set, waiting on wake_ meanwhile.
  virtual void Work() = 0;

  std::string report_;       // what the last opening of the device printed
  std::mutex controlMutex_;  // the device, silentSince_, stopping_
  std::condition_variable wake_;
  std::uint64_t silentSince_ = 0;  // when the speaker went off; 0 while it sounds
  bool stopping_ = false;
  SpeakerStream stream_;

 private:
  std::thread thread_;
};

}  // namespace pc
