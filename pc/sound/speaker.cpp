// Choosing the speaker's sound device: ALSA's default device first (libasound
// alone, about a megabyte), then SDL2 audio; neither is loaded before the
// first tone. And the speaker's own thread, which alone waits on the device.
#include "pc/sound/speaker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "pc/messages.h"
#include "pc/sdl/sdl_library.h"
#if defined(GRAFOLIN_WITH_ALSA)
#include "pc/sound/alsa_library.h"
#endif
#include "pc/sound/speaker_devices.h"
#include "pc/sound/square_wave.h"
#include "pc/sound/stderr_capture.h"

namespace pc {

std::uint64_t SpeakerClock() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void SpeakerDevice::On(unsigned hz) { Change(SpeakerClock(), hz); }
void SpeakerDevice::Off() { Change(SpeakerClock(), 0); }

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Whether SDL2 audio could find a sound that ALSA's default device did not:
// a driver the user names, a PulseAudio or PipeWire server's socket, or an
// OSS device. Loading SDL2 costs about 5 MiB with what it pulls in, so it is
// not loaded only to find no device either.
bool SdlMayFindSound() {
  if (std::getenv("SDL_AUDIODRIVER") != nullptr || std::getenv("PULSE_SERVER") != nullptr) return true;
  std::string runtime;
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir != nullptr && *dir != '\0') {
    runtime = dir;
  } else {
    runtime = "/run/user/" + std::to_string(::getuid());
  }
  for (const std::string& path : {runtime + "/pulse/native", runtime + "/pipewire-0",
                                  std::string("/run/pulse/native"), std::string("/dev/dsp")}) {
    if (Exists(path)) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<SpeakerDevice> OpenSpeakerDevice(bool verbose, std::string& note,
                                                 const std::atomic<bool>* givenUp) {
  note.clear();
  std::string report;
#if defined(GRAFOLIN_WITH_ALSA)
  const alsa::Functions* alsa = alsa::Load();
  if (alsa != nullptr) {
    if (auto speaker = OpenAlsaSpeaker(*alsa, report)) return speaker;
  } else {
    report += alsa::LoadError() + "\n";
  }
  // A libasound that lacks a function is said as such, not as missing.
  const std::string alsaBroken = alsa == nullptr && alsa::Installed() ? alsa::LoadError() : "";
#else
  const void* alsa = nullptr;
  const std::string alsaBroken;
#endif
  const sdl::Functions* sdl = nullptr;
  if (givenUp != nullptr && givenUp->load()) return nullptr;
  if (alsa == nullptr || SdlMayFindSound()) {
    sdl = sdl::Load();
    if (sdl != nullptr) {
      if (auto speaker = OpenSdlSpeaker(*sdl, report)) return speaker;
    } else {
      report += sdl::LoadError() + "\n";
    }
  } else {
    report += "SDL2 audio not tried: no sound server or OSS device for it to reach\n";
  }
  if (!alsaBroken.empty()) {
    note = sdl != nullptr ? Tr("no sound: %s, and SDL2 audio found no device", {alsaBroken})
                          : Tr("no sound: %s, and SDL2 is not installed", {alsaBroken});
  } else if (alsa == nullptr && sdl == nullptr) {
    note = Tr("no sound: neither ALSA nor SDL2 is installed");
  } else {
    note = Tr("no sound device: the speaker is silent");
  }
  while (!report.empty() && report.back() == '\n') report.pop_back();
  if (verbose && !report.empty()) note += "\n" + report;
  return nullptr;
}

// What the front end's thread and the speaker's share, under `mutex`.
struct Speaker::Shared {
  enum class State { kLooking, kPlaying, kSilent };

  explicit Shared(bool v) : verbose(v), started(SpeakerClock()) {}

  // Called with `mutex` held: past the time-out a device still being looked
  // for is given up. Standard error, which the search keeps caught, is given
  // back at once.
  void CheckTimeOut() {
    if (state != State::kLooking || SpeakerClock() < started + kSpeakerOpenTimeoutMicros) return;
    state = State::kSilent;
    note = Tr("no sound device: the sound device did not answer within %s s; the speaker is silent",
              {std::to_string(kSpeakerOpenTimeoutMicros / 1'000'000)});
    changes.clear();
    givenUp = true;
    ReleaseStderrCaptures();
  }

  const bool verbose;
  const std::uint64_t started;
  std::mutex mutex;
  std::condition_variable wake;   // the speaker's thread: changes, or the end
  std::condition_variable ended;  // Stop: the thread is done with the device
  State state = State::kLooking;
  std::deque<SpeakerChange> changes;  // not yet handed to the device
  std::string note;
  bool stopping = false;
  bool finished = false;
  std::atomic<bool> givenUp = false;  // read by the search without `mutex`
};

namespace {

// A run's tones are a few thousand changes; this many waiting means the
// device has stopped taking them, and the oldest are let go.
constexpr std::size_t kMostWaitingChanges = 4096;

// The speaker's thread: opens the device, hands it the changes with the time
// each was made, and closes it at the end. Only this thread calls the
// device, so only it waits when the device does not answer.
void RunSpeaker(std::shared_ptr<Speaker::Shared> shared) {
  using State = Speaker::Shared::State;
  std::string note;
  std::unique_ptr<SpeakerDevice> device = OpenSpeakerDevice(shared->verbose, note, &shared->givenUp);
  std::unique_lock<std::mutex> lock(shared->mutex);
  if (shared->state == State::kLooking) {
    shared->state = device ? State::kPlaying : State::kSilent;
    if (!device) shared->note = note;
  }
  if (shared->state == State::kPlaying) {
    std::deque<SpeakerChange> changes;
    for (;;) {
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->changes.empty(); });
      changes.swap(shared->changes);
      const bool stopping = shared->stopping;
      lock.unlock();
      for (const SpeakerChange& change : changes) device->Change(change.micros, change.hz);
      changes.clear();
      lock.lock();
      if (stopping) break;
    }
  }
  // A device opened after the time-out is closed unplayed.
  lock.unlock();
  device.reset();
  lock.lock();
  shared->finished = true;
  shared->ended.notify_all();
}

}  // namespace

Speaker::Speaker(bool verbose) : shared_(std::make_shared<Shared>(verbose)), thread_(RunSpeaker, shared_) {}

Speaker::~Speaker() { Stop(); }

void Speaker::On(unsigned hz) { Change(hz); }
void Speaker::Off() { Change(0); }

void Speaker::Change(unsigned hz) {
  const std::uint64_t now = SpeakerClock();
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->CheckTimeOut();
  if (shared_->state == Shared::State::kSilent || shared_->stopping) return;
  if (shared_->changes.size() >= kMostWaitingChanges) shared_->changes.pop_front();
  shared_->changes.push_back({now, hz});
  shared_->wake.notify_all();
}

std::string Speaker::Note() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->CheckTimeOut();
  return shared_->note;
}

std::string Speaker::Stop() {
  if (!thread_.joinable()) return Note();
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->stopping = true;
  shared_->wake.notify_all();
  const bool done = shared_->ended.wait_for(lock, std::chrono::microseconds(kSpeakerStopTimeoutMicros),
                                            [&] { return shared_->finished; });
  if (!done) {
    // Stuck in the device (an open, a write or a close that does not
    // return): the thread keeps what it shares and ends with the process.
    if (shared_->state == Shared::State::kLooking) {
      shared_->state = Shared::State::kSilent;
      shared_->note = Tr("no sound device: the sound device did not answer; the speaker is silent");
    }
    shared_->givenUp = true;
    ReleaseStderrCaptures();
  }
  std::string note = shared_->note;
  lock.unlock();
  if (done) {
    thread_.join();
  } else {
    thread_.detach();
  }
  return note;
}

}  // namespace pc
