// Evaluation: the grade, its progress bar and result message, and the
// correction offer that finds a page's errors anew.
#include <gtest/gtest.h>

#include "course_fixture.h"

namespace coursetest {
namespace {

using tutor::ErrorEntry;

TEST(GradeTest, WholePercentOfCorrectBlanks) {
  struct Case {
    int total, errors, grade;
  };
  const Case cases[] = {{20, 3, 85},
                        {25, 1, 96},
                        {5, 1, 80},
                        {3, 1, 66},
                        {50, 7, 86},
                        {10, 0, 100},
                        {4, 4, 0},
                        {100, 1, 99},
                        {100, 99, 1},
                        // more errors than blanks, or no blanks at all, never wrap
                        {3, 5, 0},
                        {0, 0, 100},
                        {0, 2, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(tutor::ComputeGrade(c.total, c.errors), c.grade)
        << c.total << " blanks, " << c.errors << " errors";
  }
}

class EvaluationTest : public CourseTest {
 protected:
  // An exercise of `total` blanks over one page with `errors` wrong answers.
  void Graded(int total, int errors) {
    course.record.solution = std::string_view(std::string(static_cast<std::size_t>(total), 'b'));
    course.errors.Clear();
    for (int i = 1; i <= errors; ++i) course.errors.Add(6, 6, i);
    course.errors.MarkPage();
    BeginPages(1);
  }
  int MarkedBarCells() const {
    int n = 0;
    for (int c = 15; c <= 64; ++c) {
      EXPECT_EQ(machine.Char(c, 11), 0xB0) << c;
      if (machine.Attr(c, 11) == 0x74) ++n;
    }
    return n;
  }
};

TEST_F(EvaluationTest, ProgressBarAndFinalNumber) {
  struct Case {
    int total, errors;
    int cells;
    const char* shown;  // from (37, 8)
  };
  const Case cases[] = {{20, 0, 50, "  100%"}, {100, 1, 49, "   99%"}, {100, 99, 0, "    1%"}};
  for (const Case& c : cases) {
    Graded(c.total, c.errors);
    EXPECT_FALSE(RunUntilKeysEnd([&] { course.GradeExercise(); }));  // waits at the end
    EXPECT_EQ(MarkedBarCells(), c.cells) << c.total << "/" << c.errors;
    // Tune 6 with every step of the bar, and nothing else.
    std::string steps;
    for (int i = 0; i < c.cells; ++i) steps += i == 0 ? "6" : " 6";
    EXPECT_EQ(NewSounds(), steps);
    EXPECT_EQ(Cells(37, 8, 6), c.shown);
    EXPECT_EQ(Cells(14, 10, 2), "0%");
    EXPECT_EQ(Cells(62, 10, 4), "100%");
  }
  // The last two cases stop at the result message.
  EXPECT_NE(Row(13).find("Usted ha cometido 99 faltas de un total de 100."), std::string::npos);
  EXPECT_NE(Row(14).find("Su calificación es: 1"), std::string::npos);
}

TEST_F(EvaluationTest, PerfectGradeWaitsWithoutAMessage) {
  Graded(20, 0);
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.GradeExercise(); }));
  EXPECT_EQ(Cells(25, 10, 31), "Presione <Enter> para continuar");
  Enter();
  EXPECT_TRUE(RunUntilKeysEnd([&] { course.GradeExercise(); }));
  EXPECT_EQ(course.grade, 100);
  EXPECT_EQ(course.errorCount, 0);
  EXPECT_EQ(machine.machine().keys.size(), 1u);  // the key is left waiting
}

TEST_F(EvaluationTest, ResultMessageSetsErrorsOnly) {
  for (const bool esc : {false, true}) {
    Graded(20, 3);
    Type(esc ? "\x1b" : "\r");
    ASSERT_TRUE(RunUntilKeysEnd([&] { course.GradeExercise(); }));
    EXPECT_EQ(course.grade, 85);
    EXPECT_EQ(course.review == tutor::ReviewStyle::kErrorsOnly, esc);
  }
}

// A correction of page 2 keeps what page 1 left in the log, its mark even
// when that is all (page 1 without errors), and numbers page 2's blanks from
// its own first blank, so they are checked against their own solutions.
TEST_F(EvaluationTest, CorrectingPageTwoKeepsWhatPageOneLeft) {
  struct Case {
    const char* name;
    std::vector<ErrorEntry> pageOne;
  };
  const Case cases[] = {
      {"page 1 with an error", {ErrorEntry{false, 6, 6, 1}, ErrorEntry::Mark()}},
      {"page 1 without errors", {ErrorEntry::Mark()}},
  };
  for (const Case& c : cases) {
    ShowPage(0, Exercise{"b|v", "vbv", ""}, {"_ _"});
    course.errors = tutor::ErrorLog(c.pageOne);
    BeginPages(2);
    course.position.Advance(6, 6);  // blank 1, on page 1
    course.position.StartPage();
    Type("vv");  // blank 2 wrong, blank 3 right
    Enter();     // correct: " Sí "
    Type("b");   // blank 2 corrected
    Enter();     // blank 3 confirmed
    Right();     // correct again: " No "
    Enter();
    ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPage(); })) << c.name;
    EXPECT_EQ(Cells(6, 6, 3), "b v") << c.name;
    EXPECT_EQ(course.position.Blank(), 3) << c.name;
    ASSERT_EQ(course.errors.Size(), c.pageOne.size()) << c.name;
    for (std::size_t i = 0; i < c.pageOne.size(); ++i) EXPECT_EQ(course.errors[i], c.pageOne[i]) << c.name;
  }
}

TEST_F(EvaluationTest, CorrectingThePageFindsItsErrorsAnew) {
  ShowPage(0, Exercise{"b|v", "bv", ""}, {"_ _"});
  Type("bb");  // blank 2 wrong
  Enter();     // " Sí "
  Enter();     // blank 1 kept
  Type("b");   // blank 2 still wrong
  Esc();       // no more corrections
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPage(); }));
  ASSERT_EQ(course.errors.Size(), 1u);
  EXPECT_EQ(course.errors[0], (ErrorEntry{false, 8, 6, 2}));
  EXPECT_EQ(course.position.Blank(), 2);
}

}  // namespace
}  // namespace coursetest
