// Choosing the speaker's sound device: ALSA's default device first (libasound
// alone, about a megabyte), then SDL2 audio; neither is loaded before the
// first tone.
#include "pc/sound/speaker.h"

#include <chrono>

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
  const sdl::Functions* sdl = sdl::Load();
  if (sdl != nullptr) {
    if (auto speaker = OpenSdlSpeaker(*sdl, report)) return speaker;
  } else {
    report += sdl::LoadError() + "\n";
  }
  note = alsa == nullptr && sdl == nullptr ? "no sound: neither ALSA nor SDL2 is installed"
                                           : "no sound device: the speaker is silent";
  while (!report.empty() && report.back() == '\n') report.pop_back();
  if (verbose && !report.empty()) note += "\n" + report;
  return nullptr;
}

}  // namespace pc
