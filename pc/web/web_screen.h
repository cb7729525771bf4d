// What the web page is handed, as pure functions: frames as the canvas's
// RGBA bytes, the text screen and the text of a graphic screen as lines of
// text for the page's text mirror, and the clock that speaker changes are
// stamped on.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "pc/machine.h"
#include "pc/pc.h"

namespace pc::web {

// 0x00RRGGBB pixels as R, G, B, A bytes (opaque), the canvas's layout.
// Converts min(pixels, rgba / 4) pixels.
void RgbaOf(std::span<const std::uint32_t> pixels, std::span<std::uint8_t> rgba);

// The 25 rows of a text screen as UTF-8 (code page 437 glyphs), each cut
// after its last non-blank character, joined by '\n' (no newline at the end).
std::string ScreenText(const std::array<std::uint8_t, kScreenBytes>& cells);

// The text of a graphic screen, for a screen reader, as UTF-8. It comes from
// the record of drawn text (pc/graphics/drawn_text.h): a glyph counts while
// the record keeps ink for it, so opaque drawing that covers it takes it
// away, while an exclusive-or put passing over it (a moving circle) does not,
// and the text stays the same while a screen animates.
struct GraphicText {
  // The text that images carried (the title screen's letters in their
  // circles), a blank apart, in the order they were last put: the order of
  // the word, wherever the circles stand.
  std::string moving;
  // The other text as lines, top to bottom, joined by '\n'; texts side by
  // side on a line from left to right, a blank apart. A lone letter that no
  // image carried is left out: it is the background's scattered lettering.
  std::string still;
  bool operator==(const GraphicText&) const = default;
};

GraphicText GraphicScreenText(const Framebuffer& framebuffer);

// Where a change of the speaker falls on the machine's clock. A browser's
// timer fires late by a few milliseconds; after a timed wait the program's
// clock runs that much behind the real one, until the next wait, so a tone
// that starts or stops after a wait is stamped at the point the program asked
// for and keeps its exact length. A wait for input ends on the real clock
// (its lateness is 0).
class SpeakerClock {
 public:
  // A timed wait for `targetMicros` that ended at `wokeMicros`.
  void WaitEnded(std::uint64_t targetMicros, std::uint64_t wokeMicros) {
    lateness_ = wokeMicros > targetMicros ? wokeMicros - targetMicros : 0;
  }

  // The stamp of a change made at `nowMicros`; never before the last stamp.
  std::uint64_t Stamp(std::uint64_t nowMicros);
  // A change stamped at a point of the program's clock (the end of the wait
  // that a back-to-back Delay continues from); never before the last stamp.
  std::uint64_t StampAt(std::uint64_t programMicros);

 private:
  std::uint64_t lateness_ = 0;
  std::uint64_t last_ = 0;
};

}  // namespace pc::web
