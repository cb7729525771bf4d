// Answer entry: the pass over a page that stops at every blank (found on the
// screen by its character or by its colours), the key loop at a blank, and
// stepping back to the previous blank.
#include <algorithm>
#include <string_view>

#include "tutor/course/course_state.h"
#include "tutor/rules/page.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/help.h"
#include "tutor/screen/tones.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

void Course::PrepareAnswerEntry() {
  // The probe runs for every kind: it leaves the paper colours set.
  const std::uint8_t markAttribute = MarkAttribute();
  finder = FindsByCharacter(Kind()) ? BlankFinder::ByCharacter() : BlankFinder::ByColour(markAttribute);
}

bool Course::IsAcceptedKey(std::uint8_t key) const {
  // The signs of the second punctuation are more than its letters name.
  if (Kind() == BlankKind::kPunctuation2) return IsSignKey(key);
  if (Kind() == BlankKind::kForms) return false;
  const Text accepted = UpperSpanish(letters);
  return accepted.View().find(static_cast<char>(PlainUpper(key))) != std::string_view::npos;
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
    if (finder.IsBlank(column, row)) {
      position.Advance(column, row);
      if (!FindsByCharacter(Kind())) cellLetter = ReadCell(column, row, kCharacter);
      std::uint8_t key = 0;
      if (!ReadAnswerKey(key)) return;
      ApplyAnswer(key);
      // Stepping back may have moved the current blank.
      column = position.Column();
      row = position.Row();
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
    pc::GotoXY(position.Column(), position.Row());
    Key key;
    if (Kind() == BlankKind::kForms) {
      // The forms are offered at once; Enter on one of them answers.
      const int n = position.Blank();
      const std::uint8_t right = record.solution.At(static_cast<std::size_t>(std::max(n, 1)));
      const std::uint8_t given = position.AnswerOf(n);
      const bool sameGroup = position.Answered(n) && &forms.GroupOf(given) == &forms.GroupOf(right);
      const FormChoice choice =
          ChooseForm(forms.GroupOf(right), sameGroup ? FormGroups::FormIndex(given) : 0);
      if (choice.form >= 0) {
        if (pc::Millis() < titleKeysUntilMs) continue;
        Tone(170, 10);
        accepted = FormGroups::CodeInGroupOf(right, choice.form);
        return true;
      }
      key = choice.key;
    } else {
      key = ReadFullKey();
    }
    if (!key.extended && Kind() == BlankKind::kAccents) key.code = AccentKeyOf(key.code, cellLetter);
    // Enter answers in a correction pass, and "no h" in every pass.
    const bool enterAnswers = !finder.ByCharacterMark() || Kind() == BlankKind::kHNone;
    const bool answers = !key.extended && (IsAcceptedKey(key.code) || (key.code == 13 && enterAnswers));
    // An answer this soon after the title screen is the title's second press.
    if (answers && pc::Millis() < titleKeysUntilMs) continue;
    Tone(170, 10);
    if (!key.extended && key.code == 27) {
      if (MessageDialog(0, 12,
                        Cp("    ¿ Desea abandonar el ejercicio ?    |Use ← → y  ◄─┘ <Enter> para "
                           "responder"),
                        Cp(" Sí "), Cp(" No "), false)) {
        progress.Leave();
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
    if (key.code > 13 && ShowsRefusedKey(Kind())) WriteChar(position.Column(), position.Row(), key.code);
    if (answers) {
      accepted = key.code;
      return true;
    }
  }
}

void Course::StepBack() {
  int column = position.Column();
  int row = position.Row();
  if (finder.ByCharacterMark()) {
    // The blank goes back to its unanswered look; the answered blanks before
    // it are found by their colours.
    PaperScheme(1);
    WriteChar(column, row, '_');
    if (BlankFinder::ByColour(MarkAttribute()).FindPrevious(column, row)) position.Retreat(column, row);
  } else {
    // A refused key shown in the blank gives way to the blank's own letter,
    // from which the accent and capital answers are formed when it is
    // reached again.
    if (!FindsByCharacter(Kind())) WriteCell(column, row, cellLetter, kCharacter);
    if (finder.FindPrevious(column, row)) position.Retreat(column, row);
    cellLetter = ReadCell(position.Column(), position.Row(), kCharacter);
  }
  // The error of the blank now current is withdrawn until it is answered again.
  errors.WithdrawLast(position.Blank());
}

}  // namespace tutor
