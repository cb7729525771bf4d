// The text screen as terminal output: keeps what the terminal shows beside
// what the program wrote, and makes the bytes that bring the terminal up to
// date (only changed runs of cells, no repeated colour changes).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// How the terminal names colours: 8 colours with bright ones through the
// aixterm numbers (a Linux console takes them as bold, which must be undone),
// the 16 standard colours, the 256-colour palette, or 24-bit colour.
enum class ColourDepth { kEight, kSixteen, k256, kTrueColour };

// The SGR sequence that changes the terminal's colours from those of
// `shownAttribute` (-1: unknown, or just reset) to those of `attribute`,
// naming only what changes; the blink bit is ignored. Exact VGA colours with
// 24-bit colour, and from the 256-colour palette where it has them; else the
// 16 standard colours.
std::string ColourSequence(std::uint8_t attribute, ColourDepth depth, int shownAttribute = -1);

// The control strings of one terminal, ready to send. The defaults are the
// fixed xterm forms, used where the terminal type is unknown; the terminal
// front end fills them from terminfo (pc/terminal/terminfo.h).
struct TerminalStrings {
  ColourDepth colours = ColourDepth::kSixteen;
  std::string clearScreen = "\x1b[H\x1b[2J";
  std::string resetColours = "\x1b[0m";
  std::string hiddenCursor = "\x1b[?25l";
  std::string blockCursor = "\x1b[?25h\x1b[1 q";  // blinking, as a VGA shows it
  std::string underlineCursor = "\x1b[?25h\x1b[3 q";
  std::string ownCursor = "\x1b[0 q\x1b[?25h";  // the terminal's own, when handed back
  std::string eraseLine;  // only where it erases in the current background; empty: never used
  std::string wrapOff = "\x1b[?7l", wrapOn = "\x1b[?7h";
  std::string keypadOn, keypadOff;  // keypad transmit mode, matching the key table
  // The cursor moves to each cell, row by row (kColumns * kRows); empty:
  // ESC [ row ; column H, as most terminals take it.
  std::vector<std::string> moves;

  // The move to (column, row), 1-based.
  std::string MoveTo(int column, int row) const;
};

class ScreenWriter {
 public:
  explicit ScreenWriter(bool truecolor);
  explicit ScreenWriter(TerminalStrings strings) : strings_(std::move(strings)) {}

  const TerminalStrings& Strings() const { return strings_; }

  // The terminal's width: a blank end of a row is erased, where the terminal
  // can, only when the terminal has no columns right of the screen.
  void SetTerminalWidth(int width) { terminalWidth_ = width; }

  // Where the screen stands: its top left cell `left` columns and `top`
  // rows from the terminal's corner (a larger terminal shows it centred).
  // The next Update draws all.
  void SetOrigin(int left, int top);

  // Forgets what the terminal shows: the next Update clears it and draws all.
  void Invalidate() { valid_ = false; }

  // The bytes that make the terminal show `frame` at the origin.
  std::string Update(const TextFrame& frame);

  // True when a cell of the frame blinks (and so needs the blink timer).
  static bool HasBlink(const TextFrame& frame);

 private:
  TerminalStrings strings_;
  int terminalWidth_ = kColumns;
  int left_ = 0, top_ = 0;
  bool valid_ = false;
  std::array<std::uint8_t, kScreenBytes> shown_{};  // cells after blink, as on the terminal
  int colour_ = -1;                                 // the attribute the terminal draws in; -1: unknown
  int cursorColumn_ = 0, cursorRow_ = 0;            // where the terminal cursor is; 0: unknown
  CursorLook look_ = CursorLook::kHidden;
  bool lookKnown_ = false;
};

}  // namespace pc::terminal
