// The course object: the working fields of one run of the course and the
// procedures that share them (pages, answer entry, answer step, saving,
// grading, review, rule cards and practice).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/pc.h"
#include "tutor/course/catalogue.h"
#include "tutor/rules/bounded_text.h"
#include "tutor/screen/screen.h"

namespace tutor {

// One entry of the error list: a wrong answer (its cell and blank number) or
// the mark that closes a finished page. Kept as records rather than bytes so
// that no blank number can pass for a page mark and the list has no limit.
struct ErrorEntry {
  bool pageMark = false;
  std::uint8_t column = 0;
  std::uint8_t row = 0;
  int blank = 0;

  static ErrorEntry Mark() { return ErrorEntry{true, 0, 0, 0}; }
  bool operator==(const ErrorEntry&) const = default;
};

enum class AttemptOutcome { kRepeat, kFinished, kRestored, kLeft };

// The exercise area: the inside of the page box.
inline constexpr int kAreaLeft = 5, kAreaRight = 76, kAreaTop = 6, kAreaBottom = 21;
inline constexpr int kTextColumn = 6, kTextWidth = 71, kLastTextRow = 20;
inline constexpr int kPromptRow = 25;

class Course {
 public:
  // ------------------------------------------------------------ fields
  std::uint8_t exerciseIndex = 0;
  ExerciseRecord record;
  BoundedText<40> letters;  // the record's letters in the form the current step needs
  Text line;                // what is left of the paragraph being written
  std::uint8_t cursorRow = 6;
  std::uint8_t cursorCol = 5;
  int pageCount = 0;               // pages of this attempt begun so far
  std::vector<ScreenImage> pages;  // page k (from 1) at index k - 1; grows as needed
  int blankIndex = 0;              // from 1 over the whole exercise; 0 before the first
  int pageStartBlank = 0;
  std::vector<std::uint8_t> answers;  // answer of blank k at index k; grows as needed
  std::vector<ErrorEntry> errorList;  // errors, with a page mark after each finished page
  std::size_t errorPos = 0;           // entries of errorList in use
  bool readMode = true;               // true: blanks are found by character, else by colour
  std::uint8_t blankMark = '_';
  std::uint8_t cellLetter = ' ';
  BoundedText<6> vowelTable;
  bool openMark = false;
  bool endOfSection = false;
  bool restored = false;
  std::uint8_t grade = 0;
  bool errorsOnly = false;

  // Our own bookkeeping.
  int pageRows = 6;      // next free row of the page when its rows were written
  int errorCount = 0;    // errors of the graded attempt
  bool leaving = false;  // the learner chose to leave the tutor
  // What the command line asked for (pc::GetCourseOptions).
  std::uint8_t firstExercise = 0;  // the exercise the course starts at
  bool showAnswers = false;        // the review shows each wrong word spelled right
  bool keepRecord = false;         // a named learner: every grade goes to the record
  std::uint64_t attemptStartMs = 0;
  // A key that would answer a blank, read before this (pc::Millis), is the
  // title screen's second press and is dropped.
  std::uint64_t titleKeysUntilMs = 0;
  pc::RecordFile catalogue;
  pc::TextReader exerciseText;

  // ------------------------------------------------------------ the course
  void Run();
  void Welcome();
  AttemptOutcome Attempt();
  void WriteHeader();
  void ShowTitleScreen();
  void Pages();
  void AnswerPage();
  void ReadExerciseRecord(std::uint8_t r);
  void FindExerciseSection(std::uint8_t r);
  // The next line of the current section; a file that ends without closing
  // the section gives the closing line, so the section ends there.
  Text ReadSectionLine();

  // ------------------------------------------------------------ answer entry
  void PrepareAnswerEntry();
  void AnswerPass();
  std::uint8_t MarkAttribute();
  void MoveToPreviousBlank();
  void ClearExerciseArea();
  // Waits at the current blank until a key is accepted; false when the pass
  // is to end there (a restore or leaving the tutor).
  bool ReadAnswerKey(std::uint8_t& key);
  void StepBack();
  bool IsBlankCell(int column, int row) const;
  bool IsAcceptedKey(std::uint8_t key) const;

  // ------------------------------------------------------------ answer step
  void ApplyAnswer(std::uint8_t k);
  // Writes the solution of blank `blank` over the answer shown at (column,
  // row), in the mark colours, opening or closing the row for a double
  // letter; returns how many cells the row moved right (-1, 0 or 1).
  int ShowSolution(std::uint8_t column, std::uint8_t row, int blank);
  void ShiftLineRight(std::uint8_t column, std::uint8_t row);
  void ShiftLineLeft(std::uint8_t column, std::uint8_t row);
  std::uint8_t AnswerOf(int blank) const;
  void SetAnswer(int blank, std::uint8_t code);
  // True for the r/rr choice's "rr"; false for "r" or Esc.
  bool ChooseDoubleR();

  // ------------------------------------------------------------ saved exercise
  void SaveExercise();
  bool RestoreExercise();

  // ------------------------------------------------------------ evaluation
  bool OfferCorrection();
  void GradeExercise();
  // Appends the graded attempt to the learner's record (tutor/course/record.h).
  void RecordGrade();

  // ------------------------------------------------------------ review
  AttemptOutcome ReviewAndDecide();
  void Review();
  void MarkWord(std::uint8_t column, std::uint8_t row, bool blink);
  void ShowStageEnd();

  // ------------------------------------------------------------ rules
  void RuleCard(int blankNumber, bool offerPractice);
  bool RulePractice(int recordNumber);

  // Helpers shared by the operations above.
  static void WriteChar(int column, int row, std::uint8_t c);
  static void ClearPromptRow(int blanks = 79);
  void SavePage(int number);
};

// The grade of an exercise: the whole percentage of correct blanks, never
// below 0; an exercise without blanks counts as perfect when nothing is wrong.
std::uint8_t ComputeGrade(int total, int errors);

// The vowel position of a blank's letter in "AÉEIOU" (0-based), or -1 for a
// letter that is no vowel. A "ü" counts as u, so that confirming it keeps it.
int VowelPosition(std::uint8_t letter);

}  // namespace tutor
