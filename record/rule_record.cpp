// The record ladder and the plain line of a card's statement.
#include "record/rule_record.h"

#include <array>
#include <cstdint>

namespace record {

namespace {

struct LadderStep {
  int above;
  int add;
};

// Rules with lettered sub-rules take one record per sub-rule; each step
// makes room for the extra records of the rules below it. Each step compares
// the value left by the steps above it.
constexpr std::array<LadderStep, 14> kLadder{{{18, 3},
                                              {22, 4},
                                              {39, 1},
                                              {44, 1},
                                              {65, 1},
                                              {67, 2},
                                              {80, 1},
                                              {82, 2},
                                              {85, 3},
                                              {105, 1},
                                              {107, 3},
                                              {111, 1},
                                              {120, 1},
                                              {129, 2}}};

constexpr auto kHighlight = static_cast<std::uint8_t>(0xFD);
constexpr auto kForcedBreak = static_cast<std::uint8_t>(0xFA);

}  // namespace

int RuleToRecord(int ruleNumber) {
  int r = ruleNumber;
  for (const LadderStep& step : kLadder) {
    if (r > step.above) r += step.add;
  }
  return r;
}

int RecordOfRuleCode(std::string_view code) {
  std::size_t digits = 0;
  int number = 0;
  while (digits < code.size() && digits < 3 && code[digits] >= '0' && code[digits] <= '9') {
    number = number * 10 + (code[digits++] - '0');
  }
  int offset = 0;
  if (digits + 1 == code.size() && code[digits] >= 'a' && code[digits] <= 'e') {
    offset = code[digits] - 'a';
  } else if (digits != code.size()) {
    return 0;
  }
  return number >= 1 && number <= 255 ? RuleToRecord(number) + offset : 0;
}

std::string PlainStatement(std::string_view statement) {
  std::string plain;
  for (const char c : statement) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kHighlight) continue;
    const char put = (byte == kForcedBreak || byte < 0x20) ? ' ' : c;
    if (put == ' ' && (plain.empty() || plain.back() == ' ')) continue;
    plain += put;
  }
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

}  // namespace record
