// Tones and the six tunes of the PC speaker.
#pragma once

#include <cstdint>

namespace tutor {

void Tone(std::uint16_t frequency, std::uint16_t milliseconds);
void PlayTune(std::uint8_t number);

}  // namespace tutor
