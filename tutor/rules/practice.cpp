// The rule practice: the practice text of a rule from GF_PRAC.TXT shown with
// its blanks, answered with the current exercise's keys, checked against the
// section's answer key; wrong words blink afterwards.
#include "tutor/rules/practice.h"

#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "tutor/course/course_state.h"
#include "tutor/rules/layout.h"
#include "tutor/rules/text.h"
#include "tutor/screen/chooser.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/help.h"
#include "tutor/screen/tones.h"
#include "tutor/screen/writer.h"

namespace tutor {

namespace {

bool IsDoubleLetter(std::uint8_t code) { return code == kDoubleR || code == 'l' || code == 'L'; }

std::uint8_t ChangeCase(std::uint8_t c, bool upper) {
  const char byte = static_cast<char>(c);
  const Text one(std::string_view(&byte, 1));
  return (upper ? UpperSpanish(one) : LowerSpanish(one))[0];
}

std::uint8_t VowelFrom(const Text& table, std::uint8_t letter) {
  const int position = VowelPosition(letter);
  return position < 0 ? letter : table[static_cast<std::size_t>(position)];
}

}  // namespace

bool Course::RulePractice(int recordNumber) {
  ClearPromptRow();
  pc::TextReader file;
  if (const int rc = file.Open(kPracticeFile); rc != pc::kOk) pc::RunError(rc);
  ClearExerciseArea();
  PaperScheme(1);
  WriteCentred(Cp("Práctica de la regla"), 6);

  // Section n is the lines after the (n-1)-th empty line: first its answer
  // key, then the text. Text below row 20 is read and not shown.
  int counter = 0;
  int row = 8;
  Text answerKey;
  while (!file.Eof() && counter < recordNumber) {
    Text text(file.ReadLine());
    if (text.Empty()) ++counter;
    if (counter != recordNumber - 1) continue;
    if (answerKey.Empty()) {
      answerKey = text;
    } else {
      while (!text.Empty() && row <= kLastTextRow) {
        WriteAt(kTextColumn, row++, BreakLine(text, kTextWidth));
      }
    }
  }
  file.Close();

  int blankCount = 0;
  std::string typed;  // typed[i - 1]: the answer recorded for blank i
  std::vector<std::pair<int, int>> errorCells;
  blankMark = MarkAttribute();
  const bool byCharacter = exerciseIndex < 8;
  const bool accentOrCapital = exerciseIndex >= 8;
  const std::uint8_t localMark = byCharacter ? std::uint8_t{'_'} : blankMark;
  Text allowed;
  for (std::size_t i = 0; i < record.letters.Length(); ++i) {
    if (record.letters[i] != '|') allowed += record.letters[i];
  }
  allowed = UpperSpanish(allowed);
  const auto isAllowed = [&](std::uint8_t code) {
    // In the accent and capital practices Enter and the space bar answer
    // "none of these", as they do in the exercises themselves.
    if (accentOrCapital && (code == 13 || code == ' ')) return true;
    return allowed.View().find(static_cast<char>(PlainUpper(code))) != std::string_view::npos;
  };

  MarkScheme(1);
  SetCursorShape(1, 8);
  const int lastRow = row + 1;
  int x = kAreaLeft;
  int y = kAreaTop;
  for (; y <= lastRow; ++x) {
    if (x > kAreaRight) {
      x = kAreaLeft - 1;
      ++y;
      continue;
    }
    if (ReadCell(x, y, byCharacter ? kCharacter : kAttribute) != localMark) continue;
    ++blankCount;
    cellLetter = ReadCell(x, y, kCharacter);

    std::uint8_t key = 0;
    for (;;) {
      MarkScheme(1);
      SetCursorShape(1, 8);
      pc::GotoXY(x, y);
      const Key pressed = ReadFullKey();
      if (!pressed.extended && pressed.code == 27) {
        if (MessageDialog(0, 12,
                          Cp("   ¿ Desea abortar el ejercicio ?   |Use ← → y  ◄─┘ <Enter> para "
                             "responder"),
                          Cp(" Sí "), Cp(" No "), false)) {
          return false;  // back to the card, which Esc then leaves
        }
        continue;
      }
      if (pressed.extended) {
        MarkScheme(2);
        if (pressed.code == pc::scan::F1) ShowHelpFile(HelpFileName(exerciseIndex), 5, 5, 62, 12);
        if (pressed.code == pc::scan::Left || pressed.code == pc::scan::Up) {
          cursorCol = static_cast<std::uint8_t>(x);
          cursorRow = static_cast<std::uint8_t>(y);
          readMode = false;
          // The blank gives up a refused key shown in it: "_" again, or
          // its own letter, from which the accent answers are formed.
          if (byCharacter) {
            WriteChar(x, y, '_');
          } else {
            WriteCell(x, y, cellLetter, kCharacter);
          }
          const int before = blankIndex;
          MoveToPreviousBlank();
          if (blankIndex != before) {
            --blankCount;
            x = cursorCol;
            y = cursorRow;
            cellLetter = ReadCell(x, y, kCharacter);
            if (!errorCells.empty() && errorCells.back() == std::pair{x, y}) errorCells.pop_back();
          }
        }
        continue;
      }
      if (pressed.code > 31) WriteChar(x, y, pressed.code);
      if (isAllowed(pressed.code)) {
        key = pressed.code;
        break;
      }
    }

    std::uint8_t answer = key;
    const std::size_t slot = static_cast<std::size_t>(blankCount - 1);
    const std::uint8_t previous = slot < typed.size() ? static_cast<std::uint8_t>(typed[slot]) : ' ';
    if (accentOrCapital) {
      const std::uint8_t letter = cellLetter;
      if (key == '\'') {
        vowelTable = Cp("áééíóú");
        WriteChar(x, y, VowelFrom(vowelTable, letter));
      } else if (key == '^') {
        WriteChar(x, y, 0x81);
      } else {
        vowelTable = Text("aeeiou");
        WriteChar(x, y, VowelFrom(vowelTable, letter));
        if (key == '+') {
          WriteChar(x, y, ChangeCase(letter, true));
        } else {
          if (exerciseIndex == 10) WriteChar(x, y, ChangeCase(letter, false));
          answer = ' ';
        }
      }
    } else {
      if (PlainUpper(answer) == 'R') {
        PaperScheme(1);
        WriteAt(1, kPromptRow,
                Cp("¿ Es erre o doble erre ?:             Use ← o → y <Enter> ◄─┘ para responder"));
        SetOptionSlot(1, Text("3025r "));
        SetOptionSlot(2, Text("3525rr"));
        if (ChooseOption(1, 2, 1, false) == 2) answer = kDoubleR;
        PaperScheme(1);
        ClearPromptRow();
      }
      // A blank answered again keeps one second letter at most: the row
      // opens only when the answer becomes double and closes when it stops being so.
      MarkScheme(1);
      if (IsDoubleLetter(answer) && !IsDoubleLetter(previous)) ShiftLineRight(x, y);
      if (IsDoubleLetter(previous) && !IsDoubleLetter(answer)) {
        ShiftLineLeft(x, y);
        WriteChar(x, y, key);
      }
      if (answer == kDoubleR || PlainUpper(answer) == 'L') {
        const std::uint8_t letter = answer == kDoubleR ? 'r' : 'l';
        WriteChar(x, y, letter);
        PaperScheme(1);
        WriteChar(x + 1, y, letter);
      }
      MarkScheme(1);
      SetCursorShape(1, 8);
    }

    if (typed.size() <= slot) typed.resize(slot + 1, ' ');
    typed[slot] = static_cast<char>(answer);
    // A key shorter than the blanks counts the missing answers as wrong.
    const bool known = static_cast<std::size_t>(blankCount) <= answerKey.Length();
    if (!known || PlainUpper(answerKey.At(static_cast<std::size_t>(blankCount))) != PlainUpper(answer)) {
      errorCells.emplace_back(x, y);
    }
  }

  if (errorCells.empty()) {
    PlayTune(2);
    PlayTune(3);
    PlayTune(static_cast<std::uint8_t>(1 + pc::Random(5)));
    const bool confirmed =
        MessageDialog(0, 12, Cp("  ¡Felicidades! Lo ha hecho muy bien. |Espero haya aprendido esta regla "),
                      Cp(" Presione <Enter>  ◄─┘ "), Text(), false);
    PlayTune(2);
    return confirmed;
  }
  PlayTune(4);
  PlayTune(4);
  const bool confirmed =
      MessageDialog(0, 12,
                    Text("Usted ha cometido ") + IntToText(static_cast<std::int16_t>(errorCells.size())) +
                        (errorCells.size() == 1 ? " error" : " errores") +
                        Cp(" en esta práctica|Presione <Enter> para indicárselos"),
                    Cp(" ◄─┘ "), Text(), false);
  PlayTune(4);
  for (const auto& [column, cellRow] : errorCells) {
    MarkWord(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(cellRow), true);
  }
  PaperScheme(1);
  WriteAt(1, kPromptRow, " Presione cualquier tecla para volver a la regla ");
  FlushKeyboard();
  WaitForKey();
  ClearPromptRow();
  return !confirmed;
}

}  // namespace tutor
