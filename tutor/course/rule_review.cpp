// The rules that come back: every graded attempt and every practice of a
// named learner appends a review of each rule it met to the learner's review
// log, and after the welcome the rules due today are offered for review, each
// with its card and its practice.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "record/review_log.h"
#include "tutor/course/course_state.h"
#include "tutor/rules/rulecard.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

// At most this many rules in one review.
constexpr std::size_t kRulesAtATime = 10;

record::Date Today() {
  const pc::Date date = pc::GetDate();
  return {date.year, date.month, date.day};
}

record::Time Now() {
  const pc::TimeOfDay time = pc::GetTime();
  return {time.hour, time.minute, time.second};
}

std::string RecordedCode(const Text& ruleCodes, int blankNumber) {
  return record::RecordedRuleCode(ReadRuleCode(ruleCodes, blankNumber).shown.View());
}

// The rating of a card's practices: good when the first was all right, hard
// when a later one was, again otherwise; none without a practice answered.
bool RatingOf(const CardPractices& practices, record::Rating& rating) {
  if (practices.answered == 0) return false;
  rating = practices.firstRight   ? record::Rating::kGood
           : practices.laterRight ? record::Rating::kHard
                                  : record::Rating::kAgain;
  return true;
}

// A rule due for review and where the course explains it: the first exercise
// with a blank of that rule.
struct DueRule {
  std::string rule;
  std::uint8_t exercise = 0;
  int blank = 0;
};

}  // namespace

bool Course::OffersPractice(BlankKind kind) { return kind != BlankKind::kPunctuation; }

void Course::AppendReviews(const std::vector<record::ReviewEntry>& reviews) {
  if (reviews.empty()) return;
  std::string lines;
  for (const record::ReviewEntry& review : reviews) {
    if (!lines.empty()) lines += '\n';
    lines += record::FormatReviewEntry(review);
  }
  // One write: a crash keeps all of them or none.
  if (pc::AppendLine(record::kReviewFile, lines) != pc::kOk) {
    // The learner goes on; the schedule lacks these reviews.
    MessageDialog(0, 12, Cp("Problema : no se pudo anotar el repaso en Reviews.csv"), Text("Ok"), Text(),
                  false);
  }
}

void Course::RecordReviews() {
  std::vector<bool> wrong(static_cast<std::size_t>(position.PageStart()) + 1, false);
  for (std::size_t i = 0; i < errors.Size(); ++i) {
    const int blank = errors[i].blank;
    if (!errors[i].pageMark && blank >= 1 && static_cast<std::size_t>(blank) < wrong.size()) {
      wrong[static_cast<std::size_t>(blank)] = true;
    }
  }
  // The blanks of the pages answered, those of a page left unanswered not.
  std::vector<record::BlankResult> blanks;
  for (int blank = 1; blank <= position.PageStart(); ++blank) {
    blanks.push_back({RecordedCode(record.ruleCodes, blank), !wrong[static_cast<std::size_t>(blank)]});
  }
  AppendReviews(record::ReviewsFromAttempt(Today(), Now(), courseNumber, blanks));
}

void Course::RecordPractices(const Text& ruleCodes, int blankNumber, const CardPractices& practices) {
  record::Rating rating = record::Rating::kGood;
  if (!keepRecord || !RatingOf(practices, rating)) return;
  const std::string rule = RecordedCode(ruleCodes, blankNumber);
  if (rule == "?") return;
  AppendReviews({record::ReviewEntry{Today(), Now(), courseNumber, rule, rating}});
}

void Course::OfferRuleReview() {
  if (!keepRecord) return;
  std::vector<std::uint8_t> bytes;
  std::string log;
  if (pc::ReadWholeFile(record::kReviewFile, bytes) == pc::kOk) log.assign(bytes.begin(), bytes.end());
  record::FileWarnings warnings{std::string(record::kReviewFile)};
  const record::RuleSchedule schedule = record::ReadSchedule(log, warnings);
  // The key that ended the welcome is still waiting.
  FlushKeyboard();
  const auto frame = [] {
    LoadScreenFile("GF_PRES.SCR");
    DropShadow(4, 5, 77, 22);
  };
  if (warnings.Count() > 0) {
    frame();
    MessageDialog(0, 12,
                  Text("Aviso : ") +
                      IntToText(static_cast<std::int16_t>(std::min<long>(warnings.Count(), 9999))) +
                      Cp(warnings.Count() == 1 ? " línea dañada de Reviews.csv no se tiene en cuenta"
                                               : " líneas dañadas de Reviews.csv no se tienen en cuenta"),
                  Text("Ok"), Text(), false);
  }

  // The exercises of the catalogue, for the first blank of each rule.
  std::array<ExerciseRecord, kExerciseCount> exercises;
  for (std::uint8_t e = 0; e < kExerciseCount; ++e) {
    std::array<std::uint8_t, kExerciseRecordSize> record{};
    if (catalogue.Read(e, record) == pc::kOk) exercises[e] = ParseExerciseRecord(record);
  }
  std::vector<DueRule> due;
  for (const record::RuleState& state : record::DueRules(schedule, Today())) {
    if (state.course != courseNumber) continue;
    bool found = false;
    for (std::uint8_t e = 0; e < kExerciseCount && !found; ++e) {
      if (!OffersPractice(kinds[e])) continue;
      const int blanks = static_cast<int>(exercises[e].solution.Length());
      for (int b = 1; b <= blanks && !found; ++b) {
        if (RecordedCode(exercises[e].ruleCodes, b) == state.rule) {
          due.push_back({state.rule, e, b});
          found = true;
        }
      }
    }
  }

  if (due.empty() && !reviewFirst) return;
  frame();
  if (due.empty()) {
    MessageDialog(0, 12, Text("No tiene reglas para repasar hoy"), Text("Ok"), Text(), false);
    return;
  }
  if (!reviewFirst) {
    const std::size_t count = std::min<std::size_t>(due.size(), 9999);
    const Text offer = Text("Tiene ") + IntToText(static_cast<std::int16_t>(count)) +
                       (count == 1 ? " regla" : " reglas") + " para repasar";
    // Centred over the line of how to answer, which sets the box's width.
    const Text how = Cp("Use ← → y  ◄─┘ <Enter> para responder");
    const std::size_t pad = how.Length() + 4 > offer.Length() ? (how.Length() + 4 - offer.Length()) / 2 : 0;
    const Text side = RepeatText(static_cast<std::uint8_t>(pad), " ");
    if (!MessageDialog(0, 12, side + offer + side + "|" + how, Text("Repasar"), Text("Ejercicios"), false)) {
      return;
    }
  }

  // The most overdue of them, the rest on a later start.
  if (due.size() > kRulesAtATime) due.resize(kRulesAtATime);
  for (std::size_t i = 0; i < due.size(); ++i) {
    const ExerciseRecord& exercise = exercises[due[i].exercise];
    frame();
    PaperScheme(2);
    WriteCentred(Text(" Repaso : regla ") + IntToText(static_cast<std::int16_t>(i + 1)) + " de " +
                     IntToText(static_cast<std::int16_t>(due.size())) + " ",
                 3);
    PaperScheme(1);
    const RuleExercise shown{exercise.letters, exercise.ruleCodes, kinds[due[i].exercise],
                             HelpFileName(due[i].exercise)};
    CardPractices practices;
    ShowRuleCard(shown, due[i].blank, true, &practices);
    RecordPractices(exercise.ruleCodes, due[i].blank, practices);
    // A card left with Esc before any practice was answered leaves the review.
    if (practices.leftWithEsc && practices.answered == 0) break;
  }
  FlushKeyboard();
}

}  // namespace tutor
