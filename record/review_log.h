// The review log of a named learner: one line a review of a rule in
// "Reviews.csv" beside "Grades.csv", appended and flushed as the record's
// lines are, never rewritten. A line, with no header and no quoting:
//   2027-01-04T10:15:00,1,19e,1
// the date and time of the review, the course, the rule code and the
// rating (1 again, 2 hard, 3 good, 4 easy). The state of each rule is worked
// out from the log, so nothing is stored twice.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/date.h"
#include "record/fsrs.h"
#include "record/summary.h"

namespace record {

inline constexpr std::string_view kReviewFile = "Reviews.csv";

struct ReviewEntry {
  Date date;
  Time time;
  int course = 1;
  std::string rule;  // a recorded rule code, never "?"
  Rating rating = Rating::kGood;
};

[[nodiscard]] std::string FormatReviewEntry(const ReviewEntry& entry);
// False when `line` (without its end of line) is not a whole review line.
[[nodiscard]] bool ParseReviewEntry(std::string_view line, ReviewEntry& entry);

// The review lines of one log file fed in pieces, as GradeReader.
class ReviewReader : public EntryReader<ReviewEntry, ParseReviewEntry> {
 public:
  ReviewReader(FileWarnings& warnings, OnEntry onReview)
      : EntryReader(warnings, TrMark("not a review line, skipped"), std::move(onReview)) {}
};

// One blank of a graded exercise or practice: its rule code as the record
// keeps it ("?" for none) and whether it was answered right.
struct BlankResult {
  std::string rule;
  bool right = false;
};

// The reviews an attempt gives: one for each rule its blanks met, in the
// order first met, good when all its blanks were right, again otherwise;
// blanks without a rule give none.
[[nodiscard]] std::vector<ReviewEntry> ReviewsFromAttempt(const Date& date, const Time& time, int course,
                                                          const std::vector<BlankResult>& blanks);

// What the log says of one rule.
struct RuleState {
  int course = 1;
  std::string rule;
  MemoryState memory;
  Date last;  // the day of the last review
  Date due;   // the day the next falls due
  int reviews = 0;
  int lapses = 0;  // reviews rated again after the first
};

// The state of every rule of one learner, from the reviews in the order they
// were made (a review dated before the last of its rule counts as the same
// day).
class RuleSchedule {
 public:
  explicit RuleSchedule(const Scheduler& scheduler = Scheduler()) : scheduler_(scheduler) {}
  void Add(const ReviewEntry& review);
  // By course, then rule code.
  [[nodiscard]] const std::map<std::pair<int, std::string>, RuleState>& Rules() const { return rules_; }
  // The recall of the rule on `today`.
  [[nodiscard]] double RecallOn(const RuleState& state, const Date& today) const;
  [[nodiscard]] const Scheduler& Model() const { return scheduler_; }

 private:
  Scheduler scheduler_;
  std::map<std::pair<int, std::string>, RuleState> rules_;
};

// The schedule of a whole log read at once (the tutor's own, at start-up):
// its broken lines are said in `warnings`.
[[nodiscard]] RuleSchedule ReadSchedule(std::string_view log, FileWarnings& warnings);

// The rules due on `today` (their due day today or before), most overdue
// first: the lowest recall today first, then the earliest due day.
[[nodiscard]] std::vector<RuleState> DueRules(const RuleSchedule& schedule, const Date& today);

// A learner's rules as the report shows them: how many are known (recall
// above 90 % today), how many due, and the most often forgotten.
struct RuleReport {
  int rules = 0, known = 0, due = 0;
  std::vector<std::pair<std::string, int>> mostForgotten;  // code, lapses; most first, at most 3
};
[[nodiscard]] RuleReport ReportRules(const RuleSchedule& schedule, const Date& today);

// The text lines of a learner's rules for the report ("" when the learner
// has no reviews), and the CSV table of rules: a header and a row a rule.
[[nodiscard]] std::string RulesText(const RuleReport& report);
[[nodiscard]] std::string RulesCsvHeader();
[[nodiscard]] std::string RulesCsv(std::string_view learner, const RuleSchedule& schedule, const Date& today,
                                   const RuleTitles& titles);

}  // namespace record
