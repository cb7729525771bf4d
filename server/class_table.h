// The figures of a class: for every learner of the roster (those who have not
// started too) the exercise they are at, last and best grade and attempts of
// each exercise, time spent, date of the last work and the rules missed; and
// the class's CSV and JSON tables made from them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "server/record_bridge.h"
#include "server/storage.h"

namespace server {

struct ExerciseFigures {
  int attempts = 0;
  int last = 0;
  int best = 0;
  long seconds = 0;
  std::map<std::string, int> missed;
};

struct LearnerFigures {
  Learner learner;
  int exerciseNow = 0;  // 0: not started
  int attempts = 0;
  long seconds = 0;
  std::string lastWork;  // date and time of the last grade, or empty
  std::map<int, ExerciseFigures> exercises;
  std::map<std::string, int> missed;
  std::vector<GradeLine> attemptsInOrder;  // filled only when asked
};

struct ClassFigures {
  SchoolClass schoolClass;
  int exerciseCount = 12;  // columns of the table: at least the course's twelve
  std::vector<LearnerFigures> learners;
};

[[nodiscard]] ClassFigures FiguresOfClass(Storage& storage, const SchoolClass& schoolClass);
[[nodiscard]] LearnerFigures FiguresOfLearner(Storage& storage, const Learner& learner);

// The rules missed most first; equal counts in the order of their codes.
[[nodiscard]] std::vector<std::pair<std::string, int>> MostMissed(const std::map<std::string, int>& missed);

// A cell of the CSV: quoted where it holds a separator, a quote or a line
// end; one that a spreadsheet would take for a formula starts with "'".
[[nodiscard]] std::string CsvCell(const std::string& text);
// UTF-8 with a byte order mark, a row per learner and exercise (one for a
// learner who has not started).
[[nodiscard]] std::string ClassCsv(const ClassFigures& figures);
[[nodiscard]] std::string ClassJson(const ClassFigures& figures);

}  // namespace server
