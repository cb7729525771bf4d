// Screen access and colour schemes: the 80x25 text screen as the tutor's
// working store (whole-screen copies, single cells), drop shadows, the cursor
// shape, the current colours and their named schemes, and screen files.
#pragma once

#include <array>
#include <cstdint>

#include "tutor/text/bounded_text.h"

namespace tutor {

// A copy of the whole text screen: 25 rows of 80 cells, character then
// attribute, row 1 first.
using ScreenImage = std::array<std::uint8_t, 4000>;

inline constexpr bool kCharacter = true;
inline constexpr bool kAttribute = false;

void SaveScreen(ScreenImage& image);
void RestoreScreen(const ScreenImage& image);
// Column 0 addresses column 80 of the row above. An address outside the 4000
// bytes reads 0 and writes nothing.
std::uint8_t ReadCell(int column, int row, bool character);
void WriteCell(int column, int row, std::uint8_t value, bool character);
// Paints the shadow of the box; the part that would fall off the screen is clipped.
void DropShadow(int left, int top, int right, int bottom);
void SetCursorShape(std::uint8_t start, std::uint8_t end);
void SetColours(std::uint8_t foreground, std::uint8_t background);
void PaperScheme(int scheme);
void MarkScheme(int scheme);
void BlinkScheme(int scheme);
void FlushKeyboard();
// Shows the first 4000 bytes of the screen file; a missing or short file is a
// run-time error (pc::RunError with its I/O error number).
void LoadScreenFile(const Text& name);

// A key read whole: an extended key (0 then a scan code) has extended set and
// its scan code in code.
struct Key {
  bool extended = false;
  std::uint8_t code = 0;
};
Key ReadFullKey();
// Blocks until a key is waiting; the key is left to be read.
void WaitForKey();

}  // namespace tutor
