// The scheduler of rules against reference values of FSRS-6, and the review
// log: its line, a cut-off last line, the reviews of an attempt, the rules
// due and the report's share.
//
// The reference values come from tests/record/fsrs_reference.py, a
// transcription of the published FSRS-6 formulas and default parameters of
// its own; the first of them can be checked by hand: a first "good" has the
// stability w2 = 3.2602 days (3 days to the next review), a first "again"
// w0 = 0.2172 (one day, the least), a first "easy" w3 = 16.1507.
#include "record/fsrs.h"

#include <gtest/gtest.h>

#include "record/review_log.h"

namespace {

using record::Rating;

struct Step {
  long day;
  Rating rating;
  double stability, difficulty;
  int interval;
  double recallWhenDue;
};

TEST(Fsrs, MatchesTheReferenceValuesOfThePublishedAlgorithm) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } sequences[] = {
      {"good", {{0, Rating::kGood, 3.260200, 4.884632, 3, 0.906001}}},
      {"again", {{0, Rating::kAgain, 0.217200, 7.011400, 1, 0.750751}}},
      {"easy", {{0, Rating::kEasy, 16.150700, 2.482439, 16, 0.900689}}},
      {"good, good when due, good when due",
       {{0, Rating::kGood, 3.260200, 4.884632, 3, 0.906001},
        {3, Rating::kGood, 11.326707, 4.868057, 11, 0.902141},
        {14, Rating::kGood, 36.823655, 4.851596, 37, 0.899647}}},
      {"again, good the same day, good the next",
       {{0, Rating::kAgain, 0.217200, 7.011400, 1, 0.750751},
        {0, Rating::kGood, 0.347700, 6.980150, 1, 0.803033},
        {1, Rating::kGood, 1.954239, 6.949116, 2, 0.898284}}},
      {"good, again when due, good the next day",
       {{0, Rating::kGood, 3.260200, 4.884632, 3, 0.906001},
        {3, Rating::kAgain, 1.098826, 7.234919, 1, 0.906780},
        {4, Rating::kGood, 2.973099, 7.202127, 3, 0.899335}}},
      {"hard, good five days after it fell due",
       {{0, Rating::kHard, 1.177100, 6.243133, 1, 0.911520},
        {6, Rating::kGood, 8.870431, 6.217184, 9, 0.898927}}},
  };
  const record::Scheduler scheduler;
  for (const auto& sequence : sequences) {
    record::MemoryState memory;
    long last = 0;
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
      const Step& step = sequence.steps[i];
      memory = i == 0 ? scheduler.First(step.rating) : scheduler.Next(memory, step.day - last, step.rating);
      last = step.day;
      EXPECT_NEAR(memory.stability, step.stability, 1e-5) << sequence.name << ", review " << i + 1;
      EXPECT_NEAR(memory.difficulty, step.difficulty, 1e-5) << sequence.name << ", review " << i + 1;
      EXPECT_EQ(scheduler.IntervalDays(memory), step.interval) << sequence.name << ", review " << i + 1;
      EXPECT_NEAR(scheduler.Recall(memory, step.interval), step.recallWhenDue, 1e-5) << sequence.name;
    }
  }
  // The curve passes 90 % at the stability, whatever it is.
  for (const double s : {0.5, 3.0, 400.0}) EXPECT_NEAR(scheduler.Recall({s, 5}, s), 0.9, 1e-12) << s;
}

TEST(ReviewLog, LinesWrittenReadBackAndRefused) {
  record::ReviewEntry entry{{2027, 1, 4}, {10, 15, 0}, 1, "19e", Rating::kAgain};
  const std::string line = record::FormatReviewEntry(entry);
  EXPECT_EQ(line, "2027-01-04T10:15:00,1,19e,1");
  record::ReviewEntry back;
  ASSERT_TRUE(record::ParseReviewEntry(line, back));
  EXPECT_EQ(record::FormatReviewEntry(back), line);
  for (const char* bad :
       {"", "2027-01-04T10:15:00,1,19e", "2027-01-04T10:15:00,1,19e,5", "2027-01-04T10:15:00,1,?,3",
        "2027-01-04T10:15:00,0,19e,3", "2027-01-04T10:15:00,1,19E,3", "2027-01-04T10:15:00,1,19e,3,",
        "2027-02-29T10:15:00,1,19e,3"}) {
    EXPECT_FALSE(record::ParseReviewEntry(bad, back)) << bad;
  }
}

TEST(ReviewLog, ACutOffLastLineIsSkippedWithAWarning) {
  record::FileWarnings warnings("tutor: Ana/Reviews.csv");
  const record::RuleSchedule schedule = record::ReadSchedule(
      "2027-01-04T10:15:00,1,19e,1\n2027-01-04T10:16:00,1,12,3\n2027-01-05T09:", warnings);
  EXPECT_EQ(warnings.Text(), "tutor: Ana/Reviews.csv line 3: cut short, skipped\n");
  EXPECT_EQ(schedule.Rules().size(), 2u);
}

TEST(ReviewLog, AnAttemptGivesOneReviewARuleGoodOnlyWhenAllItsBlanksWereRight) {
  const std::vector<record::BlankResult> blanks = {{"19e", true}, {"12", true}, {"19e", false}, {"?", false},
                                                   {"", false},   {"12", true}, {"7a", false}};
  const auto reviews = record::ReviewsFromAttempt({2027, 1, 4}, {10, 0, 0}, 2, blanks);
  ASSERT_EQ(reviews.size(), 3u);
  const std::pair<const char*, Rating> expected[] = {
      {"19e", Rating::kAgain}, {"12", Rating::kGood}, {"7a", Rating::kAgain}};
  for (std::size_t i = 0; i < reviews.size(); ++i) {
    EXPECT_EQ(reviews[i].rule, expected[i].first);
    EXPECT_EQ(reviews[i].rating, expected[i].second) << reviews[i].rule;
    EXPECT_EQ(reviews[i].course, 2);
  }
}

TEST(ReviewLog, RulesFallDueOnLaterDaysMostOverdueFirst) {
  record::RuleSchedule schedule;
  auto review = [&](int day, const char* rule, Rating rating, int course = 1) {
    schedule.Add(
        {record::DateOfDay(record::DayNumber({2027, 1, 1}) + day), {10, 0, 0}, course, rule, rating});
  };
  review(0, "19e", Rating::kAgain);   // "vibía" wrong on day 1: due the next day
  review(0, "12", Rating::kGood);     // due in 3 days
  review(0, "12", Rating::kGood, 2);  // the same code in another course is another rule
  const auto on = [](int day) { return record::DateOfDay(record::DayNumber({2027, 1, 1}) + day); };
  EXPECT_TRUE(record::DueRules(schedule, on(0)).empty()) << "nothing falls due on the day it was reviewed";
  const auto tomorrow = record::DueRules(schedule, on(1));
  ASSERT_EQ(tomorrow.size(), 1u);
  EXPECT_EQ(tomorrow[0].rule, "19e");
  const auto later = record::DueRules(schedule, on(5));
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[0].rule, "19e") << "the lowest recall first";
  // Answered right when due, the next interval is longer than the first;
  // wrong, shorter.
  const long first = record::DayNumber(tomorrow[0].due) - record::DayNumber(tomorrow[0].last);
  record::RuleSchedule right = schedule, wrong = schedule;
  right.Add({on(1), {9, 0, 0}, 1, "19e", Rating::kGood});
  wrong.Add({on(3), {9, 0, 0}, 1, "12", Rating::kAgain});
  const record::RuleState& r = right.Rules().at({1, "19e"});
  EXPECT_GT(record::DayNumber(r.due) - record::DayNumber(r.last), first);
  const record::RuleState& w = wrong.Rules().at({1, "12"});
  EXPECT_LT(record::DayNumber(w.due) - record::DayNumber(w.last), 3);
  EXPECT_EQ(w.lapses, 1);

  const record::RuleReport report = record::ReportRules(wrong, on(3));
  EXPECT_EQ(report.rules, 3);
  EXPECT_EQ(report.due, 2) << "19e (due on day 1) and the course-2 12 (due on day 3)";
  EXPECT_EQ(report.known, 2) << "the 12 reviewed that day, and the course-2 12 at 90.6 %";
  EXPECT_EQ(record::RulesText(report),
            "  Reglas repasadas: 3, sabidas 2, para repasar 2\n  Más olvidadas: 12 (1 vez)\n");
}

}  // namespace
