// The half-size copy of the framebuffer that the terminal and the window
// compare frames with: it sees every changed pixel, and where it is.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "pc/graphics/pixel_snapshot.h"

namespace {

pc::Framebuffer Screen(int w, int h, int maxColor = 15) {
  pc::Framebuffer fb;
  fb.width = w;
  fb.height = h;
  fb.maxColor = maxColor;
  fb.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  for (std::size_t i = 0; i < fb.pixels.size(); ++i) fb.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 3) % 16);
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

}  // namespace
