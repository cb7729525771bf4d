// The report of the learners' records: reading and summing up each record,
// the rule titles from REGLAS.DAT, and the text and CSV forms.
#include "tutor/course/report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "pc/pc.h"
#include "tutor/rules/rulecard.h"

namespace tutor {

namespace {

constexpr int kBarCells = 25;  // a grade of 100 fills them all
constexpr std::size_t kTopRules = 5;
constexpr std::size_t kWidth = 80;

// The REGLAS.DAT record of a recorded code ("12", "18c", "105b"), or 0.
int RecordNumberOf(std::string_view code) {
  std::size_t digits = 0;
  int number = 0;
  while (digits < code.size() && digits < 3 && code[digits] >= '0' && code[digits] <= '9') {
    number = number * 10 + (code[digits++] - '0');
  }
  int offset = 0;
  if (digits + 1 == code.size() && code[digits] >= 'a' && code[digits] <= 'e') {
    offset = code[digits] - 'a';
  } else if (digits != code.size()) {
    return 0;
  }
  return number >= 1 && number <= 255 ? RuleToRecord(number) + offset : 0;
}

// A statement as one plain line: no highlight marks, forced breaks and runs
// of blanks as one blank.
std::string PlainTitle(std::string_view statement) {
  std::string title;
  for (const char c : statement) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 0xFD) continue;
    const char put = (byte == 0xFA || c == ' ') ? ' ' : c;
    if (put == ' ' && (title.empty() || title.back() == ' ')) continue;
    title += put;
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

RuleTitles ReadRuleTitles(const std::vector<LearnerSummary>& learners) {
  RuleTitles titles;
  pc::RecordFile rules;
  if (rules.Open("REGLAS.DAT", kRuleRecordSize) != pc::kOk) return titles;
  std::array<std::uint8_t, kRuleRecordSize> bytes{};
  for (const LearnerSummary& learner : learners) {
    for (const auto& [code, count] : learner.missed) {
      const int number = RecordNumberOf(code);
      if (number < 1 || titles.count(code) != 0) continue;
      if (rules.Read(static_cast<std::size_t>(number - 1), bytes) == pc::kOk) {
        titles[code] = PlainTitle(ParseRuleRecord(bytes).statement.View());
      }
    }
  }
  rules.Close();
  return titles;
}

// The codes most often missed first; equal counts in the order of the codes.
std::vector<std::pair<std::string, int>> MostMissed(const std::map<std::string, int>& missed) {
  std::vector<std::pair<std::string, int>> order(missed.begin(), missed.end());
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return order;
}

std::string Duration(long seconds) {
  char text[32];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%ld s", seconds);
  } else if (seconds < 3600) {
    std::snprintf(text, sizeof text, "%ld min", seconds / 60);
  } else {
    std::snprintf(text, sizeof text, "%ld h %02ld min", seconds / 3600, seconds / 60 % 60);
  }
  return text;
}

// A grade as a bar of block characters, in eighths of a cell.
std::string Bar(int grade) {
  static constexpr std::array<const char*, 8> kEighths = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
  const int eighths = std::clamp(grade, 0, 100) * kBarCells * 8 / 100;
  std::string bar;
  for (int i = 0; i < eighths / 8; ++i) bar += "█";
  return bar + kEighths[static_cast<std::size_t>(eighths % 8)];
}

std::string Counted(int count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Padded(const std::string& text, int width) {
  char out[64];
  std::snprintf(out, sizeof out, "%*s", width, text.c_str());
  return out;
}

// A title cut to `width` characters (code page 437 bytes), then as UTF-8.
std::string CutTitle(const std::string& title, std::size_t width) {
  if (title.size() <= width) return pc::Utf8FromCp437(title);
  return pc::Utf8FromCp437(title.substr(0, width - 3)) + "...";
}

std::string CsvField(const std::string& text) {
  // ";" too: the separator of spreadsheets in Spanish.
  if (text.find_first_of(",;\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

LearnerSummary SumUpRecord(std::string_view name, std::string_view record, std::string& warnings) {
  LearnerSummary learner;
  learner.name = std::string(name);
  int lineNumber = 0;
  for (std::size_t start = 0; start < record.size();) {
    ++lineNumber;
    const std::size_t end = record.find('\n', start);
    const bool ended = end != std::string_view::npos;
    const std::string_view line = record.substr(start, ended ? end - start : std::string_view::npos);
    start = ended ? end + 1 : record.size();
    GradeEntry entry;
    if (!ended || !ParseGradeEntry(line, entry)) {
      warnings += "tutor: " + std::string(name) + "/" + std::string(kRecordFile) + " line " +
                  std::to_string(lineNumber) + (ended ? ": not a grade line" : ": cut short") + ", skipped\n";
      continue;
    }
    ExerciseSummary& exercise = learner.exercises[entry.exercise];
    exercise.best = exercise.attempts == 0 ? entry.grade : std::max(exercise.best, entry.grade);
    ++exercise.attempts;
    exercise.last = entry.grade;
    exercise.seconds += entry.seconds;
    for (const std::string& code : entry.rules) {
      ++exercise.missed[code];
      ++learner.missed[code];
    }
  }
  return learner;
}

std::string ReportText(const std::vector<LearnerSummary>& learners, const RuleTitles& titles) {
  if (learners.empty()) return "No hay alumnos con calificaciones anotadas (tutor --learner=NOMBRE).\n";
  std::string out;
  for (const LearnerSummary& learner : learners) {
    if (!out.empty()) out += "\n";
    if (learner.exercises.empty()) {
      out += learner.name + ": sin calificaciones anotadas\n";
      continue;
    }
    int attempts = 0;
    long seconds = 0;
    for (const auto& [number, exercise] : learner.exercises) {
      attempts += exercise.attempts;
      seconds += exercise.seconds;
    }
    out += learner.name + ": " + Counted(static_cast<int>(learner.exercises.size()), "ejercicio") + ", " +
           Counted(attempts, "intento") + ", " + Duration(seconds) + "\n";
    out += "  Ejercicio  Intentos  Última  Mejor      Tiempo  Última calificación\n";
    for (const auto& [number, exercise] : learner.exercises) {
      out += Padded(std::to_string(number), 11) + Padded(std::to_string(exercise.attempts), 10) +
             Padded(std::to_string(exercise.last), 8) + Padded(std::to_string(exercise.best), 7) +
             Padded(Duration(exercise.seconds), 12) + "  " + Bar(exercise.last) + "\n";
    }
    if (learner.missed.empty()) continue;
    out += "  Reglas más falladas (veces, regla):\n";
    std::size_t shown = 0;
    for (const auto& [code, count] : MostMissed(learner.missed)) {
      if (shown++ == kTopRules) break;
      std::string line = Padded(std::to_string(count), 7) + "  " + code;
      line.resize(std::max<std::size_t>(line.size(), 15), ' ');
      const auto title = titles.find(code);
      // The line stays within 79 columns, so no terminal wraps it.
      line += " ";
      if (title != titles.end()) line += CutTitle(title->second, kWidth - 1 - line.size());
      out += line + "\n";
    }
  }
  return out;
}

std::string ReportCsv(const std::vector<LearnerSummary>& learners, const RuleTitles& titles) {
  std::string out = "learner,exercise,attempts,last_grade,best_grade,seconds,missed_rules\n";
  for (const LearnerSummary& learner : learners) {
    for (const auto& [number, exercise] : learner.exercises) {
      std::string missed;
      for (const auto& [code, count] : MostMissed(exercise.missed)) {
        if (!missed.empty()) missed += "; ";
        missed += code + " (" + std::to_string(count) + ")";
        if (const auto title = titles.find(code); title != titles.end()) {
          missed += ": " + pc::Utf8FromCp437(title->second);
        }
      }
      out += CsvField(learner.name) + "," + std::to_string(number) + "," + std::to_string(exercise.attempts) +
             "," + std::to_string(exercise.last) + "," + std::to_string(exercise.best) + "," +
             std::to_string(exercise.seconds) + "," + CsvField(missed) + "\n";
    }
  }
  return out;
}

int PrintReport() {
  const pc::CourseOptions& options = pc::GetCourseOptions();
  const std::vector<std::string> names =
      options.learner.empty() ? pc::LearnerNames() : std::vector<std::string>{options.learner};
  std::vector<LearnerSummary> learners;
  std::string warnings;
  for (const std::string& name : names) {
    std::vector<std::uint8_t> bytes;
    const int rc = pc::ReadLearnerFile(name, kRecordFile, bytes);
    if (rc != pc::kOk && rc != pc::kFileNotFound) {
      warnings += "tutor: " + name + "/" + std::string(kRecordFile) + " cannot be read, skipped\n";
    }
    learners.push_back(SumUpRecord(
        name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), warnings));
  }
  const RuleTitles titles = ReadRuleTitles(learners);
  pc::WriteWarning(warnings);
  pc::WriteOutput(options.reportFormat == "csv" ? ReportCsv(learners, titles) : ReportText(learners, titles));
  return 0;
}

}  // namespace tutor
