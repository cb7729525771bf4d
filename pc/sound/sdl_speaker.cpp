// The speaker through SDL2 audio (loaded at the first tone, pc/sdl), where
// ALSA's default device cannot be opened: 44100 Hz mono, the stream of
// pc/sound/square_wave filled by SDL's audio callback.
// The device is closed after a while of silence (an open one wakes the
// process a hundred times a second) and opened again by the next tone.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pc/sdl/sdl_library.h"
#include "pc/sound/speaker_devices.h"
#include "pc/sound/square_wave.h"
#include "pc/sound/stderr_capture.h"

namespace pc {

namespace {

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
    silentSince_ = SpeakerClock();
    closer_ = std::thread([this] { CloseWhenSilent(); });
    return true;
  }

  const std::string& Report() const { return report_; }

  void On(unsigned hz) override {
    std::lock_guard<std::mutex> control(controlMutex_);
    stream_.Change(SpeakerClock(), hz);
    silentSince_ = 0;
    if (device_ == 0) OpenDevice();  // without a device the tone is silent
  }

  void Off() override {
    std::lock_guard<std::mutex> control(controlMutex_);
    const std::uint64_t now = SpeakerClock();
    stream_.Change(now, 0);
    silentSince_ = now;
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

  // Called with controlMutex_ held (or at the end); the audio thread has
  // stopped when it returns.
  void CloseDevice() {
    if (device_ == 0) return;
    sdl_.CloseAudioDevice(device_);
    device_ = 0;
    stream_.Settle();  // already played, or for a closed device
  }

  void CloseWhenSilent() {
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
    static_cast<SdlSpeaker*>(userdata)->FillStream(
        std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream),
                                static_cast<std::size_t>(len) / sizeof(std::int16_t)));
  }

  // The audio thread. Lock order: controlMutex_, SDL's device lock, the
  // stream's.
  void FillStream(std::span<std::int16_t> out) {
    const std::uint64_t length = out.size() * 1'000'000 / kSpeakerSampleRate;
    stream_.Begin(SpeakerClock(), bufferMicros_ > 0 ? bufferMicros_ : length);
    stream_.Render(out);
  }

  const sdl::Functions& sdl_;
  std::string report_;  // what the last opening of the device printed

  std::mutex controlMutex_;  // device_, silentSince_, stopping_
  std::condition_variable wake_;
  std::thread closer_;
  SDL_AudioDeviceID device_ = 0;
  std::uint64_t silentSince_ = 0;  // when the speaker went off; 0 while it sounds
  bool stopping_ = false;

  SpeakerStream stream_;  // shared with the audio thread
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
