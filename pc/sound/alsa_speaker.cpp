// The speaker through ALSA's default device (libasound opened at the first
// tone, pc/sound/alsa_library): 44100 Hz mono, written a period at a time by
// a thread of its own. The stream never renders time that has not yet
// passed, so every change lands on its own sample, also on a device that
// takes data faster than it plays (ALSA's null and file devices).
// The device is closed after 2 s of silence (an open one wakes the process
// at every period) and opened again by the next tone; closed, the thread
// sleeps until then.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "pc/sound/alsa_library.h"
#include "pc/sound/stderr_capture.h"
#include "pc/sound/threaded_speaker.h"

namespace pc {
namespace {

constexpr const char* kDevice = "default";
// Four periods of 512 samples (11.6 ms) in the device's buffer.
constexpr unsigned kLatencyMicros = 4 * 512 * 1'000'000 / kSpeakerSampleRate;

class AlsaSpeaker final : public ThreadedSpeaker {
 public:
  explicit AlsaSpeaker(const alsa::Functions& alsa) : alsa_(alsa) {}
  ~AlsaSpeaker() override {
    StopThread();
    CloseDevice();
  }

 private:
  // On the speaker's thread (pc::Speaker), never the tutor's: what the
  // device's libraries print while it opens stays off the screen.
  bool OpenDevice() override {
    alsa::MessageCapture messages;
    StderrCapture quiet;
    snd_pcm_t* pcm = nullptr;
    int error = alsa_.snd_pcm_open(&pcm, kDevice, SND_PCM_STREAM_PLAYBACK, 0);
    const char* doing = "cannot open the device";
    if (error >= 0) {
      doing = "cannot set up the device";
      // Resampled by ALSA where the device takes another rate, so the wave
      // is always made at 44100 Hz.
      error = alsa_.snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                       kSpeakerSampleRate, 1, kLatencyMicros);
    }
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (error >= 0) error = alsa_.snd_pcm_get_params(pcm, &buffer, &period);
    report_ = messages.Text() + quiet.Text();
    if (error < 0) {
      report_ += std::string("ALSA: ") + doing + " \"" + kDevice + "\": " + alsa_.snd_strerror(error) + "\n";
      if (pcm != nullptr) alsa_.snd_pcm_close(pcm);
      return false;
    }
    periodFrames_ = period > 0 && period <= 8192 ? period : 512;
    pcm_ = pcm;
    stream_.Restart();
    return true;
  }

  bool DeviceOpen() const override { return pcm_ != nullptr; }

  // Called with controlMutex_ held, when the thread is not writing.
  void CloseDevice() {
    if (pcm_ == nullptr) return;
    alsa_.snd_pcm_close(pcm_);
    pcm_ = nullptr;
    stream_.Settle();  // already played, or for a closed device
  }

  // The player's thread: a period at a time while the device is open.
  void Work() override {
    std::vector<std::int16_t> samples;
    std::unique_lock<std::mutex> control(controlMutex_);
    while (!stopping_) {
      if (pcm_ == nullptr) {
        wake_.wait(control);
        continue;
      }
      if (silentSince_ != 0 && SpeakerClock() >= silentSince_ + kCloseAfterMicros) {
        CloseDevice();
        continue;
      }
      // Only this thread closes the device, so it stays open unlocked.
      snd_pcm_t* pcm = pcm_;
      samples.resize(periodFrames_);
      control.unlock();
      const bool written = PlayPeriod(pcm, samples);
      control.lock();
      if (!written) CloseDevice();  // the device is gone: the next tone opens it again
    }
  }

  bool PlayPeriod(snd_pcm_t* pcm, std::vector<std::int16_t>& samples) {
    const std::uint64_t length = samples.size() * 1'000'000 / kSpeakerSampleRate;
    const std::uint64_t start = stream_.Begin(SpeakerClock(), length);
    const std::uint64_t now = SpeakerClock();
    if (start + length > now) {
      // Changes still to come in this stretch would otherwise miss it.
      std::this_thread::sleep_for(std::chrono::microseconds(std::min(start + length - now, length)));
    }
    stream_.Render(samples);
    std::size_t done = 0;
    while (done < samples.size()) {
      snd_pcm_sframes_t wrote = alsa_.snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
      if (wrote < 0) {
        // An underrun or a suspend is mended; any other error ends the device.
        if (alsa_.snd_pcm_recover(pcm, static_cast<int>(wrote), 1) < 0) return false;
        continue;
      }
      done += static_cast<std::size_t>(wrote);
    }
    return true;
  }

  const alsa::Functions& alsa_;
  snd_pcm_t* pcm_ = nullptr;  // under controlMutex_
  snd_pcm_uframes_t periodFrames_ = 512;
};

}  // namespace

std::unique_ptr<SpeakerDevice> OpenAlsaSpeaker(const alsa::Functions& alsa, std::string& report) {
  auto speaker = std::make_unique<AlsaSpeaker>(alsa);
  if (speaker->Open()) return speaker;
  report += speaker->Report();
  return nullptr;
}

}  // namespace pc
