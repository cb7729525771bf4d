// FSRS-6: the forgetting curve R(t, S) = (1 + F t / S)^-w20 with
// F = 0.9^(-1 / w20) - 1, so that R(S, S) = 90 %; stability after recall,
// after a lapse and within a day; difficulty with linear damping and mean
// reversion to the difficulty of a first "easy".
#include "record/fsrs.h"

#include <algorithm>
#include <cmath>

namespace record {

namespace {

// Turns review ratings into stability and difficulty, and stability into days until the next
// review. First seeds the memory, Next updates it through Recall, and IntervalDays inverts the
// Recall curve. The caller holds the memory and passes it back review by review. Stability stays
// at or above this floor because Recall divides by it and Next raises it to negative powers.
constexpr double kMinStability = 0.001;

int Grade(Rating rating) { return static_cast<int>(rating); }

}  // namespace

Scheduler::Scheduler(const std::array<double, 21>& w, double retention)
    : w_(w), retention_(retention), decay_(-w[20]), factor_(std::pow(0.9, 1.0 / -w[20]) - 1.0) {}

double Scheduler::InitialDifficulty(Rating rating) const {
  return w_[4] - std::exp(w_[5] * (Grade(rating) - 1)) + 1.0;
}

MemoryState Scheduler::First(Rating rating) const {
  return {std::max(w_[static_cast<std::size_t>(Grade(rating) - 1)], kMinStability),
          std::clamp(InitialDifficulty(rating), 1.0, 10.0)};
}

MemoryState Scheduler::Next(const MemoryState& memory, long elapsedDays, Rating rating) const {
  const double s = memory.stability, d = memory.difficulty;
  const int g = Grade(rating);
  double next = 0;
  if (elapsedDays < 1) {
    double increase = std::exp(w_[17] * (g - 3 + w_[18])) * std::pow(s, -w_[19]);
    // A same-day good or easy never lowers stability; again and hard may.
    if (g >= 3) increase = std::max(increase, 1.0);
    next = s * increase;
  } else {
    const double r = Recall(memory, static_cast<double>(elapsedDays));
    if (rating == Rating::kAgain) {
      const double longTerm =
          w_[11] * std::pow(d, -w_[12]) * (std::pow(s + 1, w_[13]) - 1) * std::exp(w_[14] * (1 - r));
      // The cap keeps a lapse from raising stability: with the defaults it is s / 1.285, about 78
      // % of the old value.
      next = std::min(longTerm, s / std::exp(w_[17] * w_[18]));
    } else {
      const double hard = rating == Rating::kHard ? w_[15] : 1.0;
      const double easy = rating == Rating::kEasy ? w_[16] : 1.0;
      // Growth shrinks as difficulty rises, and is larger the further recall had fallen; at r = 1
      // it would be zero.
      next = s * (1 + std::exp(w_[8]) * (11 - d) * std::pow(s, -w_[9]) * (std::exp(w_[10] * (1 - r)) - 1) *
                          hard * easy);
    }
  }
  // The step fades as d nears 10. With the defaults, again at d = 5 adds 2.0966 * 2 * 5 / 9 =
  // 2.33.
  const double damped = d + -w_[6] * (g - 3) * (10 - d) / 9;
  const double reverted = w_[7] * InitialDifficulty(Rating::kEasy) + (1 - w_[7]) * damped;
  return {std::max(next, kMinStability), std::clamp(reverted, 1.0, 10.0)};
}

double Scheduler::Recall(const MemoryState& memory, double elapsedDays) const {
  return std::pow(1 + factor_ * std::max(elapsedDays, 0.0) / memory.stability, decay_);
}

int Scheduler::IntervalDays(const MemoryState& memory) const {
  // Solves Recall = retention_ for the days. At 0.9 the power term equals factor_, so the interval
  // is the stability itself: 3.26 rounds to 3 days.
  const double days = memory.stability / factor_ * (std::pow(retention_, 1 / decay_) - 1);
  return static_cast<int>(std::clamp(std::round(days), 1.0, static_cast<double>(kMaxIntervalDays)));
}

}  // namespace record
