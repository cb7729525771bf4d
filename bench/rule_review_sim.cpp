// A simulated learner over 60 days, to weigh the schedule of rules: 30
// rules, each forgotten along 2^(-t/h) with a half-life h of its own (from
// half a day to six days at first), all missed on day 0. A review re-teaches
// the rule: recalled (drawn with its recall that day), its half-life grows,
// the more the later it came; forgotten, it falls back towards the first.
// Compared: the FSRS-6 schedule (every rule due, and at most 10 a day as a
// "Repaso" session shows them), every missed rule reviewed every day, and
// no review at all. Prints the reviews asked and the recall kept: the mean
// recall of the rules at the start of each day, and on the last day.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "record/review_log.h"

namespace {

constexpr int kRules = 30;
constexpr int kDays = 60;

struct TrueRule {
  double firstHalfLife, halfLife;
  int last = 0;  // the day last taught
};

double TrueRecall(const TrueRule& rule, int day) { return std::exp2(-(day - rule.last) / rule.halfLife); }

enum class Plan { kFsrs, kFsrsTenADay, kEveryDay, kNever };

struct Outcome {
  long reviews = 0;
  double meanRecall = 0, lastDayRecall = 0;
};

record::Date Day(int day) { return record::DateOfDay(record::DayNumber({2027, 1, 4}) + day); }

Outcome Simulate(Plan plan, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<TrueRule> rules;
  for (int i = 0; i < kRules; ++i) {
    const double h = 0.5 + 5.5 * i / (kRules - 1);
    rules.push_back({h, h, 0});
  }
  record::RuleSchedule schedule;
  auto code = [](int i) { return std::to_string(i + 1); };
  for (int i = 0; i < kRules; ++i) schedule.Add({Day(0), {10, 0, 0}, 1, code(i), record::Rating::kAgain});
  auto review = [&](int i, int day) {
    TrueRule& rule = rules[static_cast<std::size_t>(i)];
    const double p = TrueRecall(rule, day);
    const bool recalled = uniform(rng) < p;
    rule.halfLife = recalled ? rule.halfLife * (1.5 + 2.0 * (1.0 - p))
                             : std::max(rule.firstHalfLife, rule.halfLife * 0.6);
    rule.last = day;
    schedule.Add(
        {Day(day), {10, 0, 0}, 1, code(i), recalled ? record::Rating::kGood : record::Rating::kAgain});
  };
  Outcome out;
  for (int day = 1; day <= kDays; ++day) {
    double sum = 0;
    for (const TrueRule& rule : rules) sum += TrueRecall(rule, day);
    out.meanRecall += sum / kRules / kDays;
    if (day == kDays) out.lastDayRecall = sum / kRules;
    std::vector<int> today;
    if (plan == Plan::kEveryDay) {
      for (int i = 0; i < kRules; ++i) today.push_back(i);
    } else if (plan != Plan::kNever) {
      for (const record::RuleState& due : record::DueRules(schedule, Day(day)))
        today.push_back(std::stoi(due.rule) - 1);
      if (plan == Plan::kFsrsTenADay && today.size() > 10) today.resize(10);
    }
    for (const int i : today) review(i, day);
    out.reviews += static_cast<long>(today.size());
  }
  return out;
}

}  // namespace

int main() {
  constexpr int kRuns = 200;
  const struct {
    const char* name;
    Plan plan;
  } plans[] = {{"FSRS-6, every rule due", Plan::kFsrs},
               {"FSRS-6, at most 10 a day", Plan::kFsrsTenADay},
               {"every missed rule every day", Plan::kEveryDay},
               {"never reviewed", Plan::kNever}};
  std::printf("%d rules missed on day 0, %d days, mean of %d simulated learners\n", kRules, kDays, kRuns);
  std::printf("%-30s %10s %18s %18s\n", "plan", "reviews", "mean recall", "recall on day 60");
  for (const auto& p : plans) {
    Outcome sum;
    for (int run = 0; run < kRuns; ++run) {
      const Outcome o = Simulate(p.plan, 1000u + static_cast<unsigned>(run));
      sum.reviews += o.reviews;
      sum.meanRecall += o.meanRecall / kRuns;
      sum.lastDayRecall += o.lastDayRecall / kRuns;
    }
    std::printf("%-30s %10.1f %17.1f%% %17.1f%%\n", p.name, static_cast<double>(sum.reviews) / kRuns,
                100 * sum.meanRecall, 100 * sum.lastDayRecall);
  }
  return 0;
}
