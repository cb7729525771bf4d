// The class's figures summed from its grade and review lines, and their CSV
// and JSON.
#include "server/class_table.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "server/base64.h"

namespace server {

namespace {

// Lines may come in any order: the exercise follows the latest `when`, compared as text, and on a
// tie the line added last wins. An empty lastWork sorts before any date, so the first line sets
// both fields.
void AddLine(LearnerFigures& figures, const GradeLine& g) {
  record::AddGrade(figures.summary, g.entry);
  ++figures.attempts;
  figures.seconds += g.entry.seconds;
  if (g.when >= figures.lastWork) {
    figures.lastWork = g.when;
    figures.exerciseNow = g.entry.exercise;
  }
}

// The saved exercise (Paused.Dat) holds the exercise's index from 0.
int SavedExercise(const std::string& base64) {
  const std::string bytes = FromBase64(base64);
  // Byte 0 gives exercise 1 and byte 11 gives 12. The cast keeps bytes above 127 from turning
  // negative. Text that does not decode, or decodes to any other length, gives 0, which callers
  // take as nothing saved.
  return bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) + 1 : 0;
}

// Codes with their counts, most first: "19e(2) 3(1)".
std::string CountsText(const std::vector<std::pair<std::string, int>>& counts) {
  std::string text;
  for (const auto& [code, count] : counts) {
    if (!text.empty()) text += " ";
    text += code + "(" + std::to_string(count) + ")";
  }
  return text;
}

// A learner's review lines read as the tutor reads its own log; a line the
// record library does not read is passed over as the tutor passes it.
void AddReviews(LearnerFigures& figures, const std::string& log, const record::Date& today) {
  record::FileWarnings ignored("");
  figures.schedule = record::ReadSchedule(log, ignored);
  figures.rules = record::ReportRules(figures.schedule, today);
}

}  // namespace

// tm_year counts from 1900 and tm_mon from 0, so 126 and 0 become January 2026. localtime_r fills
// the caller's own struct, so threads asking for the day do not share a result.
record::Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return record::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The map sorts by code, and nlohmann::json turns it into an object keyed by code, which is how
// ClassJson writes the missed rules.
std::map<std::string, int> CountsByCode(const record::RuleCounts& counts) {
  return std::map<std::string, int>(counts.begin(), counts.end());
}

// Reads grades, saves and reviews once for the whole class and hands each row to its learner
// through `at`. Grades come before saves, because a saved exercise replaces the one taken from the
// last grade.
ClassFigures FiguresOfClass(Storage& storage, const SchoolClass& schoolClass, const record::Date& today) {
  ClassFigures figures;
  figures.schoolClass = schoolClass;
  // Learner id to position in figures.learners. Positions stay right while the vector grows, where
  // pointers to its elements would not.
  std::map<std::int64_t, std::size_t> at;
  for (const Learner& learner : storage.Roster(schoolClass.id)) {
    at[learner.id] = figures.learners.size();
    figures.learners.emplace_back();
    figures.learners.back().learner = learner;
  }
  for (const GradeRow& row : storage.ClassGrades(schoolClass.id)) {
    GradeLine g;
    const auto found = at.find(row.learnerId);
    // A row whose learner is not in the roster just read, or a line that does not parse, is passed
    // over and counts nowhere.
    if (found == at.end() || !ParseGradeLine(row.line, g)) continue;
    AddLine(figures.learners[found->second], g);
    // The count starts at 12 and only grows: a grade for exercise 14 makes it 14, one for exercise
    // 3 leaves it alone.
    figures.exerciseCount = std::max(figures.exerciseCount, g.entry.exercise);
  }
  for (const GradeRow& row : storage.ClassSaves(schoolClass.id)) {
    const auto found = at.find(row.learnerId);
    if (found == at.end()) continue;
    if (const int saved = SavedExercise(row.line)) figures.learners[found->second].exerciseNow = saved;
  }
  // One log per learner, in step with figures.learners. A learner without reviews keeps an empty
  // log and still goes through AddReviews, so the rules' figures are set for everyone.
  std::vector<std::string> logs(figures.learners.size());
  for (const GradeRow& row : storage.ClassReviews(schoolClass.id)) {
    const auto found = at.find(row.learnerId);
    if (found != at.end()) logs[found->second] += row.line + "\n";
  }
  for (std::size_t i = 0; i < logs.size(); ++i) AddReviews(figures.learners[i], logs[i], today);
  return figures;
}

LearnerFigures FiguresOfLearner(Storage& storage, const Learner& learner, const record::Date& today) {
  LearnerFigures figures;
  figures.learner = learner;
  const LearnerFiles files = storage.Files(learner.id);
  for (const std::string& line : files.grades) {
    GradeLine g;
    if (!ParseGradeLine(line, g)) continue;
    AddLine(figures, g);
    // Moved only after AddLine has read it, since the move may leave `g` empty.
    figures.attemptsInOrder.push_back(std::move(g));
  }
  if (files.paused) {
    if (const int saved = SavedExercise(*files.paused)) figures.exerciseNow = saved;
  }
  std::string log;
  for (const std::string& line : files.reviews) log += line + "\n";
  AddReviews(figures, log, today);
  return figures;
}

std::string ClassCsv(const ClassFigures& figures) {
  std::string out =
      std::string(record::kCsvBom) +
      "learner,current_exercise,exercise,attempts,last_grade,best_grade,seconds,last_work,missed_rules,"
      "rules_reviewed,rules_known,rules_due,most_forgotten\r\n";
  for (const LearnerFigures& l : figures.learners) {
    const std::string head =
        record::CsvField(l.learner.name) + "," + (l.exerciseNow ? std::to_string(l.exerciseNow) : "");
    // The rules' figures of the learner, on each of the learner's rows; none
    // for a learner who has reviewed no rule.
    const record::RuleReport& r = l.rules;
    // Three commas make four empty fields, so the row keeps its thirteen columns.
    const std::string rules = r.rules == 0 ? std::string(",,,")
                                           : std::to_string(r.rules) + "," + std::to_string(r.known) + "," +
                                                 std::to_string(r.due) + "," +
                                                 record::CsvField(CountsText(r.mostForgotten));
    if (l.summary.exercises.empty()) {
      // A learner with no grades still gets a row: zero attempts and seconds, the other exercise
      // fields empty. The current exercise in `head` may be filled all the same, from a saved
      // exercise.
      out += head + ",,0,,,0,,," + rules + "\r\n";
      continue;
    }
    // Grades, attempts, seconds and missed rules belong to the exercise; the last work and the
    // rules' figures are the learner's and repeat on each row, so they must not be summed over
    // rows.
    for (const auto& [number, e] : l.summary.exercises) {
      out += head + "," + std::to_string(number) + "," + std::to_string(e.attempts) + "," +
             std::to_string(e.last) + "," + std::to_string(e.best) + "," + std::to_string(e.seconds) + "," +
             l.lastWork + "," + record::CsvField(CountsText(record::MostMissed(e.missed))) + "," + rules +
             "\r\n";
    }
  }
  return out;
}

std::string ClassJson(const ClassFigures& figures) {
  nlohmann::json learners = nlohmann::json::array();
  for (const LearnerFigures& l : figures.learners) {
    nlohmann::json exercises = nlohmann::json::array();
    for (const auto& [number, e] : l.summary.exercises) {
      exercises.push_back({{"exercise", number},
                           {"attempts", e.attempts},
                           {"last", e.last},
                           {"best", e.best},
                           {"seconds", e.seconds},
                           {"missed", CountsByCode(e.missed)}});
    }
    // An array keeps the report's order, which an object sorted by key would lose. Made as an
    // array from the start, it is written [] when empty, not null.
    nlohmann::json forgotten = nlohmann::json::array();
    for (const auto& [code, lapses] : l.rules.mostForgotten)
      forgotten.push_back({{"rule", code}, {"lapses", lapses}});
    // An exercise of 0 and an empty date become null. Unlike the CSV, the rules' numbers are
    // written even when no rule was reviewed.
    learners.push_back(
        {{"learner", l.learner.name},
         {"current_exercise", l.exerciseNow ? nlohmann::json(l.exerciseNow) : nlohmann::json()},
         {"attempts", l.attempts},
         {"seconds", l.seconds},
         {"last_work", l.lastWork.empty() ? nlohmann::json() : nlohmann::json(l.lastWork)},
         {"exercises", exercises},
         {"rules",
          {{"reviewed", l.rules.rules},
           {"known", l.rules.known},
           {"due", l.rules.due},
           {"most_forgotten", forgotten}}}});
  }
  const nlohmann::json table = {
      {"class", figures.schoolClass.name}, {"course", figures.schoolClass.course}, {"learners", learners}};
  // Bytes that are not valid UTF-8 become U+FFFD; by default dump would throw and the whole table
  // would be lost over one name.
  return table.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace server
