// Rule cards: the rule code of a blank, the ladder that turns a rule number
// into its record of REGLAS.DAT, that record's two texts, and the card drawn
// over the exercise area with the practice it may offer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "record/rule_record.h"
#include "tutor/rules/blank.h"
#include "tutor/rules/forms.h"
#include "tutor/text/bounded_text.h"

namespace tutor {

inline constexpr std::size_t kRuleRecordSize = 512;

struct RuleCode {
  Text shown;            // the trimmed code with a leading "■" written as "10"
  int ruleNumber = 0;    // 0 when the code names no rule
  int letterOffset = 0;  // "a" or none 0, "b" 1 ... "e" 4
  // The record of REGLAS.DAT (from 1), or 0 when the code names no rule.
  int RecordNumber() const;
};

// The code of blank `blankNumber` (from 1): characters 3k-2 to 3k of ruleCodes.
RuleCode ReadRuleCode(const Text& ruleCodes, int blankNumber);

struct RuleRecord {
  Text statement;
  Text examples;  // examples, then optionally "■" and the words to watch
};

RuleRecord ParseRuleRecord(std::span<const std::uint8_t> bytes);

// The exercise whose blank the card explains, as the card and its practice
// need it.
struct RuleExercise {
  BoundedText<40> letters;  // the letter items, "|" between them: the practice's keys
  Text ruleCodes;           // three characters of rule code per blank
  BlankKind kind = BlankKind::kLetters;
  Text helpFile;                      // the exercise's help file, for F1
  const FormGroups* forms = nullptr;  // the course's forms, for a forms practice
};

// What the practices made from one showing of a card gave: how many were
// answered to their last blank, whether the first of them had every blank
// right and whether a later one had, and whether the card was left with Esc
// rather than ended by a practice answered right.
struct CardPractices {
  int answered = 0;
  bool firstRight = false;
  bool laterRight = false;
  bool leftWithEsc = false;
};

// The card of blank `blankNumber` (from 1) over the exercise area; with
// `offerPractice`, a card whose rule is found offers its practice, and is
// shown again as the practice asks. `practices`, when given, gathers what
// the practices gave.
void ShowRuleCard(const RuleExercise& exercise, int blankNumber, bool offerPractice,
                  CardPractices* practices = nullptr);

// The practice of the rule of REGLAS.DAT record `recordNumber` (from 1),
// answered with the exercise's keys: true when the card is to end, false
// when it is to be shown again. `result`, when given, says whether the
// practice was answered to its last blank with every blank right, with some
// wrong, or given up with Esc.
enum class PracticeResult { kGivenUp, kRight, kWrong };
bool PracticeRule(const RuleExercise& exercise, int recordNumber, PracticeResult* result = nullptr);

}  // namespace tutor
