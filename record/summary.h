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

#include "record/fill.h"
#include "record/grade_line.h"

namespace record {

// How many times each rule code was counted, in the order of the codes. A
// learner's codes are few: a sorted vector, no node a code.
class RuleCounts {
 public:
  using Count = std::pair<std::string, int>;
  void Add(std::string_view code, int count = 1);
  [[nodiscard]] int Of(std::string_view code) const;  // 0 when never counted
  [[nodiscard]] bool empty() const { return counts_.empty(); }
  [[nodiscard]] std::size_t size() const { return counts_.size(); }
  [[nodiscard]] std::vector<Count>::const_iterator begin() const { return counts_.begin(); }
  [[nodiscard]] std::vector<Count>::const_iterator end() const { return counts_.end(); }

 private:
  std::vector<Count> counts_;
};

struct ExerciseSummary {
  int attempts = 0;
  int last = 0;
  int best = 0;
  long seconds = 0;
  RuleCounts missed;  // rule code: how many wrong blanks
};

struct LearnerSummary {
  std::string name;
  int course = 1;  // the course the grades are of (a learner keeps a record per course)
  std::map<int, ExerciseSummary> exercises;  // by exercise number
  RuleCounts missed;
};

// Adds one graded attempt; attempts are added in the order they were made.
void AddGrade(LearnerSummary& learner, const GradeEntry& entry);

// The warnings of one file: the first kShownWarnings said, one line each,
// the others counted in one line at the end. `file` names it in each line,
// e.g. "tutor: Ana/Grades.csv".
class FileWarnings {
 public:
  static constexpr int kShownWarnings = 5;
  // The warnings are said through `say` (in the user's language), else in
  // English.
  explicit FileWarnings(std::string file, SayMessage say = nullptr) : file_(std::move(file)), say_(say) {}
  // "line 3: cut short, skipped"; "" for the file as a whole. `what` is a
  // message of the catalogue.
  void Add(std::string_view where, const char* what);
  // The same for line `number`, its text made only when it is said.
  void AddLine(long number, const char* what);
  [[nodiscard]] long Count() const { return count_; }
  // The lines to print, each ended; "" without warnings.
  [[nodiscard]] std::string Text() const;

 private:
  [[nodiscard]] std::string Say(const char* english, std::initializer_list<std::string_view> args) const {
    return say_ != nullptr ? say_(english, args) : FillArguments(english, args);
  }
  std::string file_;
  SayMessage say_ = nullptr;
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

// The lines of one file fed in pieces, each read by `Parse`: each whole
// line given to `onEntry` with its text, each broken one warned (`fault`,
// or "cut short, skipped" for a last line without its end) and skipped.
template <typename Entry, bool (*Parse)(std::string_view, Entry&)>
class EntryReader {
 public:
  using OnEntry = std::function<void(const Entry&, std::string_view line)>;
  EntryReader(FileWarnings& warnings, const char* fault, OnEntry onEntry)
      : lines_([&warnings, fault, onEntry = std::move(onEntry),
                entry = Entry()](const LineSplitter::Line& line) mutable {
          if (!line.ended || line.tooLong || !Parse(line.text, entry)) {
            warnings.AddLine(line.number, line.ended ? fault : TrMark("cut short, skipped"));
            return;
          }
          onEntry(entry, line.text);
        }) {}
  void Feed(std::string_view bytes) { lines_.Feed(bytes); }
  void Finish() { lines_.Finish(); }

 private:
  LineSplitter lines_;
};

// The grade lines of one record file.
class GradeReader : public EntryReader<GradeEntry, ParseGradeEntry> {
 public:
  GradeReader(FileWarnings& warnings, OnEntry onGrade)
      : EntryReader(warnings, TrMark("not a grade line, skipped"), std::move(onGrade)) {}
};

// The whole record in one piece, summed up; its warnings appended to
// `warnings` ("tutor: NAME/Grades.csv ..." lines).
[[nodiscard]] LearnerSummary SumUpRecord(std::string_view name, std::string_view record,
                                         std::string& warnings);

// The rule's title for the report (UTF-8, one line), by rule code; a code
// that names no card has none.
using RuleTitles = std::map<std::string, std::string>;

// The text report: one block a learner, learners parted by an empty line
// (LearnerText gives a block without it). NoLearnersText when there are none.
[[nodiscard]] std::string NoLearnersText();
[[nodiscard]] std::string LearnerText(const LearnerSummary& learner, const RuleTitles& titles);
// A time as the report shows it: "50 s", "12 min", "1 h 01 min", "120 h".
[[nodiscard]] std::string Duration(long seconds);

// The CSV report: the header, then each learner's rows. Text fields are
// quoted where they hold "," ";" '"' or an end of line, and a field that a
// spreadsheet would read as a formula (= + - @ first) is prefixed with "'".
inline constexpr std::string_view kCsvBom = "\xEF\xBB\xBF";  // for spreadsheets that need it
[[nodiscard]] std::string CsvHeader();
[[nodiscard]] std::string LearnerCsv(const LearnerSummary& learner, const RuleTitles& titles);
[[nodiscard]] std::string CsvField(std::string_view text);

// The codes most often missed first; equal counts in the order of the codes.
[[nodiscard]] std::vector<RuleCounts::Count> MostMissed(const RuleCounts& missed);

}  // namespace record
