// The text screen as terminal output: keeps what the terminal shows beside
// what the program wrote, and makes the bytes that bring the terminal up to
// date (only changed runs of cells, no repeated colour changes).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/pc.h"

namespace pc::terminal {

// What the terminal is asked to show: 80x25 cells and the cursor.
struct TextFrame {
  std::array<std::uint8_t, kScreenBytes> cells{};
  int cursorColumn = 1;
  int cursorRow = 1;
  std::uint8_t cursorStart = 6;
  std::uint8_t cursorEnd = 7;
  bool blinkVisible = true;  // the phase of the blink bit
};

enum class CursorLook { kHidden, kUnderline, kBlock };

// The cursor the BIOS shape gives: hidden when start > end or bit 5 of start
// is set; a block when it covers the upper half of the cell; else underline.
CursorLook CursorLookOf(std::uint8_t start, std::uint8_t end);

// The SGR sequence that changes the terminal's colours from those of
// `shownAttribute` (-1: unknown) to those of `attribute`, naming only what
// changes; the blink bit is ignored. Exact VGA colours with truecolor, else
// the 16 standard colours.
std::string ColourSequence(std::uint8_t attribute, bool truecolor, int shownAttribute = -1);

class ScreenWriter {
 public:
  explicit ScreenWriter(bool truecolor) : truecolor_(truecolor) {}

  // Forgets what the terminal shows: the next Update clears it and draws all.
  void Invalidate() { valid_ = false; }

  // The bytes that make the terminal show `frame` in its top left corner.
  std::string Update(const TextFrame& frame);

  // True when a cell of the frame blinks (and so needs the blink timer).
  static bool HasBlink(const TextFrame& frame);

 private:
  bool truecolor_;
  bool valid_ = false;
  std::array<std::uint8_t, kScreenBytes> shown_{};  // cells after blink, as on the terminal
  int colour_ = -1;  // the attribute the terminal draws in; -1: unknown
  int cursorColumn_ = 0, cursorRow_ = 0;  // where the terminal cursor is; 0: unknown
  CursorLook look_ = CursorLook::kHidden;
  bool lookKnown_ = false;
};

}  // namespace pc::terminal
