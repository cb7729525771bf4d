// The course: the welcome screens, the twelve exercises in order, and for each
// attempt the header, the title screen and the pages of the exercise text.
#include "tutor/course/course.h"

#include <array>

#include "pc/graphics.h"
#include "tutor/course/course_state.h"
#include "tutor/graphics/graphmode.h"
#include "tutor/graphics/panel.h"
#include "tutor/graphics/title.h"
#include "tutor/rules/layout.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

// How long after the title screen a key still counts as its own: longer
// than the gap between two presses of a learner told to press twice, far
// shorter than reading the page up to its first blank.
constexpr std::uint64_t kTitleKeyMs = 750;

// The letter items without their separators, or with each separator
// replaced by `with`.
Text ReplaceBars(Text text, std::string_view with) {
  Text out;
  for (std::size_t i = 0; i < text.Length(); ++i) {
    if (text[i] == '|') {
      out += with;
    } else {
      out += text[i];
    }
  }
  return out;
}

Text WithoutBlanks(Text text) {
  Text out;
  for (std::size_t i = 0; i < text.Length(); ++i) {
    if (text[i] != ' ') out += text[i];
  }
  return out;
}

// The triplex style of the welcome and title screens: a size fitted to the
// adapter, smaller on sixteen-colour screens by `lessOnColour`.
void SetTitleTextStyle(int lessOnColour) {
  int size = FitColour(4) + 1;
  if (pc::getmaxcolor() == 15) size -= lessOnColour;
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, size);
}

}  // namespace

void RunCourse(const ExerciseKinds& kinds, const FormGroups& forms, const ExerciseStages& stages) {
  Course course;
  const pc::CourseOptions& options = pc::GetCourseOptions();
  if (options.exercise >= 1 && options.exercise <= kExerciseCount) {
    course.firstExercise = static_cast<std::uint8_t>(options.exercise - 1);
  }
  course.showAnswers = options.showAnswers;
  course.keepRecord = !options.learner.empty();
  course.reviewFirst = options.review && course.keepRecord;
  course.courseNumber = options.course;
  course.kinds = kinds;
  course.forms = forms;
  course.stages = stages;
  course.Run();
}

void Course::Run() {
  if (!reviewFirst) Welcome();
  if (const int rc = catalogue.Open("GF_EXA.DAT", kExerciseRecordSize); rc != pc::kOk) {
    pc::RunError(rc);
  }
  OfferRuleReview();
  exerciseIndex = firstExercise < kExerciseCount ? firstExercise : 0;
  while (exerciseIndex < kExerciseCount) {
    ReadExerciseRecord(exerciseIndex);
    AttemptOutcome outcome;
    do {
      outcome = Attempt();
    } while (outcome == AttemptOutcome::kRepeat);
    if (outcome == AttemptOutcome::kLeft) return;
    // A restore has already set exerciseIndex to the saved exercise.
    if (outcome == AttemptOutcome::kFinished) ++exerciseIndex;
  }
  catalogue.Close();
  FlushKeyboard();
  PaperScheme(1);
}

void Course::Welcome() {
  EnterGraphics();
  SetTitleTextStyle(1);
  TitleScreen("BIENVENIDO",
              "| | | Bienvenidos a | Grafolin | (Letra correcta) | | | | Presione <Enter> 2 veces");
  FlushKeyboard();
  EnterGraphics();
  SetTitleTextStyle(1);
  GraphBackground(false);
  GraphMessage(Cp("Enseguida usted deberá || contestar los ejercicios siguientes || usando las LETRAS que se "
                  "indican || dentro de los círculos; || para cada etapa. | | | |presione <Enter> | |"),
               false);
  // The key stays waiting; the next flush drops it.
  WaitForKey();
  LeaveGraphics();
}

void Course::ReadExerciseRecord(std::uint8_t r) {
  std::array<std::uint8_t, kExerciseRecordSize> bytes{};
  if (const int rc = catalogue.Read(r, bytes); rc != pc::kOk) pc::RunError(rc);
  record = ParseExerciseRecord(bytes);
}

Text Course::ReadSectionLine() {
  if (exerciseText.Eof()) return Text(std::string_view("\xFE", 1));
  return Text(exerciseText.ReadLine());
}

void Course::FindExerciseSection(std::uint8_t r) {
  for (int section = 0; section < r; ++section) {
    while (!exerciseText.Eof()) {
      const std::string text = exerciseText.ReadLine();
      if (text.size() == 1 && static_cast<std::uint8_t>(text[0]) == kSectionEnd) break;
    }
  }
}

void Course::WriteHeader() {
  const Text shown = " " + UpperSpanish(ReplaceBars(record.letters, " ")) + " ";
  PaperScheme(2);
  WriteCentred(Text(" Ejercicio # ") + IntToText(static_cast<std::int16_t>(exerciseIndex + 1)) +
                   " correspondiente al uso de: \xFD" + shown + "\xFD ",
               3);
}

void Course::ShowTitleScreen() {
  FlushKeyboard();
  pages.Save(1);
  EnterGraphics();
  SetTitleTextStyle(2);
  const Text& use = Stage().use;
  const Text upper = use.Empty() ? UpperSpanish(letters) : use;
  TitleScreen(UpperSpanish(TrimSpaces(letters)),
              Text("Conteste el siguiente ejercicio || usando: ") + upper + Cp("| | según convenga|") +
                  Cp(" Presione 2 veces <Enter> cuando esté listo.| | | | | | | | |"));
  LeaveGraphics();
  RestoreScreen(pages.Page(1));
}

AttemptOutcome Course::Attempt() {
  attemptStartMs = pc::Millis();
  position.Reset();
  errors.Clear();
  LoadScreenFile("GF_PRES.SCR");
  DropShadow(4, 5, 77, 22);
  WriteHeader();
  PaperScheme(3);
  WriteAt(2, 24, " F2 Graba ");
  PaperScheme(1);
  ClearPromptRow();
  textRow = kAreaTop;
  letters = ReplaceBars(record.letters, "");
  if (const int rc = exerciseText.Open("GF_EJER.TXT"); rc != pc::kOk) pc::RunError(rc);
  ShowTitleScreen();
  letters = WithoutBlanks(letters) + " ";
  openMark = false;
  FindExerciseSection(exerciseIndex);
  pages.Reset();
  PaperScheme(1);
  ClearExerciseArea();
  progress.Start();
  // The key that ended the title screen is still waiting, and the second of
  // the "2 veces <Enter>" may come a moment after the page appears; in the
  // colour exercises Enter is an answer, so neither may reach the first blank.
  FlushKeyboard();
  titleKeysUntilMs = pc::Millis() + kTitleKeyMs;
  Pages();
  exerciseText.Close();
  if (progress.Phase() == AttemptPhase::kLeft) return AttemptOutcome::kLeft;
  if (progress.Phase() == AttemptPhase::kRestored) return AttemptOutcome::kRestored;
  GradeExercise();
  return ReviewAndDecide();
}

void Course::Pages() {
  const Text sectionEnd(std::string_view("\xFE", 1));
  while (!progress.PagesEnd()) {
    line = ReadSectionLine();
    while (!line.Empty() && !progress.PagesEnd()) {
      if (line == sectionEnd) progress.EndAfterThisPage();
      PrepareAnswerEntry();
      while (!line.Empty() && textRow < kAreaBottom && !progress.PagesEnd()) {
        WriteAt(kTextColumn, textRow, BreakLine(line, kTextWidth));
        ++textRow;
      }
      if (textRow != kAreaBottom && !progress.PagesEnd()) break;  // the paragraph is written whole
      const int page = pages.Begin();
      pageRows = textRow;
      AnswerPage();
      if (progress.BrokenOff()) break;
      errors.MarkPage();
      position.StartPage();
      pages.Save(page);
      ClearExerciseArea();
      textRow = kAreaTop;
    }
  }
}

void Course::AnswerPage() {
  for (;;) {
    AnswerPass();
    if (progress.BrokenOff()) return;
    if (!OfferCorrection()) return;
  }
}

}  // namespace tutor
