// Screen access and colour schemes: the display memory of the current video
// mode as the tutor's working store, single cells, shadows, the cursor shape,
// the current colours and screen files. Every access stays within the 4000
// bytes of the screen.
#include "tutor/screen/screen.h"

#include <algorithm>
#include <vector>

#include "pc/pc.h"

namespace tutor {

namespace {

// The display memory as the video BIOS reports it: monochrome in mode 7,
// colour otherwise. Asked again at every access.
std::span<std::uint8_t, pc::kScreenBytes> Display() {
  return pc::DisplayMemory(pc::GetVideoMode() == 7 ? pc::kMonoSegment : pc::kColourSegment);
}

// Byte offset of a cell, or -1 when it lies outside the screen's bytes.
// Column 0 is the last column of the row above, as the offset formula gives.
int CellOffset(int column, int row, bool character) {
  const int offset = (row - 1) * 160 + (column - 1) * 2 + (character ? 0 : 1);
  return offset >= 0 && offset < static_cast<int>(pc::kScreenBytes) ? offset : -1;
}

void ShadeCell(std::span<std::uint8_t, pc::kScreenBytes> screen, int column, int row) {
  if (column < 1 || column > pc::kColumns || row < 1 || row > pc::kRows) return;
  screen[static_cast<std::size_t>(CellOffset(column, row, false))] = 0x08;
}

}  // namespace

void SaveScreen(ScreenImage& image) {
  const auto screen = Display();
  std::copy(screen.begin(), screen.end(), image.begin());
}

void RestoreScreen(const ScreenImage& image) { std::copy(image.begin(), image.end(), Display().begin()); }

std::uint8_t ReadCell(int column, int row, bool character) {
  const int offset = CellOffset(column, row, character);
  return offset < 0 ? 0 : Display()[static_cast<std::size_t>(offset)];
}

void WriteCell(int column, int row, std::uint8_t value, bool character) {
  const int offset = CellOffset(column, row, character);
  if (offset >= 0) Display()[static_cast<std::size_t>(offset)] = value;
}

void DropShadow(int left, int top, int right, int bottom) {
  const auto screen = Display();
  for (int column = left + 1; column <= right + 1; ++column) ShadeCell(screen, column, bottom + 1);
  for (int row = top + 1; row <= bottom + 1; ++row) ShadeCell(screen, right + 1, row);
}

void SetCursorShape(std::uint8_t start, std::uint8_t end) { pc::SetCursorType(start, end); }

void SetColours(std::uint8_t foreground, std::uint8_t background) {
  std::uint8_t blink = 0;
  if (foreground > 15) {
    foreground &= 0x0F;
    blink = 0x80;
  }
  pc::SetTextAttr(static_cast<std::uint8_t>(blink + (background % 8) * 16 + foreground));
}

void PaperScheme(int scheme) {
  switch (scheme) {
    case 1: SetColours(15, 1); break;
    case 2: SetColours(15, 5); break;
    case 3: SetColours(0, 15); break;
    default: break;
  }
}

void MarkScheme(int scheme) {
  switch (scheme) {
    case 1: SetColours(4, 15); break;
    case 2: SetColours(0, 15); break;
    default: break;
  }
}

void BlinkScheme(int scheme) {
  if (scheme == 1) SetColours(17, 7);
}

void FlushKeyboard() { (void)DropWaitingKeys(); }

int DropWaitingKeys() {
  int presses = 0;
  for (; pc::KeyPressed(); ++presses) ReadFullKey();
  return presses;
}

void LoadScreenFile(const Text& name) {
  std::vector<std::uint8_t> bytes;
  const int error = pc::ReadWholeFile(name.View(), bytes);
  if (error != pc::kOk) pc::RunError(error);
  if (bytes.size() < pc::kScreenBytes) pc::RunError(pc::kReadPastEnd);
  std::copy_n(bytes.begin(), pc::kScreenBytes, Display().begin());
}

Key ReadFullKey() {
  const std::uint8_t code = pc::ReadKey();
  if (code != 0) return Key{false, code};
  return Key{true, pc::ReadKey()};
}

void WaitForKey() { pc::WaitKeyPressed(); }

}  // namespace tutor
