#include "pc/graphics/area_print.h"

#include <cstring>

namespace pc {
namespace {

constexpr std::uint64_t kMultiplier = 0xD6E8FEB86659FD93u;

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 32;
  x *= kMultiplier;
  x ^= x >> 32;
  x *= kMultiplier;
  return x ^ (x >> 32);
}

std::uint64_t Word(const std::uint8_t* p, std::size_t n) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

}  // namespace

std::uint64_t AreaPrint(const std::uint8_t* p, std::size_t stride, std::size_t width, int lines) {
  std::uint64_t print = 0x9E3779B97F4A7C15u;
  for (int y = 0; y < lines; ++y, p += stride) {
    std::size_t x = 0;
    for (; x + 8 <= width; x += 8) print = Mix(print ^ Word(p + x, 8));
    // A short last word carries its length, so that it differs from the
    // same bytes followed by zeros.
    if (x < width) print = Mix(print ^ Word(p + x, width - x) ^ (std::uint64_t{width - x} << 56));
  }
  return print;
}

std::uint64_t FramePrint(const Framebuffer& fb) {
  const std::uint8_t* p = fb.pixels.data();
  const std::size_t n = fb.pixels.size();
  // Four independent lanes, 32 bytes a step, so that the multiplications
  // overlap: a whole screen costs some tens of microseconds.
  std::uint64_t lanes[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int l = 0; l < 4; ++l) lanes[l] = Mix(lanes[l] ^ Word(p + i + 8 * l, 8));
  }
  std::uint64_t print = AreaPrint(p + i, 0, n - i, 1);
  for (std::uint64_t lane : lanes) print = Mix(print ^ lane);
  print = Mix(print ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(fb.width)) << 32 |
                       static_cast<std::uint32_t>(fb.height)));
  return Mix(print ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(fb.maxColor)));
}

}  // namespace pc
