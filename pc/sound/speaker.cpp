// The speaker through SDL2 audio: 44100 Hz mono, a square wave whose changes
// are stamped with the time they were made and laid out at that time in the
// stream, one audio buffer later, so even a 3 ms tone sounds its full length.
#include "pc/sound/speaker.h"

#include <SDL.h>

#include <chrono>
#include <deque>
#include <mutex>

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
  SdlSpeaker() = default;
  ~SdlSpeaker() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open() {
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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    bufferMicros_ = static_cast<std::uint64_t>(have.samples) * 1'000'000 / kSpeakerSampleRate;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void On(unsigned hz) override { Change(hz); }
  void Off() override { Change(0); }

 private:
  void Change(unsigned hz) {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_.push_back({SteadyMicros(), hz});
  }

  static void Callback(void* userdata, Uint8* stream, int len) {
    static_cast<SdlSpeaker*>(userdata)->FillStream(
        std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream),
                                static_cast<std::size_t>(len) / sizeof(std::int16_t)));
  }

  void FillStream(std::span<std::int16_t> out) {
    const std::uint64_t length = out.size() * 1'000'000 / kSpeakerSampleRate;
    const std::uint64_t now = SteadyMicros();
    const std::uint64_t latency = bufferMicros_ > 0 ? bufferMicros_ : length;
    const std::uint64_t ideal = now > latency ? now - latency : 0;
    // Buffers follow each other in time; the stream is only set back onto
    // the clock when it has drifted off by more than a few buffers.
    const std::uint64_t drift = nextStart_ > ideal ? nextStart_ - ideal : ideal - nextStart_;
    if (nextStart_ == 0 || drift > 4 * latency) nextStart_ = ideal;
    std::lock_guard<std::mutex> lock(mutex_);
    RenderSpeaker(wave_, changes_, nextStart_, out);
    nextStart_ += length;
  }

  SDL_AudioDeviceID device_ = 0;
  std::uint64_t bufferMicros_ = 0;
  std::mutex mutex_;
  std::deque<SpeakerChange> changes_;
  SquareWave wave_;
  std::uint64_t nextStart_ = 0;  // touched by the audio thread only
};

}  // namespace

std::unique_ptr<SpeakerDevice> OpenSpeakerDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto speaker = std::make_unique<SdlSpeaker>();
  if (!speaker->Open()) return nullptr;  // the destructor quits the subsystem again
  return speaker;
}

}  // namespace pc
