// The text writer: texts with highlight marks written through the console
// output at a place, and the bit helpers it takes attributes apart with.
// After a marked stretch the writer goes back to the colours found on the
// screen in the cell before the stretch.
#include "tutor/screen/writer.h"

#include <string>
#include <string_view>

#include "pc/pc.h"
#include "tutor/screen/screen.h"

namespace tutor {

namespace {

// The attribute of the cell before the cursor, where the colours after a
// marked stretch come from. Column 0 is the last cell of the row above. At the
// very first cell there is none: the colours in force carry on.
std::uint8_t AttributeBeforeCursor() {
  const int column = pc::WhereX();
  const int row = pc::WhereY();
  if (column <= 1 && row <= 1) return pc::TextAttr();
  return ReadCell(column - 1, row, kAttribute);
}

}  // namespace

void WriteAt(int column, int row, const Text& text) {
  pc::GotoXY(column, row);
  const char mark = static_cast<char>(kHighlightMark);
  std::string_view rest = text.View();
  std::size_t first = rest.find(mark);
  while (first != std::string_view::npos) {
    pc::ConsoleWrite(rest.substr(0, first));
    const std::uint8_t before = AttributeBeforeCursor();
    MarkScheme(1);
    rest.remove_prefix(first + 1);
    const std::size_t next = rest.find(mark);
    // A lone last mark makes an empty stretch: the rest is written after it
    // in the colours of the cell before the mark.
    if (next != std::string_view::npos) {
      pc::ConsoleWrite(rest.substr(0, next));
      rest.remove_prefix(next + 1);
    }
    // SetColours keeps three bits of the background, so blink is dropped.
    SetColours(BitField(before, 5, 8), BitField(before, 1, 4));
    first = rest.find(mark);
  }
  pc::ConsoleWrite(rest);
}

void WriteCentred(const Text& text, int row) {
  // A text of 80 bytes or more starts at column 1 instead of off the screen.
  const int column = 40 - static_cast<int>(text.Length()) / 2;
  WriteAt(column < 1 ? 1 : column, row, text);
}

std::uint8_t BitField(std::uint8_t value, std::uint8_t first, std::uint8_t last) {
  const BoundedText<8> bits = ByteToBits(value);
  BoundedText<8> field;
  for (int position = first; position <= last && position <= 8; ++position) {
    if (position >= 1) field += bits.At(static_cast<std::size_t>(position));
  }
  BoundedText<8> padded(std::string(8 - field.Length(), '0'));
  padded += field;
  return BitsToByte(padded);
}

BoundedText<8> ByteToBits(std::uint8_t value) {
  char bits[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
  for (int position = 8; value != 0 && position >= 1; --position) {
    bits[position - 1] = static_cast<char>('0' + value % 2);
    value = static_cast<std::uint8_t>(value / 2);
  }
  return BoundedText<8>(std::string_view(bits, 8));
}

std::uint8_t BitsToByte(const BoundedText<8>& bits) {
  int value = 0;
  for (int position = 1; position <= 8; ++position) {
    if (bits.At(static_cast<std::size_t>(position)) == '1')
      value += IntPower(2, static_cast<std::uint8_t>(8 - position));
  }
  return static_cast<std::uint8_t>(value);
}

std::int16_t IntPower(std::uint8_t base, std::uint8_t exponent) {
  // 16-bit arithmetic: a result past the range wraps as it would in a word.
  std::uint16_t result = 1;
  for (int i = 0; i < exponent; ++i) result = static_cast<std::uint16_t>(result * base);
  return static_cast<std::int16_t>(result);
}

}  // namespace tutor
