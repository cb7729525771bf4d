// The banner's console layer over the PC services: it addresses display
// memory itself (B000h in mode 7, B800h otherwise) with the BIOS column count
// as the row length, as a direct-video console does.
#include "navhint/console.h"

namespace navhint {

void Console::Start() {
  const std::uint8_t mode = pc_.ReadVideoMode();
  if (mode > 3 && mode != 7) pc_.SetVideoMode(3);
}

int Console::Columns() {
  const int columns = pc_.ReadWord(kBiosDataSegment, bda::kColumns);
  return columns == 0 ? 80 : columns;
}

int Console::Rows() {
  // Adapters before the EGA leave the row count at 0: those have 25 rows.
  const int last = pc_.ReadByte(kBiosDataSegment, bda::kRowsMinusOne);
  return last == 0 ? 25 : last + 1;
}

void Console::GotoXY(int column, int row) {
  if (column < 1 || row < 1 || column > Columns() || row > Rows()) return;
  pc_.SetCursor({static_cast<std::uint8_t>(column - 1), static_cast<std::uint8_t>(row - 1)});
}

int Console::WhereX() { return pc_.ReadCursor().column + 1; }
int Console::WhereY() { return pc_.ReadCursor().row + 1; }

void Console::Write(std::string_view bytes) {
  for (char c : bytes) WriteChar(static_cast<std::uint8_t>(c));
}

void Console::WriteChar(std::uint8_t ch) {
  const int columns = Columns();
  const int rows = Rows();
  int column = pc_.ReadByte(kBiosDataSegment, bda::kCursor);
  int row = pc_.ReadByte(kBiosDataSegment, bda::kCursor + 1);
  const std::uint16_t segment =
      pc_.ReadByte(kBiosDataSegment, bda::kVideoMode) == 7 ? kMonoTextSegment : kColourTextSegment;
  const long offset = (static_cast<long>(row) * columns + column) * 2;
  // Only cells on the screen, and within the 32 KB text window, are written.
  if (row < rows && column < columns && offset + 1 < 0x8000) {
    pc_.WriteByte(segment, static_cast<std::uint16_t>(offset), ch);
    pc_.WriteByte(segment, static_cast<std::uint16_t>(offset + 1), textAttr);
  }
  if (++column >= columns) {
    column = 0;
    if (row < rows) ++row;
  }
  pc_.WriteByte(kBiosDataSegment, bda::kCursor, static_cast<std::uint8_t>(column));
  pc_.WriteByte(kBiosDataSegment, bda::kCursor + 1, static_cast<std::uint8_t>(row));
}

}  // namespace navhint
