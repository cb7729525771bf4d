// The rule practice: the practice text of a rule from GF_PRAC.TXT shown with
// its blanks, answered with the current exercise's keys, checked against the
// section's answer key; wrong words blink afterwards.
#include "tutor/rules/practice.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "tutor/rules/blank.h"
#include "tutor/rules/layout.h"
#include "tutor/rules/page.h"
#include "tutor/rules/rulecard.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/help.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/tones.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

bool PracticeRule(const RuleExercise& exercise, int recordNumber, PracticeResult* result) {
  PracticeResult given = PracticeResult::kGivenUp;
  if (result == nullptr) result = &given;
  *result = PracticeResult::kGivenUp;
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
  const BlankFinder byColour = BlankFinder::ByColour(MarkAttribute());
  const bool byCharacter = FindsByCharacter(exercise.kind);
  const bool accentOrCapital = exercise.kind == BlankKind::kAccents || exercise.kind == BlankKind::kCapitals;
  // The kinds whose answers take several cells, or none, on the page.
  const bool spans = exercise.kind == BlankKind::kHNone || exercise.kind == BlankKind::kForms ||
                     exercise.kind == BlankKind::kPunctuation2;
  const FormGroups noForms;
  const FormGroups& forms = exercise.forms != nullptr ? *exercise.forms : noForms;
  const BlankFinder finder = byCharacter ? BlankFinder::ByCharacter() : byColour;
  Text allowed;
  for (std::size_t i = 0; i < exercise.letters.Length(); ++i) {
    if (exercise.letters[i] != '|') allowed += exercise.letters[i];
  }
  allowed = UpperSpanish(allowed);
  const auto isAllowed = [&](std::uint8_t code) {
    // In the accent and capital practices Enter and the space bar answer
    // "none of these", as they do in the exercises themselves.
    if ((accentOrCapital || exercise.kind == BlankKind::kHNone ||
         exercise.kind == BlankKind::kPunctuation2) &&
        (code == 13 || code == ' ')) {
      return true;
    }
    if (exercise.kind == BlankKind::kPunctuation2) return IsSignKey(code);
    if (exercise.kind == BlankKind::kForms) return false;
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
    if (!finder.IsBlank(x, y)) continue;
    ++blankCount;
    std::uint8_t cellLetter = ReadCell(x, y, kCharacter);

    std::uint8_t key = 0;
    for (;;) {
      MarkScheme(1);
      SetCursorShape(1, 8);
      pc::GotoXY(x, y);
      const std::size_t slot = static_cast<std::size_t>(blankCount - 1);
      Key pressed;
      if (exercise.kind == BlankKind::kForms) {
        const std::uint8_t right = answerKey.At(static_cast<std::size_t>(blankCount));
        const std::uint8_t given = slot < typed.size() ? static_cast<std::uint8_t>(typed[slot]) : ' ';
        const bool sameGroup = slot < typed.size() && &forms.GroupOf(given) == &forms.GroupOf(right);
        const FormChoice choice =
            ChooseForm(forms.GroupOf(right), sameGroup ? FormGroups::FormIndex(given) : 0);
        if (choice.form >= 0) {
          key = FormGroups::CodeInGroupOf(right, choice.form);
          break;
        }
        pressed = choice.key;
      } else {
        pressed = ReadFullKey();
      }
      if (!pressed.extended && exercise.kind == BlankKind::kAccents) {
        pressed.code = AccentKeyOf(pressed.code, cellLetter);
      }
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
        if (pressed.code == pc::scan::F1) ShowHelpFile(exercise.helpFile, 5, 5, 62, 12);
        if (pressed.code == pc::scan::Left || pressed.code == pc::scan::Up) {
          // The blank gives up a refused key shown in it: "_" again, or
          // its own letter, from which the accent answers are formed.
          if (byCharacter) {
            WriteChar(x, y, '_');
          } else {
            WriteCell(x, y, cellLetter, kCharacter);
          }
          // The answered blanks before it are found by their colours.
          if (byColour.FindPrevious(x, y)) {
            --blankCount;
            cellLetter = ReadCell(x, y, kCharacter);
            if (!errorCells.empty() && errorCells.back() == std::pair{x, y}) errorCells.pop_back();
          }
        }
        continue;
      }
      if (pressed.code > 31 && ShowsRefusedKey(exercise.kind)) WriteChar(x, y, pressed.code);
      if (isAllowed(pressed.code)) {
        key = pressed.code;
        break;
      }
    }

    std::uint8_t answer = key;
    const std::size_t slot = static_cast<std::size_t>(blankCount - 1);
    const std::uint8_t previous = slot < typed.size() ? static_cast<std::uint8_t>(typed[slot]) : ' ';
    if (spans) {
      const auto cellsOf = [&](std::uint8_t code) {
        return static_cast<int>(ShownAnswer(exercise.kind, code, forms, false).Length());
      };
      const int previousCells = slot < typed.size() ? cellsOf(previous) : 1;
      if (exercise.kind == BlankKind::kPunctuation2) {
        answer = key == 13 ? ' ' : SignCode(key);
        if (key == '.' && ChooseEllipsis()) answer = kEllipsis;
        if (answer == '.' && answerKey.At(static_cast<std::size_t>(blankCount)) == kAbbreviationStop) {
          answer = kAbbreviationStop;
        }
      } else if (exercise.kind == BlankKind::kHNone && key == 13) {
        answer = ' ';
      }
      const Text before(std::string_view(typed).substr(0, std::min(slot, typed.size())));
      ShowSpanAnswer(x, y, previousCells,
                     ShownAnswer(exercise.kind, answer, forms, SignOpens(answer, before)));
      if (answer == '.') CapitaliseNextLetter(x, y);
      SetCursorShape(1, 8);
    } else if (accentOrCapital) {
      const std::uint8_t letter = cellLetter;
      WriteChar(x, y, AccentedLetter(key, letter));
      if (key == '+') {
        WriteChar(x, y, UpperLetter(letter));
      } else if (key != '\'' && key != '^') {
        if (exercise.kind == BlankKind::kCapitals) WriteChar(x, y, LowerLetter(letter));
        answer = ' ';
      }
    } else {
      if (PlainUpper(answer) == 'R' && ChooseDoubleR()) answer = kDoubleR;
      // A blank answered again keeps one second letter at most: the row
      // opens only when the answer becomes double and closes when it stops
      // being so.
      ShowLetterAnswer(x, y, previous, answer);
      MarkScheme(1);
      SetCursorShape(1, 8);
    }

    if (typed.size() <= slot) typed.resize(slot + 1, ' ');
    typed[slot] = static_cast<char>(answer);
    // A key shorter than the blanks counts the missing answers as wrong.
    const bool known = static_cast<std::size_t>(blankCount) <= answerKey.Length();
    if (!known || !AnswersMatch(exercise.kind, answer, answerKey.At(static_cast<std::size_t>(blankCount)))) {
      errorCells.emplace_back(x, y);
    }
  }

  *result = errorCells.empty() ? PracticeResult::kRight : PracticeResult::kWrong;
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
  for (const auto& [column, cellRow] : errorCells) MarkWord(column, cellRow, true);
  PaperScheme(1);
  WriteAt(1, kPromptRow, " Presione cualquier tecla para volver a la regla ");
  FlushKeyboard();
  WaitForKey();
  ClearPromptRow();
  return !confirmed;
}

}  // namespace tutor
