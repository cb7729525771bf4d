// Rule cards: the rule code of a blank, the ladder that turns a rule number
// into its record of REGLAS.DAT, that record's two texts, and the card drawn
// over the exercise area with the practice it may offer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tutor/rules/blank.h"
#include "tutor/rules/ladder.h"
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
  Text helpFile;  // the exercise's help file, for F1
};

// The card of blank `blankNumber` (from 1) over the exercise area; with
// `offerPractice`, a card whose rule is found offers its practice, and is
// shown again as the practice asks.
void ShowRuleCard(const RuleExercise& exercise, int blankNumber, bool offerPractice);

// The practice of the rule of REGLAS.DAT record `recordNumber` (from 1),
// answered with the exercise's keys: true when the card is to end, false
// when it is to be shown again.
bool PracticeRule(const RuleExercise& exercise, int recordNumber);

}  // namespace tutor
