// Rule codes and the record ladder: how a blank's rule code ("18c", "■5b")
// names a record of REGLAS.DAT, and which rules have lettered sub-rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace coursec {

inline constexpr int kHighestRule = 109;

struct RuleCode {
  int number = 0;  // 1 .. 109
  int letter = 0;  // 0 for no letter or "a", 1 for "b" ... 4 for "e"
  bool hasLetter = false;

  bool operator==(const RuleCode&) const = default;
};

// The first record (from 1) of rule n, by the fixed ladder.
int FirstRecordOfRule(int number);
// How many records (sub-rules a, b, ...) rule n takes: 1 for a plain rule.
int SubRuleCount(int number);
// The record number of a code: its rule's first record plus the letter.
int RecordOf(const RuleCode& code);
// The code whose record is `record`, with its letter when the rule has
// sub-rules; nothing for a record no rule reaches.
std::optional<RuleCode> CodeOfRecord(int record);

// A code as the sources write it: "7", "18c", "105b". On a fault returns
// nothing and says why in `error`. The letter must be one the ladder gives.
std::optional<RuleCode> ParseSourceCode(std::string_view text, std::string* error);
// A 3-byte code of the catalogue (code page 437, "■" for "10", blanks as
// filler). Only the grammar is checked here, as the tutor reads it.
std::optional<RuleCode> ParseCatalogueCode(std::string_view bytes, std::string* error);

// "7", "18c", "105b" (the letter only when the code has one).
std::string SourceText(const RuleCode& code);
// Three bytes, left-justified and blank-filled, "■" standing for "10".
std::string CatalogueText(const RuleCode& code);

}  // namespace coursec
