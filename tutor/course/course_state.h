// The course object: one run of the course, made of the parts of an attempt
// (its progress, the answer position, the error log, the pages) and the
// procedures that tie them together (pages, answer entry, answer step,
// saving, grading, review, and the rule cards and practice of a blank).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/pc.h"
#include "record/review_log.h"
#include "tutor/course/answer_position.h"
#include "tutor/course/attempt_progress.h"
#include "tutor/course/catalogue.h"
#include "tutor/course/error_log.h"
#include "tutor/course/kinds.h"
#include "tutor/course/page_set.h"
#include "tutor/rules/blank.h"
#include "tutor/rules/page.h"
#include "tutor/rules/rulecard.h"
#include "tutor/screen/screen.h"
#include "tutor/text/bounded_text.h"

namespace tutor {

enum class AttemptOutcome { kRepeat, kFinished, kRestored, kLeft };

// What the review shows of each error: the word alone, or the word and its
// rule card.
enum class ReviewStyle { kWithRules, kErrorsOnly };

class Course {
 public:
  // ------------------------------------------------------------ fields
  std::uint8_t exerciseIndex = 0;
  ExerciseKinds kinds = FirstCourseKinds();
  FormGroups forms;       // the course's written forms (tutor/rules/forms.h)
  ExerciseStages stages;  // the course's title and stage texts, or empty ones
  ExerciseRecord record;
  BoundedText<40> letters;  // the record's letters in the form the current step needs
  Text line;                // what is left of the paragraph being written
  int textRow = kAreaTop;   // the row the next line of the page is written on
  int pageRows = 6;         // next free row of the page when its rows were written
  AttemptProgress progress;
  AnswerPosition position;
  ErrorLog errors;
  PageSet pages;
  BlankFinder finder = BlankFinder::ByCharacter();
  std::uint8_t cellLetter = ' ';  // the own letter of a blank found by colour
  bool openMark = false;          // a question or exclamation is open
  std::uint8_t grade = 0;
  int errorCount = 0;  // errors of the graded attempt
  ReviewStyle review = ReviewStyle::kWithRules;

  // What the command line asked for (pc::GetCourseOptions).
  std::uint8_t firstExercise = 0;  // the exercise the course starts at
  bool showAnswers = false;        // the review shows each wrong word spelled right
  bool keepRecord = false;         // a named learner: every grade goes to the record
  bool reviewFirst = false;        // the rules due are reviewed before the welcome
  int courseNumber = 1;            // the course the reviews are of
  std::uint64_t attemptStartMs = 0;
  // A key that would answer a blank, read before this (pc::Millis), is the
  // title screen's second press and is dropped.
  std::uint64_t titleKeysUntilMs = 0;
  pc::RecordFile catalogue;
  pc::TextReader exerciseText;

  BlankKind Kind() const { return kinds[exerciseIndex < kExerciseCount ? exerciseIndex : 0]; }
  const StageTexts& Stage() const { return stages[exerciseIndex < kExerciseCount ? exerciseIndex : 0]; }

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
  // Keeps the screen as page `number`.
  void SavePage(int number) { pages.Save(number); }

  // ------------------------------------------------------------ answer entry
  void PrepareAnswerEntry();
  void AnswerPass();
  // Waits at the current blank until a key is accepted; false when the pass
  // is to end there (a restore or leaving the tutor).
  bool ReadAnswerKey(std::uint8_t& key);
  void StepBack();
  bool IsAcceptedKey(std::uint8_t key) const;

  // ------------------------------------------------------------ answer step
  void ApplyAnswer(std::uint8_t k);
  // Writes the solution of blank `blank` over the answer shown at (column,
  // row), in the mark colours, opening or closing the row for a double
  // letter, a form or an ellipsis; returns how many cells the row moved right.
  int ShowSolution(std::uint8_t column, std::uint8_t row, int blank);
  // The cells the answer of blank `blank` takes on the page: one for a
  // blank not yet answered.
  int AnswerCells(int blank) const;
  // The answers of the blanks before `blank`, in order.
  Text AnswersBefore(int blank) const;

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
  void ShowStageEnd();

  // ------------------------------------------------------------ rules
  // The rule card of blank `blankNumber` of the current exercise, and the
  // practice of its rule (tutor/rules/rulecard.h).
  void RuleCard(int blankNumber, bool offerPractice);
  bool RulePractice(int recordNumber);
  // Whether the cards of a kind of blank offer a practice.
  static bool OffersPractice(BlankKind kind);

  // ------------------------------------------------------------ rules to review
  // (tutor/course/rule_review.cpp; a named learner only)
  // The reviews of the rules the graded attempt met, appended to the log.
  void RecordReviews();
  // The review that a card's practices give the rule of blank `blankNumber`.
  void RecordPractices(const Text& ruleCodes, int blankNumber, const CardPractices& practices);
  void AppendReviews(const std::vector<record::ReviewEntry>& reviews);
  // The rules due today: offered (or, with reviewFirst, begun at once), each
  // shown with its card and practice, most overdue first.
  void OfferRuleReview();
};

// The grade of an exercise: the whole percentage of correct blanks, never
// below 0; an exercise without blanks counts as perfect when nothing is wrong.
std::uint8_t ComputeGrade(int total, int errors);

}  // namespace tutor
