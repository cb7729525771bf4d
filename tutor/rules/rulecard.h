// Rule cards: the rule code of a blank, the ladder that turns a rule number
// into its record of REGLAS.DAT, and that record's two texts. The card itself
// is an operation of the course (Course::RuleCard).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tutor/rules/bounded_text.h"
#include "tutor/rules/ladder.h"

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

}  // namespace tutor
