// What a title screen did, for tests and the benchmark: its passes, where
// its circles stood after they were built, and the extremes of its scatter
// jumps. Only a trace that a test has set is written; the program sets none,
// so its title screens record nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tutor {

struct TitleTrace {
  int revolvePasses = 0;
  int scatterPasses = 0;
  int retraceWaits = 0;
  // Top left corner (x, y) of circle i = 1..n before the first pass.
  std::vector<std::pair<int, int>> startCorners;
  // The captured image of each circle (imagesize bytes: a 4-byte header,
  // then one byte a pixel).
  std::vector<std::vector<std::uint8_t>> images;
  int minJumpX = 0, maxJumpX = 0, minJumpY = 0, maxJumpY = 0;
};

// The trace each title screen clears and fills from then on (nullptr: none).
void SetTitleTrace(TitleTrace* trace);

}  // namespace tutor
