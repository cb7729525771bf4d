// Evaluation: the offer to correct a page after each pass, and the grade of
// the exercise with its progress bar and result message.
#include <algorithm>

#include "tutor/course/course_state.h"
#include "tutor/rules/page.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/tones.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

// A number right-aligned in a field of five, then the percent sign.
Text Percent(int value) {
  const Text digits = IntToText(static_cast<std::int16_t>(value));
  return RepeatText(static_cast<std::uint8_t>(digits.Length() < 5 ? 5 - digits.Length() : 0), " ") + digits +
         "%";
}

}  // namespace

std::uint8_t ComputeGrade(int total, int errors) {
  if (total <= 0) return errors > 0 ? 0 : 100;
  const int correct = std::max(0, total - errors);
  return static_cast<std::uint8_t>(100 * correct / total);
}

bool Course::OfferCorrection() {
  if (!MessageDialog(0, 12,
                     Cp("    ¿ Desea corregir alguna palabra ?    |Use ← → y  ◄─┘ <Enter> para "
                        "responder"),
                     Cp(" Sí "), Cp(" No "), false)) {
    return false;
  }
  // The correction pass finds every answered blank by its colours.
  finder = BlankFinder::ByColour(MarkAttribute());
  // The errors of this page are found anew; those of earlier pages stay.
  if (errors.RestartPage()) {
    position.RestartPage();
  } else {
    position.ShowBlank(0);
  }
  return true;
}

void Course::GradeExercise() {
  const int total = static_cast<int>(record.solution.Length());
  errorCount = errors.ErrorCount();
  grade = ComputeGrade(total, errorCount);
  // On disk before anything of the grade is shown.
  if (keepRecord) {
    RecordGrade();
    RecordReviews();
  }

  const Text twenty = RepeatText(20, " ");
  MessageDialog(0, 6, twenty + "Evaluando... " + twenty, Text(), Text(), true);
  PaperScheme(2);
  WriteAt(14, 10, Text("0%") + RepeatText(46, " ") + "100%");
  WriteAt(15, 11, RepeatText(50, "\xB0"));
  for (int i = 1; i <= grade / 2; ++i) {
    MarkScheme(1);
    WriteAt(14 + i, 11, "\xB0");
    PaperScheme(1);
    WriteAt(37, 8, Percent(2 * i));
    PlayTune(6);
  }
  // An odd grade shows its own value after the last even step.
  WriteAt(37, 8, Percent(grade));
  FlushKeyboard();
  if (grade == 100) {
    PaperScheme(2);
    WriteAt(25, 10, "Presione <Enter> para continuar");
    WaitForKey();
  }
  if (errorCount > 0) {
    const bool confirmed =
        MessageDialog(0, 12,
                      Text("Usted ha cometido ") + IntToText(static_cast<std::int16_t>(errorCount)) +
                          (errorCount == 1 ? " falta" : " faltas") + " de un total de " +
                          IntToText(static_cast<std::int16_t>(total)) + "." + Cp("|Su calificación es: ") +
                          IntToText(grade),
                      Cp("Presione <Enter>  ◄─┘ "), Text(), false);
    review = confirmed ? ReviewStyle::kWithRules : ReviewStyle::kErrorsOnly;
  }
}

}  // namespace tutor
