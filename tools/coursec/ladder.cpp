// The record ladder and the grammar of rule codes.
#include "tools/coursec/ladder.h"

#include <cctype>
#include <utility>

#include "record/rule_record.h"

namespace coursec {

namespace {

// Translates between a rule's written code, its number and letter, and its record number. Both
// parsers hand the digits and letter to ParseBody; only the source parser then checks the letter
// against the ladder, whose sub-rule counts come from the gap between the first records of
// neighbouring rules. Callers read `error` only when nothing is returned, since a successful
// source parse may leave text in it.
constexpr char kTen = static_cast<char>(0xFE);  // "■" in a code stands for "10"

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits and an optional letter a-e, after any "■" has been taken off.
std::optional<RuleCode> ParseBody(std::string_view body, bool hundred, std::string* error) {
  std::size_t digits = 0;
  while (digits < body.size() && IsDigit(body[digits])) ++digits;
  // After "■" a single digit remains, so "5b" gives 5 + 100 = 105 with letter 1, and "0" gives
  // 100.
  const std::size_t maxDigits = hundred ? 1 : 2;
  if (digits == 0 || digits > maxDigits) {
    *error = "a rule code is a number 1 to 109 with an optional letter a to e";
    return std::nullopt;
  }
  RuleCode code;
  for (std::size_t i = 0; i < digits; ++i) code.number = code.number * 10 + (body[i] - '0');
  if (hundred) code.number += 100;
  std::string_view rest = body.substr(digits);
  if (rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'e') {
    code.hasLetter = true;
    code.letter = rest[0] - 'a';
  } else if (!rest.empty()) {
    *error = "a rule code ends in at most one letter a to e";
    return std::nullopt;
  }
  if (code.number < 1 || code.number > kHighestRule) {
    *error = "rule numbers go from 1 to 109";
    return std::nullopt;
  }
  return code;
}

}  // namespace

int FirstRecordOfRule(int number) { return record::RuleToRecord(number); }

// For rule 109 this asks the ladder about 110, so the ladder must also answer for one number past
// kHighestRule.
int SubRuleCount(int number) { return FirstRecordOfRule(number + 1) - FirstRecordOfRule(number); }

int RecordOf(const RuleCode& code) { return FirstRecordOfRule(code.number) + code.letter; }

std::optional<RuleCode> CodeOfRecord(int record) {
  for (int n = 1; n <= kHighestRule; ++n) {
    const int first = FirstRecordOfRule(n);
    const int count = SubRuleCount(n);
    if (record >= first && record < first + count) {
      // The first record of a rule with sub-rules comes back with an explicit "a". A code parsed
      // without a letter names the same record but compares unequal, because hasLetter differs.
      return RuleCode{n, record - first, count > 1};
    }
  }
  return std::nullopt;
}

std::optional<RuleCode> ParseSourceCode(std::string_view text, std::string* error) {
  std::optional<RuleCode> code = ParseBody(text, false, error);
  if (!code && text.size() >= 3 && IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2])) {
    // Three digits: 100 to 109 (the catalogue writes them with "■").
    if (text[0] == '1' && text[1] == '0') {
      // Dropping "10" leaves what follows "■" in the catalogue: "105b" is parsed as "5b".
      code = ParseBody(text.substr(2), true, error);
    } else {
      *error = "rule numbers go from 1 to 109";
    }
  }
  if (!code) return std::nullopt;
  const int count = SubRuleCount(code->number);
  if (code->hasLetter && count == 1) {
    *error = "rule " + std::to_string(code->number) + " has no sub-rules: write it without a letter";
    return std::nullopt;
  }
  // Letters count from 0, so three sub-rules allow 0 to 2, a to c. A missing letter is 0 and
  // passes as the first sub-rule.
  if (code->letter >= count) {
    *error = "rule " + std::to_string(code->number) + " has sub-rules a to " +
             std::string(1, static_cast<char>('a' + count - 1)) + " only";
    return std::nullopt;
  }
  return code;
}

std::optional<RuleCode> ParseCatalogueCode(std::string_view bytes, std::string* error) {
  while (!bytes.empty() && bytes.front() == ' ') bytes.remove_prefix(1);
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  if (bytes.empty()) {
    *error = "the rule code is empty";
    return std::nullopt;
  }
  if (bytes.front() == kTen) return ParseBody(bytes.substr(1), true, error);
  return ParseBody(bytes, false, error);
}

std::string SourceText(const RuleCode& code) {
  std::string text = std::to_string(code.number);
  if (code.hasLetter) text += static_cast<char>('a' + code.letter);
  return text;
}

std::string CatalogueText(const RuleCode& code) {
  std::string text = code.number >= 100 ? std::string(1, kTen) + std::to_string(code.number - 100)
                                        : std::to_string(code.number);
  if (code.hasLetter) text += static_cast<char>('a' + code.letter);
  // Numbers up to 109 never need more than three bytes, so this only pads: 7 becomes "7" and two
  // blanks, while 105b fills all three.
  text.resize(3, ' ');
  return text;
}

}  // namespace coursec
