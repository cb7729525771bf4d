#include "pc/graphics/area_print.h"

#include <bit>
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
  // Eight independent lanes, 64 bytes a step, each word taken in with one
  // rotation and one multiplication (a bijection of the lane, so a single
  // changed word always changes it), and the lanes mixed fully at the end:
  // a 640x480 screen costs some fifteen microseconds.
  std::uint64_t lanes[8] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u,
                            0x082EFA98EC4E6C89u, 0x452821E638D01377u, 0xBE5466CF34E90C6Cu,
                            0xC0AC29B7C97C50DDu, 0x3F84D5B5B5470917u};
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l) lanes[l] = std::rotl(lanes[l] ^ Word(p + i + 8 * l, 8), 29) * kMultiplier;
  }
  std::uint64_t print = AreaPrint(p + i, 0, n - i, 1);
  for (std::uint64_t lane : lanes) print = Mix(print ^ lane);
  print = Mix(print ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(fb.width)) << 32 |
                       static_cast<std::uint32_t>(fb.height)));
  return Mix(print ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(fb.maxColor)));
}

}  // namespace pc
