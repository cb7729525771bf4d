// The grade line: written and read back, and the lines that are refused.
#include "record/grade_line.h"

#include <gtest/gtest.h>

namespace {

using record::GradeEntry;

TEST(GradeLine, WrittenAndReadBack) {
  GradeEntry entry;
  entry.date = {2026, 3, 9};
  entry.time = {7, 5, 2};
  entry.exercise = 12;
  entry.grade = 66;
  entry.errors = 2;
  entry.blanks = 6;
  entry.seconds = 75;
  entry.rules = {"105b", "?"};
  const std::string line = record::FormatGradeEntry(entry);
  EXPECT_EQ(line, "2026-03-09T07:05:02,12,66,2,6,75,105b ?");
  GradeEntry back;
  ASSERT_TRUE(record::ParseGradeEntry(line, back));
  EXPECT_EQ(record::FormatGradeEntry(back), line);
  EXPECT_EQ(back.date.month, 3);
  EXPECT_EQ(back.time.minute, 5);
  EXPECT_EQ(back.rules, entry.rules);
  EXPECT_EQ(record::RecordedRuleCode("1,2"), "?");
  EXPECT_EQ(record::RecordedRuleCode(""), "?");
}

TEST(GradeLine, BrokenLinesAreRefused) {
  for (const char* line : {
           "",
           "2026-03-09T07:05:02,1,100,0,6,75",     // a field short
           "2026-03-09T07:05:02,1,100,0,6,75,,",   // a field more
           "2026-03-09 07:05:02,1,100,0,6,75,",    // no T
           "2026-13-09T07:05:02,1,100,0,6,75,",    // month 13
           "2026-02-30T07:05:02,1,100,0,6,75,",    // no such day
           "2026-03-09T07:05:02,13,100,0,6,75,",   // exercise 13
           "2026-03-09T07:05:02,1,101,0,6,75,",    // grade 101
           "2026-03-09T07:05:02,1,50,2,6,75,12",   // fewer codes than errors
           "2026-03-09T07:05:02,1,50,1,6,75,12 ",  // a space at the end
           "2026-03-09T07:05:02,1,50,1,6,-5,12",   // negative seconds
           "2026-03-09T07:05:02,1,50,1,6,75,1A",   // a capital in a code
           "2026-03-09T07:05:02,1,50,1,6,7",       // cut short
       }) {
    GradeEntry entry;
    EXPECT_FALSE(record::ParseGradeEntry(line, entry)) << line;
  }
}

TEST(Dates, DayNumbersRoundTripAcrossMonthsYearsAndLeapDays) {
  struct Case {
    record::Date date;
    long day;
  } cases[] = {{{1970, 1, 1}, 0},       {{2000, 2, 29}, 11016}, {{2000, 3, 1}, 11017},
               {{2026, 12, 31}, 20818}, {{2027, 1, 1}, 20819},  {{1969, 12, 31}, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(record::DayNumber(c.date), c.day) << record::FormatDate(c.date);
    EXPECT_EQ(record::DateOfDay(c.day), c.date) << c.day;
  }
}

}  // namespace
