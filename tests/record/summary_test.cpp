// Summing up records and the report's tables: broken lines counted and a
// few of them said, any size of file in bounded pieces, the best of several
// attempts, times of a hundred hours and more, and CSV fields a spreadsheet
// reads as they are.
#include "record/summary.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Four lines go in: two grades for exercise 1, one unreadable line, and a grade for exercise 2
// with no line end. Only the first two count, and each of the others earns a warning of its own.
TEST(Summary, TheSumOfARecordSkipsBrokenLinesAndSaysSo) {
  std::string warnings;
  const record::LearnerSummary sum = record::SumUpRecord("Ana",
                                                         "2026-03-09T07:05:02,1,50,1,6,75,12\n"
                                                         "garbage\n"
                                                         "2026-03-09T08:05:02,1,40,2,6,25,12 7\n"
                                                         "2026-03-09T09:05:02,2,10",
                                                         warnings);
  EXPECT_EQ(warnings,
            "tutor: Ana/Grades.csv line 2: not a grade line, skipped\n"
            "tutor: Ana/Grades.csv line 4: cut short, skipped\n");
  // One exercise, not two: the unfinished line for exercise 2 must leave no entry behind.
  ASSERT_EQ(sum.exercises.size(), 1u);
  const record::ExerciseSummary& first = sum.exercises.at(1);
  EXPECT_EQ(first.attempts, 2);
  EXPECT_EQ(first.last, 40);
  EXPECT_EQ(first.best, 50);
  // The sixth field is added up over the attempts: 75 + 25 = 100.
  EXPECT_EQ(first.seconds, 100);
  // The last field lists rule codes separated by blanks. "12" stands in both counted lines and "7"
  // only in the second.
  EXPECT_EQ(sum.missed.Of("12"), 2);
  EXPECT_EQ(sum.missed.Of("7"), 1);
}

// The highest grade is placed first, in the middle and at the end, so a best that merely follows
// the first or the latest attempt fails in one of the cases. A lone grade of 0 must still count as
// an attempt.
TEST(Summary, TheBestGradeIsTheHighestOfAllAttemptsAndTheLastTheLatest) {
  struct Case {
    std::vector<int> grades;
    int best, last;
  } cases[] = {
      {{90, 40, 50}, 90, 50}, {{40, 90, 50}, 90, 50}, {{40, 50, 90}, 90, 90}, {{0}, 0, 0}, {{0, 0, 5}, 5, 5}};
  for (const Case& c : cases) {
    std::string record, warnings;
    // All the lines carry the same time, so the last grade follows from the order of the lines.
    // The closing comma leaves the list of rules empty, which is still a whole line and brings no
    // warning.
    for (const int grade : c.grades)
      record += "2026-03-09T07:05:02,3," + std::to_string(grade) + ",0,6,10,\n";
    const record::LearnerSummary sum = record::SumUpRecord("Ana", record, warnings);
    ASSERT_EQ(warnings, "");
    EXPECT_EQ(sum.exercises.at(3).best, c.best) << record;
    EXPECT_EQ(sum.exercises.at(3).last, c.last) << record;
    EXPECT_EQ(sum.exercises.at(3).attempts, static_cast<int>(c.grades.size()));
  }
}

TEST(Summary, AMillionBrokenLinesAreCountedAndAFewSaid) {
  record::FileWarnings warnings("tutor: Ana/Grades.csv");
  long grades = 0;
  record::GradeReader reader(warnings, [&](const record::GradeEntry&, std::string_view) { ++grades; });
  // Each line feed ends an empty line, so this is a million broken lines in a single piece.
  const std::string empty(1'000'000, '\n');
  reader.Feed(empty);
  // The good line comes after all the broken ones, which shows that the reader goes on reading
  // once it has stopped reporting lines one by one.
  reader.Feed("2026-03-09T07:05:02,1,50,1,6,75,12\n");
  reader.Finish();
  EXPECT_EQ(grades, 1);
  EXPECT_EQ(warnings.Count(), 1'000'000);
  // Five lines are named and the rest are folded into one count: 1,000,000 - 5 = 999,995.
  EXPECT_EQ(warnings.Text(),
            "tutor: Ana/Grades.csv line 1: not a grade line, skipped\n"
            "tutor: Ana/Grades.csv line 2: not a grade line, skipped\n"
            "tutor: Ana/Grades.csv line 3: not a grade line, skipped\n"
            "tutor: Ana/Grades.csv line 4: not a grade line, skipped\n"
            "tutor: Ana/Grades.csv line 5: not a grade line, skipped\n"
            "tutor: Ana/Grades.csv: 999995 more lines skipped\n");
}

// The same file is fed in pieces of many sizes and must always give the same 203 lines: 200
// grades, the long one, one more grade and the unended one.
TEST(Summary, LinesAreTheSameInPiecesOfAnySizeAndAnEndlessLineIsNotKept) {
  std::string file;
  for (int i = 0; i < 200; ++i) file += "2026-03-09T07:05:02,1," + std::to_string(i % 101) + ",0,6,75,\n";
  file += std::string(100'000, 'x') + "\n";  // one line of 100 kB
  file += "2026-03-09T07:05:02,2,77,0,6,75,\n";
  file += "2026-03-09T07:05:02,2,7";  // cut short
  // A fixed seed gives the same pieces on every run, so a failing round can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> lines;
    std::size_t longest = 0;
    record::LineSplitter splitter([&](const record::LineSplitter::Line& line) {
      // Long and unended lines are turned into marks of their own, so that the checks below can
      // tell them from ordinary text.
      lines.push_back(line.tooLong ? "<long>" : std::string(line.text) + (line.ended ? "" : "<cut>"));
      longest = std::max(longest, line.text.size());
    });
    for (std::size_t at = 0; at < file.size();) {
      // Round 0 feeds the whole file at once. Round 1 feeds 1 to 97 bytes at a time and round 19
      // up to 1843, so pieces end at all sorts of places within a line. A last piece reaching past
      // the end is shortened by substr.
      const std::size_t n = round == 0 ? file.size() : 1 + rng() % (round * 97);
      splitter.Feed(std::string_view(file).substr(at, n));
      at += n;
    }
    // Nothing in the file ends the last line, so it is only handed over here, marked as cut.
    splitter.Finish();
    ASSERT_EQ(lines.size(), 203u) << "round " << round;
    EXPECT_EQ(lines[200], "<long>");
    EXPECT_EQ(lines[201], "2026-03-09T07:05:02,2,77,0,6,75,");
    EXPECT_EQ(lines[202], "2026-03-09T07:05:02,2,7<cut>");
    // The text handed over stays within the limit even for the line of 100 kB.
    EXPECT_LE(longest, record::LineSplitter::kMaxLine);
  }
}

// Times are cut down, not rounded: 3599 s is 59 min. From 100 hours on the minutes are left out,
// which keeps the column narrow.
TEST(Summary, TheTimeColumnNeverRunsIntoTheNext) {
  struct Case {
    long seconds;
    std::string shown;
  } cases[] = {{0, "0 s"},
               {59, "59 s"},
               {60, "1 min"},
               {3599, "59 min"},
               {3600, "1 h 00 min"},
               {99 * 3600 + 59 * 60, "99 h 59 min"},
               {100 * 3600, "100 h"},
               {123456 * 3600L, "123456 h"}};
  for (const Case& c : cases) EXPECT_EQ(record::Duration(c.seconds), c.shown) << c.seconds;
  for (const long hours : {99L, 100L, 1000L, 9'999'999L}) {
    record::LearnerSummary learner;
    learner.name = "Ana";
    record::GradeEntry entry;
    entry.exercise = 4;
    entry.grade = 100;
    // One grade of 100, then only grades of 90, so that the best and the last differ and can be
    // told apart in the row.
    record::AddGrade(learner, entry);
    entry.grade = 90;
    // The time is added in parts of at most 100,000,000 s. For 9,999,999 hours that is
    // 35,999,996,400 s in 360 entries. The step subtracts the part just set in the body.
    for (long left = hours * 3600; left > 0; left -= entry.seconds) {
      entry.seconds = std::min(left, 100'000'000L);
      record::AddGrade(learner, entry);
    }
    const std::string text = record::LearnerText(learner, {});
    const std::size_t row = text.find("\n          4");
    ASSERT_NE(row, std::string::npos) << text;
    const std::string line = text.substr(row + 1, text.find('\n', row + 1) - row - 1);
    // Attempts, last and best, then the time: each stands apart.
    std::vector<std::string> words;
    // Splits the row at runs of blanks. When the last word reaches the end of the row, `at`
    // becomes npos, the next search finds nothing and the loop ends.
    for (std::size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string::npos;) {
      const std::size_t end = line.find(' ', at);
      words.push_back(line.substr(at, end - at));
      at = end;
    }
    ASSERT_GE(words.size(), 6u) << line;
    EXPECT_EQ(words[2], "90") << line;
    EXPECT_EQ(words[3], "100") << line;
    // Had the time run into the best grade, 100 and 99 would read as the single word "10099" and
    // this would fail.
    EXPECT_EQ(words[4], std::to_string(hours)) << line;
    EXPECT_EQ(words[5], "h") << line;
  }
}

// A separator, a quote or a line end puts the field in quotes, with inner quotes doubled. A
// leading =, +, - or @ gets an apostrophe, since a spreadsheet would otherwise take the field for
// a formula. The two are independent: "+1" gets the apostrophe alone, the HYPERLINK case gets
// both.
TEST(Summary, CsvFieldsAreQuotedAndFormulasNeutralised) {
  struct Case {
    std::string text, field;
  } cases[] = {
      {"Ana", "Ana"},
      {"Ana; Bob", "\"Ana; Bob\""},
      {"12 (1): Se escriben con b; 7 (2)", "\"12 (1): Se escriben con b; 7 (2)\""},
      {"a,b", "\"a,b\""},
      {"dice \"hola\"", "\"dice \"\"hola\"\"\""},
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+1", "'+1"},
      {"-Ana", "'-Ana"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"línea\nnueva", "\"línea\nnueva\""},
  };
  for (const Case& c : cases) EXPECT_EQ(record::CsvField(c.text), c.field) << c.text;

  // A title holding ";" stays in its one field of the learner's row.
  record::LearnerSummary learner;
  learner.name = "Ana";
  record::GradeEntry entry;
  ASSERT_TRUE(record::ParseGradeEntry("2026-03-09T07:05:02,1,50,1,6,75,12", entry));
  record::AddGrade(learner, entry);
  // The missed rule is written as its code, its count in brackets and the title found under that
  // code.
  EXPECT_EQ(record::LearnerCsv(learner, {{"12", "Se escriben con b; no con v"}}),
            "Ana,1,1,1,50,50,75,\"12 (1): Se escriben con b; no con v\"\n");
}

}  // namespace
