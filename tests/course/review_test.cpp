// The review after grading: the pages replayed with their wrong words, the
// rule cards, the decision by grade, and the words that end a stage.
#include <gtest/gtest.h>

#include "course_fixture.h"
#include "pc/pc.h"
#include "tutor/course/catalogue.h"

namespace coursetest {
namespace {

using tutor::AttemptOutcome;
using tutor::ErrorEntry;

TEST(StageWordTest, FirstAndLastStagesOfEachLetterGroup) {
  const char* words[12] = {" primera", " última", " primera", " última", " primera", " última",
                           " primera", " última", " primera", " última", "",         ""};
  const int help[12] = {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 12};
  for (std::uint8_t r = 0; r < 12; ++r) {
    EXPECT_EQ(pc::Utf8FromCp437(tutor::StageWord(r).Str()), words[r]) << int(r);
    EXPECT_EQ(tutor::HelpFileNumber(r), help[r]) << int(r);
  }
}

class ReviewTest : public CourseTest {
 protected:
  ReviewTest() {
    folder.WriteRules({{1, {"Regla uno.", "haber"}}, {2, {"Regla dos.", "vino"}}}, 5);
    folder.WritePractices({{1, {"b", "_e"}}}, 5);
    folder.WriteHelp();
  }
  // Two answered pages: page 1 without errors, page 2 with "vino" wrong at blank 2.
  void TwoPages(std::uint8_t index = 0) {
    ShowPage(index, Exercise{"b|v", "bv", " 1  2 "}, {"haber"});
    course.SavePage(1);
    ShowPage(index, Exercise{"b|v", "bv", " 1  2 "}, {"bino"});
    machine.machine().colourMemory[(8 - 1) * 160 + (6 - 1) * 2 + 1] = 0x74;  // the answer's colours
    course.SavePage(2);
    BeginPages(2);
    course.errors = tutor::ErrorLog({ErrorEntry::Mark(), ErrorEntry{false, 6, 6, 2}, ErrorEntry::Mark()});
    course.errorCount = 1;
  }
  bool Review() {
    return RunUntilKeysEnd([&] { course.Review(); });
  }
};

TEST_F(ReviewTest, MarkWordPaintsTheWordAroundTheAnswer) {
  ShowPage(0, Exercise{"b|v", "b", ""}, {"un _uen vino; ya"});
  tutor::MarkWord(9, 6, true);
  EXPECT_EQ(machine.Attr(8, 6), 0x1F);  // the blank before the word
  EXPECT_EQ(machine.Attr(9, 6), 0x1F);  // the cell itself is not repainted
  for (int c = 10; c <= 12; ++c) EXPECT_EQ(machine.Attr(c, 6), 0xF1) << c;
  EXPECT_EQ(machine.Attr(13, 6), 0x1F);
  EXPECT_EQ(NewSounds(), "w");    // 60 Hz leftwards, then 500 Hz rightwards
  tutor::MarkWord(15, 6, false);  // "vino" ends at the semicolon
  for (int c = 14; c <= 17; ++c) EXPECT_EQ(machine.Attr(c, 6), c == 15 ? 0x1F : 0x74) << c;
  EXPECT_EQ(machine.Attr(18, 6), 0x1F);
}

TEST_F(ReviewTest, ErrorsOnlyWaitsOnEveryPage) {
  TwoPages();
  course.review = tutor::ReviewStyle::kErrorsOnly;
  Type("xy");  // one key per page
  ASSERT_TRUE(Review());
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_EQ(Row(25), "Presione cualquier tecla para pasar a la siguiente página");
  EXPECT_EQ(Row(6), "     bino");
  for (int c = 7; c <= 9; ++c) EXPECT_EQ(machine.Attr(c, 6), 0x74) << c;  // marked, steady
  EXPECT_EQ(course.position.Blank(), 2);
}

TEST_F(ReviewTest, WithRulesAPageWithoutErrorsPassesAtOnce) {
  TwoPages();
  course.review = tutor::ReviewStyle::kWithRules;
  EXPECT_FALSE(Review());  // no key for page 1: it waits at the rule prompt of "vino"
  EXPECT_EQ(Row(25), "Presione cualquier tecla para repasar la regla correspondiente");
  EXPECT_EQ(Row(6), "     bino");
  for (int c = 7; c <= 9; ++c) EXPECT_EQ(machine.Attr(c, 6), 0xF1) << c;  // blinking
  TwoPages();
  Type("x");
  EXPECT_FALSE(Review());
  EXPECT_NE(Row(6).find("Regla # 2"), std::string::npos);
  TwoPages();
  Type("x");
  Esc();  // leaves the card
  ASSERT_TRUE(Review());
  EXPECT_EQ(Row(6), "     bino");  // the page is back, the word marked steady
  EXPECT_EQ(machine.Attr(7, 6), 0x74);
}

TEST_F(ReviewTest, ShowAnswersWritesTheRightSpellingOverEachWrongWord) {
  struct Case {
    std::uint8_t index;
    std::string letters, solution;
    std::string row;                    // the page as the learner left it (UTF-8)
    std::vector<ErrorEntry> errors;     // column, row, blank
    std::vector<std::uint8_t> answers;  // the learner's answer of blank 1, 2 ...
    std::string shown;                  // the row after the review
    std::vector<int> marked;            // columns now in the mark colours
  };
  const std::string rr(1, '\xFC');
  const Case cases[] = {
      {0, "b|v", "v", "vibía", {{false, 8, 6, 1}}, {'b'}, "vivía", {8}},
      // A double letter put right opens the row, and the later error of the
      // row moves with it; a wrong double letter closes it again.
      {2,
       "ll|y",
       "ly",
       "cabayo callo",
       {{false, 10, 6, 1}, {false, 15, 6, 2}},
       {'y', 'l'},
       "caballo cayo",
       {10, 11, 16}},
      {4, "r|rr", rr, "caro", {{false, 8, 6, 1}}, {'r'}, "carro", {8, 9}},
      // Several put right on one row: each stands where those before it moved it.
      {4,
       "r|rr",
       rr + rr + rr,
       "caro pero foro",
       {{false, 8, 6, 1}, {false, 13, 6, 2}, {false, 18, 6, 3}},
       {'r', 'r', 'r'},
       "carro perro forro",
       {8, 9, 14, 15, 20, 21}},
      {8, "'|^", "'", "cancion", {{false, 11, 6, 1}}, {' '}, "canción", {11}},
      {10, "+", "+", "madrid", {{false, 6, 6, 1}}, {' '}, "Madrid", {6}},
      // Question marks open and close in turn over the right answers.
      {11,
       "?|!|.|,",
       "??",
       "¡Dónde estás!",
       {{false, 6, 6, 1}, {false, 18, 6, 2}},
       {'!', '!'},
       "¿Dónde estás?",
       {6, 18}},
  };
  for (const Case& c : cases) {
    ShowPage(c.index, Exercise{Cp(c.letters), c.solution, ""}, {Cp(c.row)});
    for (std::size_t k = 0; k < c.answers.size(); ++k)
      course.position.SetAnswer(static_cast<int>(k + 1), c.answers[k]);
    std::vector<ErrorEntry> entries = c.errors;
    entries.push_back(ErrorEntry::Mark());
    course.errors = tutor::ErrorLog(entries);
    BeginPages(1);
    course.SavePage(1);
    course.review = tutor::ReviewStyle::kErrorsOnly;
    course.showAnswers = true;
    Type("x");
    ASSERT_TRUE(Review()) << c.row;
    EXPECT_EQ(Row(6), "     " + c.shown) << c.row;
    for (const int column : c.marked)
      EXPECT_EQ(machine.Attr(column, 6), 0x74) << c.row << " column " << column;
    EXPECT_EQ(Row(25), "Presione cualquier tecla para pasar a la siguiente página");
  }
}

TEST_F(ReviewTest, ShowAnswersWaitsAtTheEndOfAPageWithErrors) {
  // With the rule cards a page passes at once; with the answers shown it
  // waits, so the last word put right can be read.
  TwoPages();
  course.review = tutor::ReviewStyle::kWithRules;
  course.showAnswers = true;
  Type("x");  // the rule prompt of "vino"
  Esc();      // leaves the card
  EXPECT_FALSE(Review());
  EXPECT_EQ(Row(6), "     vino");
  EXPECT_EQ(Row(25), "Presione cualquier tecla para pasar a la siguiente página");
}

TEST_F(ReviewTest, TheLastExerciseOffersNoPractice) {
  TwoPages(11);
  course.review = tutor::ReviewStyle::kWithRules;
  Type("x");  // the rule prompt
  EXPECT_FALSE(Review());
  EXPECT_EQ(Row(25), "Presione cualquier tecla para continuar");
}

TEST_F(ReviewTest, DecisionByGrade) {
  if (!graphics) GTEST_SKIP() << "no bundled course folder";
  struct Case {
    int grade;
    std::vector<std::string> keys;  // as the screens ask for them
    AttemptOutcome outcome;
  };
  const std::string right("\0M", 2);
  const Case cases[] = {
      // Sin Reglas, picture, page keys, then "Siguiente" or "Permanecer".
      {90, {"\r", "p", "x", "y", "\r", "s"}, AttemptOutcome::kFinished},
      {90, {"\r", "p", "x", "y", right, "\r"}, AttemptOutcome::kRepeat},
      {90, {"\r", "p", "x", "y", "\x1b"}, AttemptOutcome::kRepeat},
      // Con Reglas: the rule prompt and the card instead of page keys.
      {90, {right, "\r", "p", "x", "\x1b", "\r", "s"}, AttemptOutcome::kFinished},
      // 85: the advice picture, the rule cards, and the exercise again.
      {85, {"p", "x", "\x1b"}, AttemptOutcome::kRepeat},
  };
  for (const Case& c : cases) {
    TwoPages();
    course.grade = static_cast<std::uint8_t>(c.grade);
    course.review = tutor::ReviewStyle::kWithRules;
    for (const std::string& k : c.keys) machine.Keys(k, kAtBlock);
    AttemptOutcome outcome{};
    ASSERT_TRUE(RunUntilKeysEnd([&] { outcome = course.ReviewAndDecide(); })) << c.grade;
    EXPECT_EQ(outcome, c.outcome) << c.grade << " " << c.keys.size();
    EXPECT_EQ(machine.PendingEvents(), 0u);
  }
}

TEST_F(ReviewTest, PerfectGradeGoesStraightToTheStageEnd) {
  if (!graphics) GTEST_SKIP() << "no bundled course folder";
  TwoPages();
  course.errorCount = 0;
  course.grade = 100;
  Type("s");  // the stage-end picture
  AttemptOutcome outcome{};
  ASSERT_TRUE(RunUntilKeysEnd([&] { outcome = course.ReviewAndDecide(); }));
  EXPECT_EQ(outcome, AttemptOutcome::kFinished);
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_EQ(NewSounds(), "4 2");  // after the stage-end picture
}

}  // namespace
}  // namespace coursetest
