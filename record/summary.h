// A learner's record summed up, and the report's tables: the exercises
// done, the last and best grade of each, the time spent and the rules most
// often missed; as text that fits 80 columns or as CSV. A record is read in
// pieces of any size, so a report holds one learner's figures at a time
// whatever the size of the files; the broken lines of a file are counted,
// the first few of them said.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "record/grade_line.h"

namespace record {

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

// Adds one graded attempt; attempts are added in the order they were made.
void AddGrade(LearnerSummary& learner, const GradeEntry& entry);

// The warnings of one file: the first kShownWarnings said, one line each,
// the others counted in one line at the end. `file` names it in each line,
// e.g. "tutor: Ana/Grades.csv".
class FileWarnings {
 public:
  static constexpr int kShownWarnings = 5;
  explicit FileWarnings(std::string file) : file_(std::move(file)) {}
  // "line 3: cut short, skipped"; "" for the file as a whole.
  void Add(std::string_view where, std::string_view what);
  [[nodiscard]] long Count() const { return count_; }
  // The lines to print, each ended; "" without warnings.
  [[nodiscard]] std::string Text() const;

 private:
  std::string file_;
  std::string shown_;
  long count_ = 0;
};

// A file's lines from pieces of any size. A line ends at LF (a CR before it
// is part of the line); the last one may lack its end. A line longer than
// kMaxLine bytes is not kept: it is given as too long, its bytes passed by.
class LineSplitter {
 public:
  static constexpr std::size_t kMaxLine = 4096;
  struct Line {
    std::string_view text;
    long number = 0;       // from 1
    bool ended = true;     // false: the file ended inside it
    bool tooLong = false;  // text is empty then
  };
  using OnLine = std::function<void(const Line&)>;
  explicit LineSplitter(OnLine onLine) : onLine_(std::move(onLine)) {}
  void Feed(std::string_view bytes);
  void Finish();  // the file has ended

 private:
  void Give(std::string_view text, bool ended);
  OnLine onLine_;
  std::string partial_;
  bool overlong_ = false;
  long number_ = 0;
};

// The grade lines of one record file fed in pieces: each whole grade line
// given to `onGrade` with its text, each broken one warned and skipped.
class GradeReader {
 public:
  using OnGrade = std::function<void(const GradeEntry&, std::string_view line)>;
  GradeReader(FileWarnings& warnings, OnGrade onGrade);
  void Feed(std::string_view bytes) { lines_.Feed(bytes); }
  void Finish() { lines_.Finish(); }

 private:
  LineSplitter lines_;
};

// The whole record in one piece, summed up; its warnings appended to
// `warnings` ("tutor: NAME/Grades.csv ..." lines).
[[nodiscard]] LearnerSummary SumUpRecord(std::string_view name, std::string_view record,
                                         std::string& warnings);

// The rule's title for the report (code page 437, one line), by rule code;
// a code that names no card has none.
using RuleTitles = std::map<std::string, std::string>;
// Code page 437 to UTF-8, given by the caller (the tutor has its one table).
using Cp437ToUtf8 = std::function<std::string(std::string_view)>;

// The text report: one block a learner, learners parted by an empty line
// (LearnerText gives a block without it). NoLearnersText when there are none.
[[nodiscard]] std::string NoLearnersText();
[[nodiscard]] std::string LearnerText(const LearnerSummary& learner, const RuleTitles& titles,
                                      const Cp437ToUtf8& utf8);
// A time as the report shows it: "50 s", "12 min", "1 h 01 min", "120 h".
[[nodiscard]] std::string Duration(long seconds);

// The CSV report: the header, then each learner's rows. Text fields are
// quoted where they hold "," ";" '"' or an end of line, and a field that a
// spreadsheet would read as a formula (= + - @ first) is prefixed with "'".
inline constexpr std::string_view kCsvBom = "\xEF\xBB\xBF";  // for spreadsheets that need it
[[nodiscard]] std::string CsvHeader();
[[nodiscard]] std::string LearnerCsv(const LearnerSummary& learner, const RuleTitles& titles,
                                     const Cp437ToUtf8& utf8);
[[nodiscard]] std::string CsvField(std::string_view text);

// The codes most often missed first; equal counts in the order of the codes.
[[nodiscard]] std::vector<std::pair<std::string, int>> MostMissed(const std::map<std::string, int>& missed);

}  // namespace record
