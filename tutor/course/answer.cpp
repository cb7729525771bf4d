// Answer entry: the pass over a page that stops at every blank (found on the
// screen by its character or by its colours), the key loop at a blank, and
// stepping back to the previous blank.
#include <string_view>

#include "tutor/course/course_state.h"
#include "tutor/rules/text.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/help.h"
#include "tutor/screen/tones.h"
#include "tutor/screen/writer.h"

namespace tutor {

std::uint8_t Course::MarkAttribute() {
  // The bottom-right cell of the exercise area is the probe; it is left
  // blank in paper colours.
  MarkScheme(1);
  WriteAt(kAreaRight, kAreaBottom, " ");
  const std::uint8_t attribute = ReadCell(kAreaRight, kAreaBottom, kAttribute);
  PaperScheme(1);
  WriteAt(kAreaRight, kAreaBottom, " ");
  return attribute;
}

void Course::ClearExerciseArea() {
  PaperScheme(1);
  pc::ClearRect(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
}

void Course::PrepareAnswerEntry() {
  blankMark = MarkAttribute();
  if (exerciseIndex < 8) blankMark = '_';
  readMode = exerciseIndex < 8;
}

bool Course::IsBlankCell(int column, int row) const {
  return ReadCell(column, row, readMode ? kCharacter : kAttribute) == blankMark;
}

bool Course::IsAcceptedKey(std::uint8_t key) const {
  const Text accepted = UpperSpanish(letters);
  return accepted.View().find(static_cast<char>(PlainUpper(key))) != std::string_view::npos;
}

void Course::MoveToPreviousBlank() {
  int column = cursorCol - 1;
  for (int row = cursorRow; row >= kAreaTop; --row, column = kAreaRight) {
    for (; column >= kAreaLeft; --column) {
      if (IsBlankCell(column, row)) {
        cursorCol = static_cast<std::uint8_t>(column);
        cursorRow = static_cast<std::uint8_t>(row);
        --blankIndex;
        return;
      }
    }
  }
}

void Course::AnswerPass() {
  // Every pass over this page, the correction passes included, scans the
  // rows the page was written on.
  const int lastRow = pageRows + 1;
  MarkScheme(1);
  SetCursorShape(1, 8);
  int column = kAreaLeft;
  int row = kAreaTop;
  while (row <= lastRow) {
    if (IsBlankCell(column, row)) {
      cursorCol = static_cast<std::uint8_t>(column);
      cursorRow = static_cast<std::uint8_t>(row);
      if (exerciseIndex >= 8) cellLetter = ReadCell(column, row, kCharacter);
      ++blankIndex;
      std::uint8_t key = 0;
      if (!ReadAnswerKey(key)) return;
      ApplyAnswer(key);
      // Stepping back may have moved the current blank.
      column = cursorCol;
      row = cursorRow;
    }
    if (++column > kAreaRight) {
      column = kAreaLeft;
      ++row;
    }
  }
  PlayTune(1);
}

bool Course::ReadAnswerKey(std::uint8_t& accepted) {
  for (;;) {
    MarkScheme(1);
    SetCursorShape(1, 8);
    pc::GotoXY(cursorCol, cursorRow);
    const Key key = ReadFullKey();
    const bool answers = !key.extended && (IsAcceptedKey(key.code) || (key.code == 13 && !readMode));
    // An answer this soon after the title screen is the title's second press.
    if (answers && pc::Millis() < titleKeysUntilMs) continue;
    Tone(170, 10);
    if (!key.extended && key.code == 27) {
      if (MessageDialog(0, 12,
                        Cp("    ¿ Desea abandonar el ejercicio ?    |Use ← → y  ◄─┘ <Enter> para "
                           "responder"),
                        Cp(" Sí "), Cp(" No "), false)) {
        leaving = true;
        return false;
      }
      continue;
    }
    if (key.extended) {
      switch (key.code) {
        case pc::scan::F1: ShowHelpFile(HelpFileName(exerciseIndex), 5, 5, 62, 12); break;
        case pc::scan::F2: SaveExercise(); break;
        case pc::scan::F3:
          if (RestoreExercise()) return false;
          break;
        case pc::scan::Left:
        case pc::scan::Up: StepBack(); break;
        default: break;
      }
      continue;
    }
    // A refused key stays visible in the blank until the next one.
    if (key.code > 13) WriteChar(cursorCol, cursorRow, key.code);
    if (answers) {
      accepted = key.code;
      return true;
    }
  }
}

void Course::StepBack() {
  if (readMode) {
    // The blank goes back to its unanswered look; the answered blanks before
    // it are found by their colours.
    PaperScheme(1);
    WriteChar(cursorCol, cursorRow, '_');
    readMode = false;
    blankMark = MarkAttribute();
    MoveToPreviousBlank();
    readMode = true;
    blankMark = '_';
  } else {
    // A refused key shown in the blank gives way to the blank's own letter,
    // from which the accent and capital answers are formed when it is
    // reached again.
    if (exerciseIndex >= 8) WriteCell(cursorCol, cursorRow, cellLetter, kCharacter);
    MoveToPreviousBlank();
    cellLetter = ReadCell(cursorCol, cursorRow, kCharacter);
  }
  // The error of the blank now current is withdrawn until it is answered again.
  if (errorPos > 0 && !errorList[errorPos - 1].pageMark && errorList[errorPos - 1].blank == blankIndex) {
    --errorPos;
    errorList.resize(errorPos);
  }
}

}  // namespace tutor
