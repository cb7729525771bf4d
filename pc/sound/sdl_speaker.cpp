// The speaker through SDL2 audio (loaded at the first tone, pc/sdl), where
// ALSA's default device cannot be opened: 44100 Hz mono, the stream of
// pc/sound/square_wave filled by SDL's audio callback.
// The device is closed after a while of silence (an open one wakes the
// process a hundred times a second) and opened again by the next tone.
#include <chrono>
#include <mutex>

#include "pc/sdl/sdl_library.h"
#include "pc/sound/stderr_capture.h"
#include "pc/sound/threaded_speaker.h"

namespace pc {

namespace {

class SdlSpeaker final : public ThreadedSpeaker {
 public:
  explicit SdlSpeaker(const sdl::Functions& sdl) : sdl_(sdl) {}
  ~SdlSpeaker() override {
    StopThread();
    CloseDevice();
    sdl_.QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  bool OpenDevice() override {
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
    StderrCapture quiet;
    device_ = sdl_.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    report_ = quiet.Text();
    if (device_ == 0) {
      report_ += std::string("SDL: ") + sdl_.GetError() + "\n";
      return false;
    }
    bufferMicros_ = static_cast<std::uint64_t>(have.samples) * 1'000'000 / kSpeakerSampleRate;
    stream_.Restart();
    sdl_.PauseAudioDevice(device_, 0);
    return true;
  }

  bool DeviceOpen() const override { return device_ != 0; }

  // Called with controlMutex_ held (or at the end); the audio thread has
  // stopped when it returns.
  void CloseDevice() {
    if (device_ == 0) return;
    sdl_.CloseAudioDevice(device_);
    device_ = 0;
    stream_.Settle();  // already played, or for a closed device
  }

  // Closes the device once the speaker has been silent for a while.
  void Work() override {
    std::unique_lock<std::mutex> control(controlMutex_);
    while (!stopping_) {
      if (device_ == 0 || silentSince_ == 0) {
        wake_.wait(control);
        continue;
      }
      const std::uint64_t due = silentSince_ + kCloseAfterMicros;
      const std::uint64_t now = SpeakerClock();
      if (now < due) {
        wake_.wait_for(control, std::chrono::microseconds(due - now));
        continue;
      }
      CloseDevice();
    }
  }

  static void Callback(void* userdata, Uint8* stream, int len) {
    static_cast<SdlSpeaker*>(userdata)->FillStream(std::span<std::int16_t>(
        reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / sizeof(std::int16_t)));
  }

  // The audio thread. Lock order: controlMutex_, SDL's device lock, the
  // stream's.
  void FillStream(std::span<std::int16_t> out) {
    const std::uint64_t length = out.size() * 1'000'000 / kSpeakerSampleRate;
    stream_.Begin(SpeakerClock(), bufferMicros_ > 0 ? bufferMicros_ : length);
    stream_.Render(out);
  }

  const sdl::Functions& sdl_;
  SDL_AudioDeviceID device_ = 0;  // under controlMutex_
  std::uint64_t bufferMicros_ = 0;
};

}  // namespace

std::unique_ptr<SpeakerDevice> OpenSdlSpeaker(const sdl::Functions& sdl, std::string& report) {
  StderrCapture quiet;
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
    report += quiet.Text() + "SDL: " + sdl.GetError() + "\n";
    return nullptr;
  }
  std::string opening;
  {
    auto speaker = std::make_unique<SdlSpeaker>(sdl);
    if (speaker->Open()) return speaker;
    opening = speaker->Report();
  }  // its destructor quits the subsystem again
  report += quiet.Text() + opening;
  return nullptr;
}

}  // namespace pc
