// Tones and the six tunes of the PC speaker. Tones are synchronous and the
// speaker is always off when a call returns.
#include "tutor/screen/tones.h"

#include <span>

#include "pc/pc.h"

namespace tutor {

namespace {

struct Note {
  std::uint16_t hz;
  std::uint16_t ms;
};

constexpr Note kTune1[] = {{130, 20}, {180, 30}, {400, 20}};
constexpr Note kTune2[] = {{200, 10}, {800, 30}, {1000, 10}, {700, 20}, {1180, 50}, {2400, 40}};
constexpr Note kTune3[] = {{20, 5}, {80, 40}, {10, 10}, {70, 10}};
constexpr Note kTune4[] = {{19, 120}, {90, 11}, {7200, 120}, {1000, 3}};
constexpr Note kTune5[] = {{19, 220}, {90, 411}};
constexpr Note kTune6[] = {{50, 10}, {200, 10}, {100, 10}};

constexpr std::span<const Note> kTunes[] = {kTune1, kTune2, kTune3, kTune4, kTune5, kTune6};

}  // namespace

void Tone(std::uint16_t frequency, std::uint16_t milliseconds) {
  // 18 Hz or less needs a divisor past 16 bits: a silent pause.
  if (frequency > 18) pc::Sound(frequency);
  pc::Delay(milliseconds);
  pc::NoSound();
}

void PlayTune(std::uint8_t number) {
  if (number < 1 || number > std::size(kTunes)) return;
  for (const Note& note : kTunes[number - 1]) Tone(note.hz, note.ms);
}

}  // namespace tutor
