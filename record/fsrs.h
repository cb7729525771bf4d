// The scheduler of rules: FSRS version 6 with its published default
// parameters (no training), from its published formulas. A rule's memory
// is its stability (the days until its recall falls to 90 %) and its
// difficulty (1 to 10); each review, rated again, hard, good or easy, gives
// the next, and the interval to the next review is rounded to whole days,
// at least one, for a desired retention of 90 %.
#pragma once

#include <array>

namespace record {

enum class Rating : int { kAgain = 1, kHard = 2, kGood = 3, kEasy = 4 };

struct MemoryState {
  double stability = 0;   // days
  double difficulty = 0;  // 1 to 10
};

// FSRS-6's default parameters w0 to w20.
inline constexpr std::array<double, 21> kFsrsDefaults = {
    0.2172, 1.1771, 3.2602, 16.1507, 7.0114, 0.57,   2.0966, 0.0069, 1.5261, 0.112, 1.0178,
    1.849,  0.1133, 0.3127, 2.2934,  0.2191, 3.0004, 0.7536, 0.3332, 0.1437, 0.2};
inline constexpr double kDesiredRetention = 0.9;
inline constexpr int kMaxIntervalDays = 36500;

class Scheduler {
 public:
  explicit Scheduler(const std::array<double, 21>& w = kFsrsDefaults, double retention = kDesiredRetention);
  // The memory after a rule's first review.
  [[nodiscard]] MemoryState First(Rating rating) const;
  // The memory after a review `elapsedDays` after the one before (0: the
  // same day, which counts as a short-term review).
  [[nodiscard]] MemoryState Next(const MemoryState& memory, long elapsedDays, Rating rating) const;
  // The probability of recall `elapsedDays` after the last review.
  [[nodiscard]] double Recall(const MemoryState& memory, double elapsedDays) const;
  // Whole days to the next review: at least one, at most kMaxIntervalDays.
  [[nodiscard]] int IntervalDays(const MemoryState& memory) const;

 private:
  [[nodiscard]] double InitialDifficulty(Rating rating) const;
  std::array<double, 21> w_;
  double retention_;
  double decay_, factor_;
};

}  // namespace record
