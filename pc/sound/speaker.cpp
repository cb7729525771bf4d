// The speaker through SDL2 audio (opened at the first tone, pc/sdl): 44100 Hz mono, a square wave whose changes
// are stamped with the time they were made and laid out at that time in the
// stream, one audio buffer later, so even a 3 ms tone sounds its full length.
// The device is closed after a while of silence (an open one wakes the
// process a hundred times a second) and opened again by the next tone.
#include "pc/sound/speaker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "pc/sdl/sdl_library.h"
#include "pc/sound/square_wave.h"

namespace pc {

namespace {

std::uint64_t SteadyMicros() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

class SdlSpeaker final : public SpeakerDevice {
 public:
  explicit SdlSpeaker(const sdl::Functions& sdl) : sdl_(sdl) {}
  ~SdlSpeaker() override {
    if (closer_.joinable()) {
      {
        std::lock_guard<std::mutex> control(controlMutex_);
        stopping_ = true;
      }
      wake_.notify_all();
      closer_.join();
    }
    CloseDevice();
    sdl_.QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Opens the device once to know there is one, and starts the thread that
  // closes it when the speaker has been silent for a while. On failure
  // Report() holds what SDL and the audio libraries said.
  bool Open() {
    std::lock_guard<std::mutex> control(controlMutex_);
    if (!OpenDevice()) return false;
    silentSince_ = SteadyMicros();
    closer_ = std::thread([this] { CloseWhenSilent(); });
    return true;
  }

  const std::string& Report() const { return report_; }

  void On(unsigned hz) override {
    std::lock_guard<std::mutex> control(controlMutex_);
    Change(hz);
    silentSince_ = 0;
    if (device_ == 0) OpenDevice();  // without a device the tone is silent
  }

  void Off() override {
    std::lock_guard<std::mutex> control(controlMutex_);
    Change(0);
    silentSince_ = SteadyMicros();
    wake_.notify_all();
  }

 private:
  static constexpr std::uint64_t kCloseAfterMicros = 2'000'000;

  // Called with controlMutex_ held.
  bool OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = kSpeakerSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlSpeaker::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes, so the
    // wave is always made at 44100 Hz.
    sdl::StderrCapture quiet;
    device_ = sdl_.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    report_ = quiet.Text();
    if (device_ == 0) {
      report_ += std::string("SDL: ") + sdl_.GetError() + "\n";
      return false;
    }
    bufferMicros_ = static_cast<std::uint64_t>(have.samples) * 1'000'000 / kSpeakerSampleRate;
    nextStart_ = 0;
    sdl_.PauseAudioDevice(device_, 0);
    return true;
  }

  // Called with controlMutex_ held (or at the end); the audio thread has
  // stopped when it returns.
  void CloseDevice() {
    if (device_ == 0) return;
    sdl_.CloseAudioDevice(device_);
    device_ = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    while (!changes_.empty()) {  // already played, or for a closed device
      wave_.SetFrequency(changes_.front().hz);
      changes_.pop_front();
    }
  }

  void CloseWhenSilent() {
    std::unique_lock<std::mutex> control(controlMutex_);
    while (!stopping_) {
      if (device_ == 0 || silentSince_ == 0) {
        wake_.wait(control);
        continue;
      }
      const std::uint64_t due = silentSince_ + kCloseAfterMicros;
      const std::uint64_t now = SteadyMicros();
      if (now < due) {
        wake_.wait_for(control, std::chrono::microseconds(due - now));
        continue;
      }
      CloseDevice();
    }
  }

  void Change(unsigned hz) {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_.push_back({SteadyMicros(), hz});
  }

  static void Callback(void* userdata, Uint8* stream, int len) {
    static_cast<SdlSpeaker*>(userdata)->FillStream(
        std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream),
                                static_cast<std::size_t>(len) / sizeof(std::int16_t)));
  }

  // The audio thread. Lock order: controlMutex_, SDL's device lock, mutex_.
  void FillStream(std::span<std::int16_t> out) {
    const std::uint64_t length = out.size() * 1'000'000 / kSpeakerSampleRate;
    const std::uint64_t now = SteadyMicros();
    const std::uint64_t latency = bufferMicros_ > 0 ? bufferMicros_ : length;
    const std::uint64_t ideal = now > latency ? now - latency : 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (nextStart_ == 0) {
      // A device just opened starts at the tone that opened it, so the time
      // the opening took does not cut the tone short.
      nextStart_ = ideal;
      if (!changes_.empty() && changes_.front().micros < ideal &&
          ideal - changes_.front().micros < 250'000) {
        nextStart_ = changes_.front().micros;
      }
    } else {
      // Buffers follow each other in time; the stream is set back onto the
      // clock only when it has drifted off by more than a few buffers.
      const std::uint64_t drift = nextStart_ > ideal ? nextStart_ - ideal : ideal - nextStart_;
      if (drift > 4 * latency + 250'000) nextStart_ = ideal;
    }
    RenderSpeaker(wave_, changes_, nextStart_, out);
    nextStart_ += length;
  }

  const sdl::Functions& sdl_;
  std::string report_;  // what the last opening of the device printed

  std::mutex controlMutex_;  // device_, silentSince_, stopping_
  std::condition_variable wake_;
  std::thread closer_;
  SDL_AudioDeviceID device_ = 0;
  std::uint64_t silentSince_ = 0;  // when the speaker went off; 0 while it sounds
  bool stopping_ = false;

  std::mutex mutex_;  // changes_ and the wave, shared with the audio thread
  std::deque<SpeakerChange> changes_;
  SquareWave wave_;
  std::uint64_t bufferMicros_ = 0;
  std::uint64_t nextStart_ = 0;  // 0: the device has just been opened
};

}  // namespace

std::unique_ptr<SpeakerDevice> OpenSpeakerDevice(bool verbose, std::string& note) {
  note.clear();
  const sdl::Functions* sdl = sdl::Load();
  if (sdl == nullptr) {
    note = "no sound: " + sdl::LoadError();
    return nullptr;
  }
  std::string report;
  {
    sdl::StderrCapture quiet;
    const bool init = sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
    report = quiet.Text();
    if (!init) report += std::string("SDL: ") + sdl->GetError() + "\n";
    if (init) {
      auto speaker = std::make_unique<SdlSpeaker>(*sdl);
      if (speaker->Open()) return speaker;
      report += speaker->Report();  // its destructor quits the subsystem again
    }
  }
  note = "no sound device: the speaker is silent";
  while (!report.empty() && report.back() == '\n') report.pop_back();
  if (verbose && !report.empty()) note += "\n" + report;
  return nullptr;
}

}  // namespace pc
