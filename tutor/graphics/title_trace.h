// What the last title screen did, kept for tests and the benchmark: its
// passes, where its circles stood after they were built, and the extremes
// of its scatter jumps.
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

const TitleTrace& LastTitleTrace();

}  // namespace tutor
