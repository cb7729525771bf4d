// The exercise page's cells: writing, clearing, shifting rows, the marked
// word and the search for blanks.
#include "tutor/rules/page.h"

#include <string_view>

#include "pc/pc.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

constexpr std::uint8_t kPaperAttribute = 0x1F;

bool EndsWordRight(std::uint8_t c) { return c == ' ' || c == 0xB3 || c == '.' || c == ',' || c == ';'; }

}  // namespace

void WriteChar(int column, int row, std::uint8_t c) {
  pc::GotoXY(column, row);
  const char byte = static_cast<char>(c);
  pc::ConsoleWrite(std::string_view(&byte, 1));
}

void ClearPromptRow(int blanks) {
  WriteAt(1, kPromptRow, RepeatText(static_cast<std::uint8_t>(blanks), " "));
}

void ClearExerciseArea() {
  PaperScheme(1);
  pc::ClearRect(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
}

std::uint8_t MarkAttribute() {
  // The bottom-right cell of the exercise area is the probe.
  MarkScheme(1);
  WriteAt(kAreaRight, kAreaBottom, " ");
  const std::uint8_t attribute = ReadCell(kAreaRight, kAreaBottom, kAttribute);
  PaperScheme(1);
  WriteAt(kAreaRight, kAreaBottom, " ");
  return attribute;
}

void ShiftLineRight(int column, int row) {
  for (int x = kAreaRight; x >= column; --x) {
    WriteCell(x, row, ReadCell(x - 1, row, kCharacter), kCharacter);
    WriteCell(x, row, ReadCell(x - 1, row, kAttribute), kAttribute);
  }
}

void ShiftLineLeft(int column, int row) {
  if (column > kAreaRight - 1) return;
  for (int x = column; x <= kAreaRight - 1; ++x) {
    WriteCell(x, row, ReadCell(x + 1, row, kCharacter), kCharacter);
    WriteCell(x, row, ReadCell(x + 1, row, kAttribute), kAttribute);
  }
  WriteCell(kAreaRight, row, ' ', kCharacter);
  WriteCell(kAreaRight, row, kPaperAttribute, kAttribute);
}

void CapitaliseNextLetter(int column, int row) {
  for (int y = row; y <= kAreaBottom; ++y, column = kAreaLeft) {
    for (int x = column; x <= kAreaRight; ++x) {
      const std::uint8_t upper = PlainUpper(ReadCell(x, y, kCharacter));
      if (upper >= 'A' && upper <= 'Z') {
        WriteCell(x, y, upper, kCharacter);
        return;
      }
    }
  }
}

void MarkWord(int column, int row, bool blink) {
  MarkScheme(1);
  if (blink) BlinkScheme(1);
  const std::uint8_t attribute = pc::TextAttr();
  // The cell itself already shows the answer in the mark colours.
  // Each cell takes a moment to repaint, as on the machines the design was
  // made for, so that the two tones sweep audibly over the word.
  constexpr unsigned kSweepCellMs = 8;
  pc::Sound(60);
  for (int x = column - 1; x >= 1 && ReadCell(x, row, kCharacter) != ' '; --x) {
    WriteCell(x, row, attribute, kAttribute);
    pc::Delay(kSweepCellMs);
  }
  pc::NoSound();
  pc::Sound(500);
  for (int x = column + 1; x <= pc::kColumns && !EndsWordRight(ReadCell(x, row, kCharacter)); ++x) {
    WriteCell(x, row, attribute, kAttribute);
    pc::Delay(kSweepCellMs);
  }
  pc::NoSound();
}

bool BlankFinder::IsBlank(int column, int row) const {
  return ReadCell(column, row, byCharacter_ ? kCharacter : kAttribute) == mark_;
}

bool BlankFinder::FindPrevious(int& column, int& row) const {
  int x = column - 1;
  for (int y = row; y >= kAreaTop; --y, x = kAreaRight) {
    for (; x >= kAreaLeft; --x) {
      if (IsBlank(x, y)) {
        column = x;
        row = y;
        return true;
      }
    }
  }
  return false;
}

}  // namespace tutor
