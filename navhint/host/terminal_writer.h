// What the real terminal shows, kept as a buffer of cells, and the escape
// output that brings it to a new screen: only the changed runs of each row,
// a colour change only where the pen changes, and the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace navhint {

// Colours as a terminal knows them: the default, a palette index, or RGB.
namespace colour {
inline constexpr std::uint32_t kDefault = 0;
constexpr std::uint32_t Indexed(std::uint8_t i) { return 0x1000000u | i; }
constexpr std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0x2000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}
}  // namespace colour

namespace cellattr {
inline constexpr std::uint16_t kBold = 1, kUnderline = 2, kItalic = 4, kBlink = 8, kReverse = 16,
                               kStrike = 32;
}

struct TermCell {
  std::array<char32_t, 4> chars{};  // a character and its combining marks; none is a blank
  std::int8_t width = 1;            // 2: a wide character; 0: the cell it covers; -1: unknown
  std::uint16_t attrs = 0;
  std::uint32_t fg = colour::kDefault;
  std::uint32_t bg = colour::kDefault;
  bool operator==(const TermCell&) const = default;
};

struct TermCursor {
  int column = 0;  // 0-based
  int row = 0;
  bool visible = true;
  bool operator==(const TermCursor&) const = default;
};

class TerminalWriter {
 public:
  // A terminal of that size; `cleared` when it was just cleared in the
  // default colours (else every cell is redrawn).
  void Reset(int columns, int rows, bool cleared);

  // Brings row `row` to `cells` (one per column), appending to `out`.
  void UpdateRow(int row, std::span<const TermCell> cells, std::string& out);
  // Places and shows or hides the cursor, appending to `out` only on change.
  void PlaceCursor(TermCursor cursor, std::string& out);

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  void MoveTo(int column, int row, std::string& out);
  void SetPen(const TermCell& cell, std::string& out);

  int columns_ = 0;
  int rows_ = 0;
  std::vector<TermCell> shown_;
  TermCell pen_;
  bool penKnown_ = false;
  int atColumn_ = -1;  // the terminal's cursor while drawing; -1 unknown
  int atRow_ = -1;
  TermCursor cursor_;
  bool cursorKnown_ = false;
  bool cursorHidden_ = false;  // hidden while a frame is drawn
};

// Appends `ch` in UTF-8.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace navhint
