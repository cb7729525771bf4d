// Summing up records and writing the report's tables.
#include "record/summary.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace record {

namespace {

// Turns a learner's grade lines into totals per exercise and writes those as a text block or as
// CSV rows. Fed bytes are cut into lines by LineSplitter; the reader parses each line, passing
// good ones to AddGrade and broken ones to FileWarnings. The writers read only the finished
// summary, so every grade must be added before they run, in the order made, because the last grade
// is simply the latest one added. A reader needs Finish after its last Feed, or a final line
// without its LF is neither counted nor warned of.
constexpr int kBarCells = 25;  // a grade of 100 fills them all
constexpr std::size_t kTopRules = 5;
constexpr std::size_t kWidth = 80;
constexpr std::size_t kTimeWidth = 12;  // the time column, its blanks before included

// A grade as a bar of block characters, in eighths of a cell.
std::string Bar(int grade) {
  static constexpr std::array<const char*, 8> kEighths = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
  // Multiplying before dividing keeps the eighths: a grade of 70 gives 140, that is 17 full cells
  // and a half block. The clamp keeps a grade out of range from giving a negative index or a bar
  // longer than kBarCells.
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
  // The width is counted in bytes, so only ASCII text lines up; the callers pass numbers and the
  // text of Duration.
  return std::string(text.size() < width ? width - text.size() : 1, ' ') + text;
}

// A title (UTF-8) cut to `width` characters.
std::string CutTitle(const std::string& title, std::size_t width) {
  std::size_t characters = 0, cut = 0;
  const std::size_t keep = width > 3 ? width - 3 : 0;
  for (std::size_t i = 0; i < title.size(); ++i) {
    // Continuation bytes are passed over, so characters are counted and a cut falls only where a
    // character starts.
    if ((static_cast<unsigned char>(title[i]) & 0xC0) == 0x80) continue;
    // Tested before the count goes up, so `cut` is the byte offset just after the first `keep`
    // characters; the three dots take the rest of the width.
    if (characters == keep) cut = i;
    ++characters;
  }
  if (characters <= width) return title;
  return title.substr(0, cut) + "...";
}

}  // namespace

void RuleCounts::Add(std::string_view code, int count) {
  // The search needs counts_ sorted, and inserting at the place found keeps it so. Codes compare
  // as text, not as numbers: "105b" stands before "12".
  const auto at = std::lower_bound(counts_.begin(), counts_.end(), code,
                                   [](const Count& c, std::string_view v) { return c.first < v; });
  if (at != counts_.end() && at->first == code) {
    at->second += count;
  } else {
    counts_.emplace(at, std::string(code), count);
  }
}

int RuleCounts::Of(std::string_view code) const {
  const auto at = std::lower_bound(counts_.begin(), counts_.end(), code,
                                   [](const Count& c, std::string_view v) { return c.first < v; });
  return at != counts_.end() && at->first == code ? at->second : 0;
}

void AddGrade(LearnerSummary& learner, const GradeEntry& entry) {
  ExerciseSummary& exercise = learner.exercises[entry.exercise];
  // The first grade is taken as it is, not compared with the default 0. This must come before the
  // attempt is counted.
  exercise.best = exercise.attempts == 0 ? entry.grade : std::max(exercise.best, entry.grade);
  ++exercise.attempts;
  exercise.last = entry.grade;
  exercise.seconds += entry.seconds;
  // A code listed twice in one attempt counts twice, both for the exercise and for the learner.
  for (const std::string& code : entry.rules) {
    exercise.missed.Add(code);
    learner.missed.Add(code);
  }
}

void FileWarnings::AddLine(long number, const char* what) {
  // This warning is not counted yet, hence >=, where Add counts first and tests with >. Both show
  // the first five.
  if (count_ >= kShownWarnings) {
    ++count_;
    return;
  }
  Add(Say(TrMark("line %s"), {std::to_string(number)}), what);
}

void FileWarnings::Add(std::string_view where, const char* what) {
  if (++count_ > kShownWarnings) return;
  shown_ += file_ + (where.empty() ? "" : " ") + std::string(where) + ": " + Say(what, {}) + "\n";
}

std::string FileWarnings::Text() const {
  // With 8 warnings the text is five lines and one more that counts the other 3.
  if (count_ <= kShownWarnings) return shown_;
  return shown_ + file_ + ": " +
         Say(TrMark("%s more lines skipped"), {std::to_string(count_ - kShownWarnings)}) + "\n";
}

void LineSplitter::Give(std::string_view text, bool ended) {
  Line line;
  // Lines too long are numbered as well, so a warning's number matches the line in the file.
  line.number = ++number_;
  line.ended = ended;
  // The size test catches a line whose last piece took it over the limit, or that came whole in
  // one piece; overlong_ tells of one whose bytes were already dropped.
  line.tooLong = overlong_ || text.size() > kMaxLine;
  if (!line.tooLong) line.text = text;
  // The text points into the fed bytes or into partial_, so it holds only during this call; a
  // receiver that keeps it must copy it.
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
      // A line that lies whole in the fed bytes is given without a copy.
      Give(piece, true);
    } else {
      if (!overlong_) partial_ += piece;
      Give(partial_, true);
      partial_.clear();
    }
    // Cleared only once the LF is met, so the rest of an overlong line is not taken for a new one.
    overlong_ = false;
    bytes.remove_prefix(end + 1);
  }
}

void LineSplitter::Finish() {
  // A file that ends in LF leaves nothing here, so no empty line is added. An overlong line has an
  // empty partial_ and needs the flag to be given.
  if (!partial_.empty() || overlong_) Give(partial_, false);
  partial_.clear();
  overlong_ = false;
}

LearnerSummary SumUpRecord(std::string_view name, std::string_view record, std::string& warnings) {
  LearnerSummary learner;
  learner.name = std::string(name);
  FileWarnings fileWarnings("tutor: " + std::string(name) + "/" + std::string(kRecordFile));
  GradeReader reader(fileWarnings,
                     [&](const GradeEntry& entry, std::string_view) { AddGrade(learner, entry); });
  reader.Feed(record);
  // Must come before the warnings are read, or a last line cut short would be missing from them.
  reader.Finish();
  warnings += fileWarnings.Text();
  return learner;
}

std::vector<RuleCounts::Count> MostMissed(const RuleCounts& missed) {
  std::vector<RuleCounts::Count> order(missed.begin(), missed.end());
  // The copy arrives in the order of the codes, and a stable sort leaves equal counts in that
  // order.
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
    // Units are cut, not rounded: 3700 seconds give "1 h 01 min". The longest text here, "99 h 59
    // min", has 11 characters and so fits kTimeWidth with a blank before it.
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

std::string LearnerText(const LearnerSummary& learner, const RuleTitles& titles) {
  const std::string heading =
      learner.course == 1 ? learner.name : learner.name + " (curso " + std::to_string(learner.course) + ")";
  if (learner.exercises.empty()) return heading + ": sin calificaciones anotadas\n";
  long attempts = 0, seconds = 0;
  for (const auto& [number, exercise] : learner.exercises) {
    attempts += exercise.attempts;
    seconds += exercise.seconds;
  }
  std::string out = heading + ": " + Counted(static_cast<long>(learner.exercises.size()), "ejercicio") +
                    ", " + Counted(attempts, "intento") + ", " + Duration(seconds) + "\n";
  out += "  Ejercicio  Intentos  Última  Mejor      Tiempo  Última calificación\n";
  for (const auto& [number, exercise] : learner.exercises) {
    // The widths 11, 10, 8, 7 and kTimeWidth are those of the heading's columns, so change both
    // together. With a full bar the row takes 75 columns.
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
    // Pads short codes so that titles start in one column; the max keeps a long code from being
    // cut.
    line.resize(std::max<std::size_t>(line.size(), 15), ' ');
    // The line stays within 79 columns, so no terminal wraps it.
    line += " ";
    // The size test comes before the subtraction, which is unsigned and would wrap round. With the
    // code "18c" the line is 16 long and leaves 63 characters for the title.
    if (const auto title = titles.find(code); title != titles.end() && line.size() < kWidth - 1) {
      line += CutTitle(title->second, kWidth - 1 - line.size());
    }
    out += line + "\n";
  }
  return out;
}

std::string CsvField(std::string_view text) {
  std::string field(text);
  // A leading tab or CR gets the prefix too. It is put in before the test for quoting, so "=a,b"
  // ends up as '=a,b inside quotes.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    field.insert(0, "'");
  }
  // ";" too: the separator of spreadsheets in Spanish.
  if (field.find_first_of(",;\"\n\r") == std::string::npos) return field;
  std::string out;
  out.reserve(field.size() + 8);
  out += '"';
  for (std::size_t at = 0;;) {
    const std::size_t quote = field.find('"', at);
    // Copies up to and including the next quote, which is then doubled: a"b becomes "a""b".
    // Without another quote the rest is copied and the loop ends.
    out.append(field, at, quote == std::string::npos ? std::string::npos : quote + 1 - at);
    if (quote == std::string::npos) break;
    out += '"';
    at = quote + 1;
  }
  out += '"';
  return out;
}

std::string CsvHeader() {
  // The names stand in the order in which LearnerCsv appends its fields; a column added here needs
  // its value there.
  return "learner,course,exercise,attempts,last_grade,best_grade,seconds,missed_rules\n";
}

std::string LearnerCsv(const LearnerSummary& learner, const RuleTitles& titles) {
  std::string out, missed;
  const std::string name = CsvField(learner.name);
  // One row an exercise, by exercise number; a learner without exercises gives no row at all.
  for (const auto& [number, exercise] : learner.exercises) {
    missed.clear();
    for (const auto& [code, count] : MostMissed(exercise.missed)) {
      // The rules share one field, such as "18c (2): title; 12 (1)". The joined text is escaped as
      // a whole below, and its ";" makes CsvField quote it.
      if (!missed.empty()) missed += "; ";
      missed.append(code).append(" (").append(std::to_string(count)).append(")");
      if (const auto title = titles.find(code); title != titles.end())
        missed.append(": ").append(title->second);
    }
    out.append(name).append(",").append(std::to_string(learner.course)).append(",");
    out.append(std::to_string(number)).append(",");
    out.append(std::to_string(exercise.attempts))
        .append(",")
        .append(std::to_string(exercise.last))
        .append(",");
    out.append(std::to_string(exercise.best))
        .append(",")
        .append(std::to_string(exercise.seconds))
        .append(",");
    out.append(CsvField(missed)).append("\n");
  }
  return out;
}

}  // namespace record
