// The record of grades: the line a grade gives, the lines that are refused,
// and the append of a graded attempt by the course.
#include "tutor/course/record.h"

#include <gtest/gtest.h>

#include <sstream>

#include "course_fixture.h"
#include "tutor/course/report.h"

namespace coursetest {
namespace {

using tutor::ErrorEntry;
using tutor::GradeEntry;

TEST(GradeLine, WrittenAndReadBack) {
  GradeEntry entry;
  entry.date = {2026, 3, 9};
  entry.time = {7, 5, 2, 0};
  entry.exercise = 12;
  entry.grade = 66;
  entry.errors = 2;
  entry.blanks = 6;
  entry.seconds = 75;
  entry.rules = {"105b", "?"};
  const std::string line = tutor::FormatGradeEntry(entry);
  EXPECT_EQ(line, "2026-03-09T07:05:02,12,66,2,6,75,105b ?");
  GradeEntry back;
  ASSERT_TRUE(tutor::ParseGradeEntry(line, back));
  EXPECT_EQ(tutor::FormatGradeEntry(back), line);
  EXPECT_EQ(back.date.month, 3);
  EXPECT_EQ(back.time.minute, 5);
  EXPECT_EQ(back.rules, entry.rules);
  EXPECT_EQ(tutor::RecordedRuleCode("1,2"), "?");
  EXPECT_EQ(tutor::RecordedRuleCode(""), "?");
}

TEST(GradeLine, BrokenLinesAreRefused) {
  for (const char* line : {
           "",
           "2026-03-09T07:05:02,1,100,0,6,75",     // a field short
           "2026-03-09T07:05:02,1,100,0,6,75,,",   // a field more
           "2026-03-09 07:05:02,1,100,0,6,75,",    // no T
           "2026-13-09T07:05:02,1,100,0,6,75,",    // month 13
           "2026-03-09T07:05:02,13,100,0,6,75,",   // exercise 13
           "2026-03-09T07:05:02,1,101,0,6,75,",    // grade 101
           "2026-03-09T07:05:02,1,50,2,6,75,12",   // fewer codes than errors
           "2026-03-09T07:05:02,1,50,1,6,75,12 ",  // a space at the end
           "2026-03-09T07:05:02,1,50,1,6,-5,12",   // negative seconds
           "2026-03-09T07:05:02,1,50,1,6,75,1A",   // a capital in a code
           "2026-03-09T07:05:02,1,50,1,6,7",       // cut short
       }) {
    GradeEntry entry;
    EXPECT_FALSE(tutor::ParseGradeEntry(line, entry)) << line;
  }
}

TEST(GradeLine, TheSumOfARecordSkipsBrokenLinesAndSaysSo) {
  std::string warnings;
  const tutor::LearnerSummary sum = tutor::SumUpRecord("Ana",
                                                       "2026-03-09T07:05:02,1,50,1,6,75,12\n"
                                                       "garbage\n"
                                                       "2026-03-09T08:05:02,1,40,2,6,25,12 7\n"
                                                       "2026-03-09T09:05:02,2,10",
                                                       warnings);
  EXPECT_EQ(warnings,
            "tutor: Ana/Grades.csv line 2: not a grade line, skipped\n"
            "tutor: Ana/Grades.csv line 4: cut short, skipped\n");
  ASSERT_EQ(sum.exercises.size(), 1u);
  const tutor::ExerciseSummary& first = sum.exercises.at(1);
  EXPECT_EQ(first.attempts, 2);
  EXPECT_EQ(first.last, 40);
  EXPECT_EQ(first.best, 50);
  EXPECT_EQ(first.seconds, 100);
  EXPECT_EQ(sum.missed.at("12"), 2);
  EXPECT_EQ(sum.missed.at("7"), 1);
}

class RecordTest : public CourseTest {};

TEST_F(RecordTest, AGradeAppendsOneLineWithTheCodesOfTheWrongBlanks) {
  ShowPage(4, Exercise{"r|rr", "rrr", Cp(" 3 ■5b 7a")}, {"_ _ _"});
  course.errorList = {ErrorEntry{false, 8, 6, 2}, ErrorEntry{false, 10, 6, 3}, ErrorEntry::Mark()};
  course.errorPos = course.errorList.size();
  course.errorCount = 2;
  course.grade = 33;
  folder.Write("Grades.csv", "2026-03-09T07:05:02,1,50,1,6,75,12\n2026-03-09T07");
  course.attemptStartMs = pc::Millis();
  pc::Delay(61'000);
  course.RecordGrade();
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    std::stringstream in(folder.Read("Grades.csv"));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }();
  ASSERT_EQ(lines.size(), 3u) << folder.Read("Grades.csv");
  EXPECT_EQ(lines[1], "2026-03-09T07") << "the broken line is ended, not joined";
  GradeEntry entry;
  ASSERT_TRUE(tutor::ParseGradeEntry(lines[2], entry)) << lines[2];
  EXPECT_EQ(entry.exercise, 5);
  EXPECT_EQ(entry.grade, 33);
  EXPECT_EQ(entry.errors, 2);
  EXPECT_EQ(entry.blanks, 3);
  EXPECT_EQ(entry.seconds, 61);
  EXPECT_EQ(entry.rules, (std::vector<std::string>{"105b", "7a"}));
  EXPECT_EQ(entry.time.hour, 12) << "the machine's time of day";
}

TEST_F(RecordTest, ARecordThatCannotBeWrittenIsSaidAndTheTutorGoesOn) {
  ShowPage(0, Exercise{"b|v", "b", " 1 "}, {"_"});
  std::filesystem::create_directory(folder.Path() + "/Grades.csv");
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.RecordGrade(); })) << "the problem waits for its Ok";
  EXPECT_NE(machine.TextRow(13).find("Problema : no se pudo anotar la calificación en Grades.csv"),
            std::string::npos)
      << machine.TextRow(13);
  ShowPage(0, Exercise{"b|v", "b", " 1 "}, {"_"});
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.RecordGrade(); }));
  EXPECT_EQ(Row(6), "     _") << "the page is back";
}

}  // namespace
}  // namespace coursetest
