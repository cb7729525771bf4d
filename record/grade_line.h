// The record of a named learner's grades: one line a grade in "Grades.csv"
// in the learner's folder, appended and flushed to disk as each attempt is
// graded. A line, with no header and no quoting:
//   2026-12-20T14:52:07,1,98,1,80,312,19e
// the date and time of the grade, the exercise (1 to 12), the grade (0 to
// 100), the errors, the blanks of the exercise, the seconds the attempt took,
// and the rule code of each wrong blank in order, separated by spaces (as
// many codes as errors; "?" for a blank whose code names no rule).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "record/date.h"

namespace record {

inline constexpr std::string_view kRecordFile = "Grades.csv";

struct GradeEntry {
  Date date;
  Time time;
  int exercise = 0;
  int grade = 0;
  int errors = 0;
  int blanks = 0;
  long seconds = 0;
  std::vector<std::string> rules;  // one code per error
};

// The line of an entry, without its end of line.
[[nodiscard]] std::string FormatGradeEntry(const GradeEntry& entry);

// False when `line` (without its end of line) is not a whole, well-formed
// grade line.
[[nodiscard]] bool ParseGradeEntry(std::string_view line, GradeEntry& entry);

// A rule code as the record keeps it: digits and small letters only, "?"
// for anything else or nothing.
[[nodiscard]] std::string RecordedRuleCode(std::string_view shown);

// The fields of a line separated by commas (no quoting).
[[nodiscard]] std::vector<std::string_view> SplitFields(std::string_view line);

// A whole number of the text, within low..high.
[[nodiscard]] bool ReadNumber(std::string_view text, long low, long high, long& out);
[[nodiscard]] bool ReadNumber(std::string_view text, int low, int high, int& out);

}  // namespace record
