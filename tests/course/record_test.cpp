// The append of a graded attempt to the record by the course.
#include "tutor/course/record.h"

#include <gtest/gtest.h>

#include <sstream>

#include "course_fixture.h"
#include "no_room.h"

namespace coursetest {
namespace {

using record::GradeEntry;
using tutor::ErrorEntry;

class RecordTest : public CourseTest {};

// Rule codes take three characters a blank, so blank 2 owns "■5b" and blank 3 " 7a"; the record
// spells them "105b" and "7a". Index 4 is written as exercise 5.
TEST_F(RecordTest, AGradeAppendsOneLineWithTheCodesOfTheWrongBlanks) {
  ShowPage(4, Exercise{"r|rr", "rrr", Cp(" 3 ■5b 7a")}, {"_ _ _"});
  course.errors =
      tutor::ErrorLog({ErrorEntry{false, 8, 6, 2}, ErrorEntry{false, 10, 6, 3}, ErrorEntry::Mark()});
  // Matches the two error entries; the closing Mark is not counted as an error.
  course.errorCount = 2;
  course.grade = 33;
  // The last line has no newline, so the append must end it first, or the new entry would run on
  // from "T07".
  folder.Write("Grades.csv", "2026-03-09T07:05:02,1,50,1,6,75,12\n2026-03-09T07");
  // The start is stamped before the delay, so the 61,000 ms between become the 61 seconds checked
  // below.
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
  ASSERT_TRUE(record::ParseGradeEntry(lines[2], entry)) << lines[2];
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
  // A folder with the record's name cannot be opened for writing, even by root, so the append
  // fails whoever runs the test.
  std::filesystem::create_directory(folder.Path() + "/Grades.csv");
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.RecordGrade(); })) << "the problem waits for its Ok";
  EXPECT_NE(machine.TextRow(13).find("Problema : no se pudo anotar la calificación en Grades.csv"),
            std::string::npos)
      << machine.TextRow(13);
  // The run above stopped inside the dialog, so the page is drawn anew, and the Enter queued
  // before the second call answers the dialog.
  ShowPage(0, Exercise{"b|v", "b", " 1 "}, {"_"});
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.RecordGrade(); }));
  EXPECT_EQ(Row(6), "     _") << "the page is back";
}

TEST_F(RecordTest, ALineWrittenShortOnANearlyFullDiskIsTakenBack) {
  // Room for a few bytes of the new line, not for all of it.
  const std::string before = "2026-03-09T07:05:02,1,50,1,6,75,12\n";
  folder.Write("Grades.csv", before);
  ShowPage(0, Exercise{"b|v", "b", " 1 "}, {"_"});
  bool returned = false;
  {
    // The old line is 35 bytes with its newline, so seven bytes of the new one fit. The guard
    // lives for this block alone; the checks run after it.
    NoRoomForFiles nearlyFull(true, before.size() + 7);
    returned = RunUntilKeysEnd([&] { course.RecordGrade(); });
  }
  EXPECT_FALSE(returned) << "the problem waits for its Ok";
  EXPECT_NE(machine.TextRow(13).find("Problema : no se pudo anotar la calificación en Grades.csv"),
            std::string::npos)
      << machine.TextRow(13);
  EXPECT_EQ(folder.Read("Grades.csv"), before) << "no piece of the line is left";
}

}  // namespace
}  // namespace coursetest
