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

#include "pc/pc.h"

namespace tutor {

inline constexpr std::string_view kRecordFile = "Grades.csv";

struct GradeEntry {
  pc::Date date;
  pc::TimeOfDay time;
  int exercise = 0;
  int grade = 0;
  int errors = 0;
  int blanks = 0;
  long seconds = 0;
  std::vector<std::string> rules;  // one code per error
};

// The line of an entry, without its end of line.
std::string FormatGradeEntry(const GradeEntry& entry);

// False when `line` (without its end of line) is not a whole, well-formed
// grade line.
bool ParseGradeEntry(std::string_view line, GradeEntry& entry);

// A rule code as the record keeps it: digits and small letters only, "?"
// for anything else or nothing.
std::string RecordedRuleCode(std::string_view shown);

}  // namespace tutor
