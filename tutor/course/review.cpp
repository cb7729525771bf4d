// The review after grading: a picture that comments on the grade, the pages
// replayed with every wrong word flashing, the rule cards, the decision to go
// on or repeat, and the screen that ends a stage.
#include <array>

#include "tutor/course/course_state.h"
#include "tutor/graphics/picture.h"
#include "tutor/rules/page.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/tones.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

AttemptOutcome Course::ReviewAndDecide() {
  if (errorCount == 0) {
    ShowStageEnd();
    return AttemptOutcome::kFinished;
  }
  const bool mayChoose = grade > 85 && grade < 100;
  if (mayChoose) {
    const bool errorsOnly = MessageDialog(0, 12,
                                          Cp("¿ Desea ver solamente sus errores, o prefiere verlos con sus "
                                             "reglas ?|Use ← → y  ◄─┘ <Enter> para responder"),
                                          Text("Sin Reglas"), Text("Con Reglas"), false);
    review = errorsOnly ? ReviewStyle::kErrorsOnly : ReviewStyle::kWithRules;
    PictureScreen(Cp(" |Su calificación es superior a 85 | | | | | | | "
                     "| lo felicito. Se nota su esfuerzo. | | Presione <Enter> | "),
                  static_cast<std::uint8_t>(2 + pc::Random(2)));
  } else {
    PictureScreen(Cp(" | Debe leer las reglas | | | | | con atención | | Presione <Enter> | "), 4);
  }
  Review();
  if (!mayChoose) return AttemptOutcome::kRepeat;
  FlushKeyboard();
  ClearPromptRow();
  const bool next = MessageDialog(
      0, 12,
      Cp("Ya que su calificación supera al 85, se ha ganado el derecho de pasar al|sig. ejercicio; "
         "si así lo desea. Use ← → y <Enter>  ◄─┘ para responder"),
      Text("Siguiente"), Text("Permanecer"), false);
  if (!next) return AttemptOutcome::kRepeat;
  ShowStageEnd();
  return AttemptOutcome::kFinished;
}

void Course::Review() {
  const bool errorsOnly = review == ReviewStyle::kErrorsOnly;
  ErrorReader reader(errors);
  for (int p = 1; p <= pages.Count(); ++p) {
    ScreenImage& page = pages.Page(p);
    RestoreScreen(page);
    // With the answers shown, a double letter put right moves the rest of
    // its row: the later errors of that row move with it.
    std::array<int, pc::kRows + 1> moved{};
    bool pageHadErrors = false;
    // The errors of page p are the entries up to its page mark.
    ErrorEntry entry;
    while (reader.NextOfPage(entry)) {
      pageHadErrors = true;
      if (entry.row <= pc::kRows) entry.column = static_cast<std::uint8_t>(entry.column + moved[entry.row]);
      position.ShowBlank(entry.blank);
      MarkWord(entry.column, entry.row, true);
      PaperScheme(1);
      ClearPromptRow();
      if (!errorsOnly) {
        WriteAt(1, kPromptRow, "Presione cualquier tecla para repasar la regla correspondiente");
        FlushKeyboard();
        WaitForKey();
        SaveScreen(page);
        RuleCard(entry.blank, OffersPractice(Kind()));
        RestoreScreen(page);
      }
      MarkWord(entry.column, entry.row, false);
      if (showAnswers && entry.row <= pc::kRows)
        moved[entry.row] += ShowSolution(entry.column, entry.row, entry.blank);
    }
    PaperScheme(1);
    ClearPromptRow();
    // The last word put right stays in view until a key is pressed.
    if (errorsOnly || (showAnswers && pageHadErrors)) {
      WriteAt(1, kPromptRow, Cp("Presione cualquier tecla para pasar a la siguiente página"));
      FlushKeyboard();
      WaitForKey();
    }
  }
}

void Course::ShowStageEnd() {
  Text named;
  for (std::size_t i = 0; i < record.letters.Length(); ++i) {
    if (record.letters[i] == '|') {
      named += ", ";
    } else {
      named += record.letters[i];
    }
  }
  FlushKeyboard();
  // A course that names its stages says the stage on a line of its own.
  const Text& stage = Stage().stage;
  PictureScreen(
      stage.Empty()
          ? Text("| Felicidades. | | | | | | |Ha terminado la") + StageWord(exerciseIndex) +
                " etapa de las letras: | | " + UpperSpanish(named) + " | | Presione <Enter> | "
          : Text("| Felicidades. | | | | | | |Ha terminado la | | ") + stage + " | | Presione <Enter> | ",
      1);
  PlayTune(4);
  PlayTune(2);
}

}  // namespace tutor
