// The report of the named learners' records (tutor --report): for each
// learner the exercises done, the last and best grade of each, the time
// spent and the rules most often missed with their titles from the rule
// cards; as text that fits 80 columns, or as one CSV for the whole class.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tutor/course/record.h"

namespace tutor {

struct ExerciseSummary {
  int attempts = 0;
  int last = 0;
  int best = 0;
  long seconds = 0;
  std::map<std::string, int> missed;  // rule code: how many wrong blanks
};

struct LearnerSummary {
  std::string name;
  std::map<int, ExerciseSummary> exercises;  // by exercise number
  std::map<std::string, int> missed;
};

// The whole lines of a record, summed up; each broken line (cut short by a
// crash, or not a grade line) is skipped and said in `warnings`, one line each.
LearnerSummary SumUpRecord(std::string_view name, std::string_view record, std::string& warnings);

// The rule's title for the report: the start of its statement in REGLAS.DAT
// (code page 437, marks and forced breaks taken out), by rule code; a code
// that names no card has none.
using RuleTitles = std::map<std::string, std::string>;

std::string ReportText(const std::vector<LearnerSummary>& learners, const RuleTitles& titles);
std::string ReportCsv(const std::vector<LearnerSummary>& learners, const RuleTitles& titles);

// Reads the records (every learner's, or the --learner's), prints the report
// in the --format asked for, and gives the exit status.
int PrintReport();

}  // namespace tutor
