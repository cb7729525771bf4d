// Frames and message dialogs: single and double boxes drawn with the text
// writer, and the white on magenta dialog whose choices are offered by the
// option chooser. A waiting dialog puts the screen back as it found it.
#include "tutor/screen/dialog.h"

#include <algorithm>

#include "pc/pc.h"
#include "tutor/screen/chooser.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

// Corners and edges in the order top-left, top, top-right, right,
// bottom-right, bottom, bottom-left, left.
const Text& FrameCharacters(bool doubleLines) {
  static const Text single = Cp("┌─┐│┘─└│");
  static const Text twice = Cp("╔═╗║╝═╚║");
  return doubleLines ? twice : single;
}

// One frame character. A place off the screen is skipped, and the last cell
// of the screen is stored directly, since writing there would scroll.
void PutFrameCharacter(int column, int row, std::uint8_t character) {
  if (column < 1 || column > pc::kColumns || row < 1 || row > pc::kRows) return;
  if (column == pc::kColumns && row == pc::kRows) {
    WriteCell(column, row, character, kCharacter);
    WriteCell(column, row, pc::TextAttr(), kAttribute);
    return;
  }
  WriteAt(column, row, Text(std::string_view(reinterpret_cast<const char*>(&character), 1)));
}

// The dialog's box must fit the screen with its shadow: columns 1 to 79 and
// rows 1 to 24, so a first line keeps at most 75 bytes.
constexpr int kMaxFirstLine = pc::kColumns - 5;

}  // namespace

void DrawFrame(int left, int top, int right, int bottom, bool doubleLines) {
  const Text& f = FrameCharacters(doubleLines);
  PutFrameCharacter(right, top, f.At(3));
  PutFrameCharacter(right, bottom, f.At(5));
  PutFrameCharacter(left, bottom, f.At(7));
  PutFrameCharacter(left, top, f.At(1));
  for (int column = left + 1; column <= right - 1; ++column) {
    PutFrameCharacter(column, top, f.At(2));
    PutFrameCharacter(column, bottom, f.At(6));
  }
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutFrameCharacter(right, row, f.At(4));
    PutFrameCharacter(left, row, f.At(8));
  }
}

bool MessageDialog(int column, int row, const Text& text, const Text& choice1, const Text& choice2,
                   bool noWait) {
  const std::string_view all = text.View();
  const std::size_t bar = all.find('|');
  Text line1(all.substr(0, bar));
  Text line2(bar == std::string_view::npos ? std::string_view() : all.substr(bar + 1));
  // Lines that could not stay inside the frame are cut (no dialog of the
  // tutor needs it).
  line1.Truncate(kMaxFirstLine);
  const int l1 = static_cast<int>(line1.Length());
  line2.Truncate(static_cast<std::size_t>(l1 + 2));
  const int l2 = static_cast<int>(line2.Length());
  const int c1 = static_cast<int>(choice1.Length());
  const int c2 = static_cast<int>(choice2.Length());

  ScreenImage saved;
  SaveScreen(saved);

  if (column == 0) column = 38 - l1 / 2;
  // A box that would run off the screen is moved back onto it.
  column = std::clamp(column, 1, pc::kColumns - 1 - (l1 + 3));
  row = std::clamp(row, 1, pc::kRows - 1 - 6);
  const int right = column + l1 + 3;
  const int bottom = row + 6;

  PaperScheme(2);
  pc::ClearRect(column, row, right, bottom);
  DrawFrame(column, row, right, bottom, false);
  DropShadow(column, row, right, bottom);
  WriteAt(column + 2, row + 3, RepeatText(static_cast<std::uint8_t>(l1), Cp("─")));
  WriteAt(column + 2, row + 1, line1);
  WriteAt(column + (l1 + 4 - l2) / 2, row + 2, line2);
  PaperScheme(2);

  int gap = choice2.Empty() ? (l1 + 4 - c1) / 2 : (l1 + 4 - c1 - c2) / 3;
  // Choices wider than the box start at its left edge, not before it.
  gap = std::max(gap, 0);
  SetOptionSlot(1, column + gap, row + 4, choice1);
  SetOptionSlot(2, column + 2 * gap + c1, row + 4, choice2);

  if (noWait) return true;

  const std::uint8_t count = choice2.Empty() ? 1 : 2;
  const std::uint8_t chosen = ChooseOption(1, count, 1, true);
  RestoreScreen(saved);
  return chosen == 1;
}

}  // namespace tutor
