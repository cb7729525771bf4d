// Summing up records and writing the report's tables.
#include "record/summary.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace record {

namespace {

constexpr int kBarCells = 25;  // a grade of 100 fills them all
constexpr std::size_t kTopRules = 5;
constexpr std::size_t kWidth = 80;
constexpr std::size_t kTimeWidth = 12;  // the time column, its blanks before included

// A grade as a bar of block characters, in eighths of a cell.
std::string Bar(int grade) {
  static constexpr std::array<const char*, 8> kEighths = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
  const int eighths = std::clamp(grade, 0, 100) * kBarCells * 8 / 100;
  std::string bar;
  for (int i = 0; i < eighths / 8; ++i) bar += "█";
  return bar + kEighths[static_cast<std::size_t>(eighths % 8)];
}

std::string Counted(long count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Right-aligned in `width` columns, with at least one blank before it so
// that no column runs into the one before.
std::string Padded(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 1, ' ') + text;
}

// A title cut to `width` characters (code page 437 bytes), then as UTF-8.
std::string CutTitle(const std::string& title, std::size_t width, const Cp437ToUtf8& utf8) {
  if (title.size() <= width) return utf8(title);
  return utf8(title.substr(0, width > 3 ? width - 3 : 0)) + "...";
}

}  // namespace

void AddGrade(LearnerSummary& learner, const GradeEntry& entry) {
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

void FileWarnings::Add(std::string_view where, std::string_view what) {
  if (++count_ > kShownWarnings) return;
  shown_ += file_ + (where.empty() ? "" : " ") + std::string(where) + ": " + std::string(what) + "\n";
}

std::string FileWarnings::Text() const {
  if (count_ <= kShownWarnings) return shown_;
  return shown_ + file_ + ": " + std::to_string(count_ - kShownWarnings) + " more lines skipped\n";
}

void LineSplitter::Give(std::string_view text, bool ended) {
  Line line;
  line.number = ++number_;
  line.ended = ended;
  line.tooLong = overlong_ || text.size() > kMaxLine;
  if (!line.tooLong) line.text = text;
  onLine_(line);
}

void LineSplitter::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      // The line goes on in the next piece; past the limit only the fact is kept.
      if (!overlong_ && partial_.size() + piece.size() <= kMaxLine) {
        partial_ += piece;
      } else {
        overlong_ = true;
        partial_.clear();
      }
      return;
    }
    if (partial_.empty() && !overlong_) {
      Give(piece, true);
    } else {
      if (!overlong_) partial_ += piece;
      Give(partial_, true);
      partial_.clear();
    }
    overlong_ = false;
    bytes.remove_prefix(end + 1);
  }
}

void LineSplitter::Finish() {
  if (!partial_.empty() || overlong_) Give(partial_, false);
  partial_.clear();
  overlong_ = false;
}

GradeReader::GradeReader(FileWarnings& warnings, OnGrade onGrade)
    : lines_([&warnings, onGrade = std::move(onGrade)](const LineSplitter::Line& line) {
        GradeEntry entry;
        const char* fault = !line.ended                                          ? "cut short"
                            : line.tooLong || !ParseGradeEntry(line.text, entry) ? "not a grade line"
                                                                                 : nullptr;
        if (fault != nullptr) {
          warnings.Add("line " + std::to_string(line.number), std::string(fault) + ", skipped");
          return;
        }
        onGrade(entry, line.text);
      }) {}

LearnerSummary SumUpRecord(std::string_view name, std::string_view record, std::string& warnings) {
  LearnerSummary learner;
  learner.name = std::string(name);
  FileWarnings fileWarnings("tutor: " + std::string(name) + "/" + std::string(kRecordFile));
  GradeReader reader(fileWarnings,
                     [&](const GradeEntry& entry, std::string_view) { AddGrade(learner, entry); });
  reader.Feed(record);
  reader.Finish();
  warnings += fileWarnings.Text();
  return learner;
}

std::vector<std::pair<std::string, int>> MostMissed(const std::map<std::string, int>& missed) {
  std::vector<std::pair<std::string, int>> order(missed.begin(), missed.end());
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return order;
}

std::string Duration(long seconds) {
  char text[48];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%ld s", seconds);
  } else if (seconds < 3600) {
    std::snprintf(text, sizeof text, "%ld min", seconds / 60);
  } else if (seconds < 100L * 3600) {
    std::snprintf(text, sizeof text, "%ld h %02ld min", seconds / 3600, seconds / 60 % 60);
  } else {
    // A hundred hours and more: whole hours, so the column keeps its width.
    std::snprintf(text, sizeof text, "%ld h", seconds / 3600);
  }
  return text;
}

std::string NoLearnersText() {
  return "No hay alumnos con calificaciones anotadas (tutor --learner=NOMBRE).\n";
}

std::string LearnerText(const LearnerSummary& learner, const RuleTitles& titles, const Cp437ToUtf8& utf8) {
  if (learner.exercises.empty()) return learner.name + ": sin calificaciones anotadas\n";
  long attempts = 0, seconds = 0;
  for (const auto& [number, exercise] : learner.exercises) {
    attempts += exercise.attempts;
    seconds += exercise.seconds;
  }
  std::string out = learner.name + ": " + Counted(static_cast<long>(learner.exercises.size()), "ejercicio") +
                    ", " + Counted(attempts, "intento") + ", " + Duration(seconds) + "\n";
  out += "  Ejercicio  Intentos  Última  Mejor      Tiempo  Última calificación\n";
  for (const auto& [number, exercise] : learner.exercises) {
    out += Padded(std::to_string(number), 11) + Padded(std::to_string(exercise.attempts), 10) +
           Padded(std::to_string(exercise.last), 8) + Padded(std::to_string(exercise.best), 7) +
           Padded(Duration(exercise.seconds), kTimeWidth) + "  " + Bar(exercise.last) + "\n";
  }
  if (learner.missed.empty()) return out;
  out += "  Reglas más falladas (veces, regla):\n";
  std::size_t shown = 0;
  for (const auto& [code, count] : MostMissed(learner.missed)) {
    if (shown++ == kTopRules) break;
    std::string line = Padded(std::to_string(count), 7) + "  " + code;
    line.resize(std::max<std::size_t>(line.size(), 15), ' ');
    // The line stays within 79 columns, so no terminal wraps it.
    line += " ";
    if (const auto title = titles.find(code); title != titles.end() && line.size() < kWidth - 1) {
      line += CutTitle(title->second, kWidth - 1 - line.size(), utf8);
    }
    out += line + "\n";
  }
  return out;
}

std::string CsvField(std::string_view text) {
  std::string field(text);
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    field.insert(0, "'");
  }
  // ";" too: the separator of spreadsheets in Spanish.
  if (field.find_first_of(",;\"\n\r") == std::string::npos) return field;
  std::string out = "\"";
  for (const char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string CsvHeader() { return "learner,exercise,attempts,last_grade,best_grade,seconds,missed_rules\n"; }

std::string LearnerCsv(const LearnerSummary& learner, const RuleTitles& titles, const Cp437ToUtf8& utf8) {
  std::string out;
  for (const auto& [number, exercise] : learner.exercises) {
    std::string missed;
    for (const auto& [code, count] : MostMissed(exercise.missed)) {
      if (!missed.empty()) missed += "; ";
      missed += code + " (" + std::to_string(count) + ")";
      if (const auto title = titles.find(code); title != titles.end()) missed += ": " + utf8(title->second);
    }
    out += CsvField(learner.name) + "," + std::to_string(number) + "," + std::to_string(exercise.attempts) +
           "," + std::to_string(exercise.last) + "," + std::to_string(exercise.best) + "," +
           std::to_string(exercise.seconds) + "," + CsvField(missed) + "\n";
  }
  return out;
}

}  // namespace record
