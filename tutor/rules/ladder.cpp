// The record ladder, shared by the rule cards and the course compiler.
#include "tutor/rules/ladder.h"

#include <array>

namespace tutor {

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

}  // namespace

int RuleToRecord(int ruleNumber) {
  int r = ruleNumber;
  for (const LadderStep& step : kLadder) {
    if (r > step.above) r += step.add;
  }
  return r;
}

}  // namespace tutor
