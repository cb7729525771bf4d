// The review log's line, the rules' states worked out from it, and the
// report's share of them.
#include "record/review_log.h"

#include <algorithm>
#include <cstdio>

#include "record/grade_line.h"

namespace record {

// Turns graded attempts into review lines, and reviews into a schedule with one state for each
// course and rule. ReviewsFromAttempt reduces an attempt to one review a rule; ReadSchedule
// replays a log through RuleSchedule::Add; DueRules, ReportRules and RulesCsv then read the states
// for a given day. Order matters, because each Add builds on the memory left by the one before.
std::string FormatReviewEntry(const ReviewEntry& entry) {
  return FormatDateTime(entry.date, entry.time) + "," + std::to_string(entry.course) + "," +
         RecordedRuleCode(entry.rule) + "," + std::to_string(static_cast<int>(entry.rating));
}

bool ParseReviewEntry(std::string_view line, ReviewEntry& entry) {
  const std::vector<std::string_view> fields = SplitFields(line);
  ReviewEntry out;
  int rating = 0;
  // The code must already be in recorded form, and "?" is refused although a grade line allows it:
  // a review has to name a rule to be scheduled.
  if (fields.size() != 4 || !ParseDateTime(fields[0], out.date, out.time) ||
      !ReadNumber(fields[1], 1, 99, out.course) || fields[2].empty() ||
      RecordedRuleCode(fields[2]) != fields[2] || fields[2] == "?" || !ReadNumber(fields[3], 1, 4, rating)) {
    return false;
  }
  out.rule = std::string(fields[2]);
  out.rating = static_cast<Rating>(rating);
  entry = std::move(out);
  return true;
}

std::vector<ReviewEntry> ReviewsFromAttempt(const Date& date, const Time& time, int course,
                                            const std::vector<BlankResult>& blanks) {
  std::vector<ReviewEntry> reviews;
  for (const BlankResult& blank : blanks) {
    const std::string code = RecordedRuleCode(blank.rule);
    // A blank without a usable code gives no review; ParseReviewEntry would refuse its line.
    if (code == "?") continue;
    auto it =
        std::find_if(reviews.begin(), reviews.end(), [&](const ReviewEntry& r) { return r.rule == code; });
    if (it == reviews.end()) {
      reviews.push_back({date, time, course, code, Rating::kGood});
      // The search result cannot be reused after push_back, which may move the elements, so the
      // iterator is taken again.
      it = reviews.end() - 1;
    }
    // One wrong blank settles the rule, and later right ones do not raise it. Blanks 19e right,
    // 19e wrong, 7 right give 19e again and 7 good; hard and easy are not produced here.
    if (!blank.right) it->rating = Rating::kAgain;
  }
  return reviews;
}

void RuleSchedule::Add(const ReviewEntry& review) {
  const auto key = std::make_pair(review.course, review.rule);
  const auto found = rules_.find(key);
  if (found == rules_.end()) {
    RuleState state;
    state.course = review.course;
    state.rule = review.rule;
    state.memory = scheduler_.First(review.rating);
    state.last = review.date;
    // The lapse count is left alone here, so a first review rated again is not counted as a lapse.
    state.reviews = 1;
    state.due = DateOfDay(DayNumber(review.date) + scheduler_.IntervalDays(state.memory));
    rules_.emplace(key, std::move(state));
    return;
  }
  RuleState& state = found->second;
  // A review dated before the last one counts as the same day instead of giving negative days.
  // This must be worked out before `last` moves.
  const long elapsed = std::max(0L, DayNumber(review.date) - DayNumber(state.last));
  state.memory = scheduler_.Next(state.memory, elapsed, review.rating);
  // `last` never goes back. After a review on 10 March, one dated 8 March updates the memory, but
  // the due day is still counted from the 10th.
  if (elapsed > 0) state.last = review.date;
  ++state.reviews;
  state.lapses += review.rating == Rating::kAgain;
  state.due = DateOfDay(DayNumber(state.last) + scheduler_.IntervalDays(state.memory));
}

double RuleSchedule::RecallOn(const RuleState& state, const Date& today) const {
  // A day before the last review gives a negative count, which Recall treats as zero, so the
  // result is 1.
  return scheduler_.Recall(state.memory, static_cast<double>(DayNumber(today) - DayNumber(state.last)));
}

RuleSchedule ReadSchedule(std::string_view log, FileWarnings& warnings) {
  RuleSchedule schedule;
  ReviewReader reader(warnings, [&](const ReviewEntry& review, std::string_view) { schedule.Add(review); });
  reader.Feed(log);
  reader.Finish();
  return schedule;
}

std::vector<RuleState> DueRules(const RuleSchedule& schedule, const Date& today) {
  // Recall is worked out once for each due rule and kept beside it, so the sort need not repeat
  // it.
  std::vector<std::pair<double, const RuleState*>> due;
  for (const auto& [key, state] : schedule.Rules()) {
    // A rule due today is included, as are overdue ones.
    if (DayNumber(state.due) <= DayNumber(today)) due.emplace_back(schedule.RecallOn(state, today), &state);
  }
  // The rule most likely forgotten comes first, so recall 0.71 goes before 0.88; equal recalls go
  // by the earlier due day.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : DayNumber(a.second->due) < DayNumber(b.second->due);
  });
  std::vector<RuleState> out;
  for (const auto& [recall, state] : due) out.push_back(*state);
  return out;
}

RuleReport ReportRules(const RuleSchedule& schedule, const Date& today) {
  RuleReport report;
  std::vector<std::pair<std::string, int>> lapses;
  for (const auto& [key, state] : schedule.Rules()) {
    ++report.rules;
    // Known and due are separate counts and can overlap. With the default parameters a stability
    // of 3.26 is due on day 3, when recall is still just above 0.9, so that rule adds to both.
    report.known += schedule.RecallOn(state, today) > kDesiredRetention;
    report.due += DayNumber(state.due) <= DayNumber(today);
    if (state.lapses > 0) lapses.emplace_back(state.rule, state.lapses);
  }
  // Sorted before the cut to three, so the highest counts stay; ties keep the order of Rules().
  std::stable_sort(lapses.begin(), lapses.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (lapses.size() > 3) lapses.resize(3);
  report.mostForgotten = std::move(lapses);
  return report;
}

std::string RulesText(const RuleReport& report) {
  // A learner with no reviewed rules gets no text at all, not a line of zeros.
  if (report.rules == 0) return "";
  std::string out = "  Reglas repasadas: " + std::to_string(report.rules) + ", sabidas " +
                    std::to_string(report.known) + ", para repasar " + std::to_string(report.due) + "\n";
  if (!report.mostForgotten.empty()) {
    out += "  Más olvidadas:";
    for (std::size_t i = 0; i < report.mostForgotten.size(); ++i) {
      const auto& [code, count] = report.mostForgotten[i];
      out += (i ? ", " : " ") + code + " (" + std::to_string(count) + (count == 1 ? " vez)" : " veces)");
    }
    out += "\n";
  }
  return out;
}

std::string RulesCsvHeader() {
  // The columns must keep the order in which RulesCsv writes its values; the last three but one
  // come from its `figures` text.
  return "learner,course,rule,title,reviews,lapses,last_review,stability_days,difficulty,recall_today,due\n";
}

std::string RulesCsv(std::string_view learner, const RuleSchedule& schedule, const Date& today,
                     const RuleTitles& titles) {
  std::string out;
  for (const auto& [key, state] : schedule.Rules()) {
    const auto title = titles.find(state.rule);
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.2f,%.2f,%.3f", state.memory.stability, state.memory.difficulty,
                  schedule.RecallOn(state, today));
    // A rule without a known title keeps its row, with an empty title. The learner and the title
    // are free text, so they go through CsvField.
    out += CsvField(learner) + "," + std::to_string(state.course) + "," + state.rule + "," +
           CsvField(title != titles.end() ? title->second : "") + "," + std::to_string(state.reviews) + "," +
           std::to_string(state.lapses) + "," + FormatDate(state.last) + "," + figures + "," +
           FormatDate(state.due) + "\n";
  }
  return out;
}

}  // namespace record
