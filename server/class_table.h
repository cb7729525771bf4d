// The figures of a class: for every learner of the roster (those who have not
// started too) the exercise they are at, last and best grade and attempts of
// each exercise, time spent, date of the last work, the rules missed, and
// the schedule of the rules they reviewed (known, due, most forgotten, as
// the tutor's report has them); and the class's CSV and JSON tables made
// from them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "record/date.h"
#include "record/review_log.h"
#include "record/summary.h"
#include "server/record_bridge.h"
#include "server/storage.h"

namespace server {

struct LearnerFigures {
  Learner learner;
  int exerciseNow = 0;  // 0: not started
  int attempts = 0;
  long seconds = 0;
  std::string lastWork;                    // date and time of the last grade, or empty
  record::LearnerSummary summary;          // by exercise: attempts, last, best, time, rules missed
  std::vector<GradeLine> attemptsInOrder;  // filled only for one learner's page
  record::RuleSchedule schedule;           // from the review lines
  record::RuleReport rules;                // known, due and most forgotten on the day asked for
};

struct ClassFigures {
  SchoolClass schoolClass;
  int exerciseCount = 12;  // columns of the table: at least the course's twelve
  std::vector<LearnerFigures> learners;
};

// The server's day, by its local clock: the day whose rules are due.
[[nodiscard]] record::Date Today();

// The rules' figures are those of `today`.
[[nodiscard]] ClassFigures FiguresOfClass(Storage& storage, const SchoolClass& schoolClass,
                                          const record::Date& today);
[[nodiscard]] LearnerFigures FiguresOfLearner(Storage& storage, const Learner& learner,
                                              const record::Date& today);

// A learner's counts of missed rules by code, as the pages and exports read them.
[[nodiscard]] std::map<std::string, int> CountsByCode(const record::RuleCounts& counts);

// UTF-8 with a byte order mark, a row per learner and exercise (one for a
// learner who has not started).
[[nodiscard]] std::string ClassCsv(const ClassFigures& figures);
[[nodiscard]] std::string ClassJson(const ClassFigures& figures);

}  // namespace server
