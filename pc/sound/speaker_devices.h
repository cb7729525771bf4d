// The speaker's two ways to a sound device, tried in this order by
// OpenSpeakerDevice: ALSA's default device, then SDL2 audio (which also
// reaches PulseAudio, PipeWire, JACK and OSS directly).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/sound/speaker.h"

namespace pc {

namespace alsa {
struct Functions;
}
namespace sdl {
struct Functions;
}

// The monotonic clock in microseconds, which stamps the speaker's changes.
std::uint64_t SpeakerClock();

// The device, or nullptr with what the libraries said added to `report`.
std::unique_ptr<SpeakerDevice> OpenAlsaSpeaker(const alsa::Functions& alsa, std::string& report);
std::unique_ptr<SpeakerDevice> OpenSdlSpeaker(const sdl::Functions& sdl, std::string& report);

}  // namespace pc
