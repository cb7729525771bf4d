// Choosing the speaker's sound device: ALSA's default device first (libasound
// alone, about a megabyte), then SDL2 audio; neither is loaded before the
// first tone.
#include "pc/sound/speaker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "pc/messages.h"
#include "pc/sdl/sdl_library.h"
#if defined(GRAFOLIN_WITH_ALSA)
#include "pc/sound/alsa_library.h"
#endif
#include "pc/sound/speaker_devices.h"

namespace pc {

std::uint64_t SpeakerClock() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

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

std::unique_ptr<SpeakerDevice> OpenSpeakerDevice(bool verbose, std::string& note) {
  note.clear();
  std::string report;
#if defined(GRAFOLIN_WITH_ALSA)
  const alsa::Functions* alsa = alsa::Load();
  if (alsa != nullptr) {
    if (auto speaker = OpenAlsaSpeaker(*alsa, report)) return speaker;
  } else {
    report += alsa::LoadError() + "\n";
  }
#else
  const void* alsa = nullptr;
#endif
  const sdl::Functions* sdl = nullptr;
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
  note = alsa == nullptr && sdl == nullptr ? Tr("no sound: neither ALSA nor SDL2 is installed")
                                           : Tr("no sound device: the speaker is silent");
  while (!report.empty() && report.back() == '\n') report.pop_back();
  if (verbose && !report.empty()) note += "\n" + report;
  return nullptr;
}

}  // namespace pc
