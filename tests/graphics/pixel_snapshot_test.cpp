// Telling frames apart: the half-size copy of the framebuffer that the window
// compares frames with sees every changed pixel, and where it is; the
// fingerprints the terminal keeps instead see any change of a byte, of the
// size or of the colour count.
#include "pc/graphics/pixel_snapshot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "pc/graphics/area_print.h"

namespace {

pc::Framebuffer Screen(int w, int h, int maxColor = 15) {
  pc::Framebuffer fb;
  fb.width = w;
  fb.height = h;
  fb.maxColor = maxColor;
  fb.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  for (std::size_t i = 0; i < fb.pixels.size(); ++i)
    fb.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 3) % 16);
  return fb;
}

struct Change {
  const char* what;
  int w, h;
  std::vector<std::pair<int, int>> pixels;  // (x, y) given another colour
  int x, y, width, height;                  // the area expected
};

TEST(PixelSnapshot, FindsEveryChangedPixelAndTheAreaAroundThem) {
  const Change cases[] = {
      {"nothing", 640, 480, {}, 0, 0, 0, 0},
      {"the first pixel", 640, 480, {{0, 0}}, 0, 0, 1, 1},
      {"the last pixel", 640, 480, {{639, 479}}, 639, 479, 1, 1},
      {"an odd pixel of an odd-sized screen", 37, 5, {{36, 2}}, 36, 2, 1, 1},
      {"an even pixel of an odd-sized screen", 37, 5, {{35, 4}}, 35, 4, 1, 1},
      {"two corners", 720, 348, {{3, 10}, {700, 300}}, 3, 10, 698, 291},
      {"a row past 1024 pixels", 1100, 3, {{1050, 1}}, 1050, 1, 1, 1},
  };
  for (const Change& c : cases) {
    pc::Framebuffer fb = Screen(c.w, c.h);
    pc::PixelSnapshot shown;
    shown.Take(fb);
    ASSERT_TRUE(shown.Matches(fb)) << c.what;
    for (auto [x, y] : c.pixels) {
      auto& p = fb.pixels[static_cast<std::size_t>(y) * c.w + x];
      p = static_cast<std::uint8_t>((p + 1) % 16);
    }
    EXPECT_EQ(shown.Matches(fb), c.pixels.empty()) << c.what;
    int x, y, w, h;
    EXPECT_EQ(shown.ChangedArea(fb, x, y, w, h), !c.pixels.empty()) << c.what;
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{c.x, c.y, c.width, c.height})) << c.what;
    shown.Take(fb);
    EXPECT_TRUE(shown.Matches(fb)) << c.what << ", taken again";
  }
}

TEST(PixelSnapshot, AnotherSizeOrColourCountNeverMatches) {
  pc::PixelSnapshot shown;
  EXPECT_FALSE(shown.Matches(Screen(640, 480))) << "nothing taken yet";
  shown.Take(Screen(640, 480));
  EXPECT_FALSE(shown.Matches(Screen(640, 350)));
  EXPECT_FALSE(shown.Matches(Screen(640, 480, 1)));
  int x, y, w, h;
  EXPECT_FALSE(shown.ChangedArea(Screen(640, 350), x, y, w, h));
  shown.Clear();
  EXPECT_TRUE(shown.Empty());
  EXPECT_FALSE(shown.Matches(Screen(640, 480))) << "after Clear";
}

TEST(FramePrint, EveryChangedPixelSizeAndColourCountShows) {
  // 640x480 is a multiple of the 32-byte step; 37x3 leaves a tail of 15.
  for (const auto& [w, h] : {std::pair{640, 480}, {37, 3}}) {
    SCOPED_TRACE(w);
    const pc::Framebuffer base = Screen(w, h);
    const std::uint64_t print = pc::FramePrint(base);
    EXPECT_EQ(pc::FramePrint(Screen(w, h)), print);
    const std::size_t n = base.pixels.size();
    for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{31}, std::size_t{32},
                           n / 2, n - 16, n - 1}) {
      pc::Framebuffer changed = base;
      changed.pixels[at] ^= 1;
      EXPECT_NE(pc::FramePrint(changed), print) << at;
    }
    pc::Framebuffer swapped = base;  // the same bytes in another order
    std::swap(swapped.pixels[1], swapped.pixels[2]);
    EXPECT_NE(pc::FramePrint(swapped), print);
    EXPECT_NE(pc::FramePrint(Screen(w, h, 1)), print);
  }
  // The same pixels in another shape.
  EXPECT_NE(pc::FramePrint(Screen(64, 2)), pc::FramePrint(Screen(32, 4)));
}

TEST(AreaPrint, ReadsOnlyItsAreaAndTellsAShortRowFromZeros) {
  std::vector<std::uint8_t> screen(20 * 10, 3);
  const std::uint64_t print = pc::AreaPrint(&screen[2 * 20 + 4], 20, 9, 5);
  screen[1 * 20 + 4] = 9;   // the row above
  screen[2 * 20 + 13] = 9;  // just right of the area
  EXPECT_EQ(pc::AreaPrint(&screen[2 * 20 + 4], 20, 9, 5), print);
  screen[6 * 20 + 12] = 9;  // its last byte
  EXPECT_NE(pc::AreaPrint(&screen[2 * 20 + 4], 20, 9, 5), print);

  const std::uint8_t bytes[16] = {1, 2, 3};
  std::set<std::uint64_t> prints;
  for (std::size_t width = 3; width <= 16; ++width) prints.insert(pc::AreaPrint(bytes, 16, width, 1));
  EXPECT_EQ(prints.size(), 14u);
}

}  // namespace
