// The class's figures summed from its grade lines, and their CSV and JSON.
#include "server/class_table.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/base64.h"

namespace server {

namespace {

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
  return bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) + 1 : 0;
}

std::string MissedText(const std::map<std::string, int>& missed) {
  std::string text;
  for (const auto& [code, count] : MostMissed(missed)) {
    if (!text.empty()) text += " ";
    text += code + "(" + std::to_string(count) + ")";
  }
  return text;
}

}  // namespace

std::map<std::string, int> CountsByCode(const record::RuleCounts& counts) {
  return std::map<std::string, int>(counts.begin(), counts.end());
}

std::vector<std::pair<std::string, int>> MostMissed(const std::map<std::string, int>& missed) {
  std::vector<std::pair<std::string, int>> order(missed.begin(), missed.end());
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return order;
}

ClassFigures FiguresOfClass(Storage& storage, const SchoolClass& schoolClass) {
  ClassFigures figures;
  figures.schoolClass = schoolClass;
  std::map<std::int64_t, std::size_t> at;
  for (const Learner& learner : storage.Roster(schoolClass.id)) {
    at[learner.id] = figures.learners.size();
    figures.learners.emplace_back();
    figures.learners.back().learner = learner;
  }
  for (const GradeRow& row : storage.ClassGrades(schoolClass.id)) {
    GradeLine g;
    const auto found = at.find(row.learnerId);
    if (found == at.end() || !ParseGradeLine(row.line, g)) continue;
    AddLine(figures.learners[found->second], g);
    figures.exerciseCount = std::max(figures.exerciseCount, g.entry.exercise);
  }
  for (const GradeRow& row : storage.ClassSaves(schoolClass.id)) {
    const auto found = at.find(row.learnerId);
    if (found == at.end()) continue;
    if (const int saved = SavedExercise(row.line)) figures.learners[found->second].exerciseNow = saved;
  }
  return figures;
}

LearnerFigures FiguresOfLearner(Storage& storage, const Learner& learner) {
  LearnerFigures figures;
  figures.learner = learner;
  const LearnerFiles files = storage.Files(learner.id);
  for (const std::string& line : files.grades) {
    GradeLine g;
    if (!ParseGradeLine(line, g)) continue;
    AddLine(figures, g);
    figures.attemptsInOrder.push_back(std::move(g));
  }
  if (files.paused) {
    if (const int saved = SavedExercise(*files.paused)) figures.exerciseNow = saved;
  }
  return figures;
}

std::string ClassCsv(const ClassFigures& figures) {
  std::string out =
      std::string(record::kCsvBom) +
      "learner,current_exercise,exercise,attempts,last_grade,best_grade,seconds,last_work,missed_rules\r\n";
  for (const LearnerFigures& l : figures.learners) {
    const std::string head =
        record::CsvField(l.learner.name) + "," + (l.exerciseNow ? std::to_string(l.exerciseNow) : "");
    if (l.summary.exercises.empty()) {
      out += head + ",,0,,,0,,\r\n";
      continue;
    }
    for (const auto& [number, e] : l.summary.exercises) {
      out += head + "," + std::to_string(number) + "," + std::to_string(e.attempts) + "," +
             std::to_string(e.last) + "," + std::to_string(e.best) + "," + std::to_string(e.seconds) + "," +
             l.lastWork + "," + record::CsvField(MissedText(CountsByCode(e.missed))) + "\r\n";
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
    learners.push_back(
        {{"learner", l.learner.name},
         {"current_exercise", l.exerciseNow ? nlohmann::json(l.exerciseNow) : nlohmann::json()},
         {"attempts", l.attempts},
         {"seconds", l.seconds},
         {"last_work", l.lastWork.empty() ? nlohmann::json() : nlohmann::json(l.lastWork)},
         {"exercises", exercises}});
  }
  const nlohmann::json table = {
      {"class", figures.schoolClass.name}, {"course", figures.schoolClass.course}, {"learners", learners}};
  return table.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace server
