// The PC speaker as real sound: a square wave through ALSA's default device,
// or SDL2 audio (its audio subsystem alone) where that cannot be opened; the
// library is loaded at the first tone, in the terminal as in the window. A
// front end holds a Speaker, which does all of that on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace pc {

class SpeakerDevice {
 public:
  virtual ~SpeakerDevice() = default;
  // Sets the square wave to `hz` (0: off) from the point `micros` of the
  // speaker's clock (SpeakerClock); the phase runs on, so consecutive tones
  // join without a click.
  virtual void Change(std::uint64_t micros, unsigned hz) = 0;
  // The same from now.
  void On(unsigned hz);
  void Off();
};

// The sound device, or nullptr when there is none (no library, no device):
// the caller then keeps exact time in silence, and `note` says why in one
// line, followed with `verbose` by what ALSA, SDL and the audio libraries
// reported. What they print while the device is looked for never reaches
// standard error. May block as long as the device takes to open; once
// `givenUp` is set no further device is tried.
std::unique_ptr<SpeakerDevice> OpenSpeakerDevice(bool verbose, std::string& note,
                                                 const std::atomic<bool>* givenUp = nullptr);

// The speaker of a front end. The device is looked for, opened, played and
// closed on a thread of the speaker's own, so On and Off return at once
// whatever the device does: one that has not opened within
// kSpeakerOpenTimeoutMicros leaves the speaker silent for the rest of the
// run, and Stop waits at most kSpeakerStopTimeoutMicros for it to let go.
inline constexpr std::uint64_t kSpeakerOpenTimeoutMicros = 2'000'000;
inline constexpr std::uint64_t kSpeakerStopTimeoutMicros = 500'000;

class Speaker {
 public:
  // Starts looking for the device.
  explicit Speaker(bool verbose);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void On(unsigned hz);
  void Off();
  // Why the speaker is silent, as OpenSpeakerDevice's note; "" while it
  // plays or the device is still being looked for.
  [[nodiscard]] std::string Note();
  // Ends the speaker (at most kSpeakerStopTimeoutMicros: a device that does
  // not let go by then is left to the end of the process) and returns Note().
  std::string Stop();

  struct Shared;

 private:
  void Change(unsigned hz);

  std::shared_ptr<Shared> shared_;  // also held by the thread
  std::thread thread_;
};

}  // namespace pc
