// Every frame the graphic screens draw, fingerprinted: the title screen
// through its revolve and scatter on each adapter, and backgrounds with
// random letters in every font, size and direction. The fingerprints were
// taken from the plain drawing (one pixel at a time) with the fonts' present
// metrics; a faster drawing must not change one pixel of any frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/graphics/graphmode.h"
#include "tutor/graphics/panel.h"
#include "tutor/graphics/title.h"

namespace {

using grafolin_test::GraphicsMachine;

// The framebuffer folded into a running fingerprint, eight pixels a step.
void Fold(std::uint64_t& print, const pc::Framebuffer& fb) {
  const std::size_t n = fb.pixels.size();
  for (std::size_t i = 0; i < n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, fb.pixels.data() + i, std::min<std::size_t>(8, n - i));
    print = (print ^ word) * 0x100000001B3ull;
    print ^= print >> 29;
  }
  print = (print ^ static_cast<std::uint64_t>(fb.width)) * 0x100000001B3ull;
}

TEST(GraphicFrames, EveryTitleScreenFrameIsAsDesigned) {
  struct Case {
    const char* adapter;
    const char* word;
    int style;  // the course's text style for the title
    std::uint64_t print;
  } cases[] = {
      {"vga", "BIENVENIDO", 1, 0x7769a293389b6912}, {"vga", "LLY", 2, 0x69735313f83ccd73},
      {"ega", "BV", 2, 0xd6e659b9f9e1da2d},         {"cga", "GJ", 2, 0x42c80fcf36252699},
      {"herc", "R-RR", 2, 0xac8f6495034b1950},
  };
  for (const Case& c : cases) {
    GraphicsMachine g(c.adapter);
    std::uint64_t print = 0xCBF29CE484222325ull;
    int frames = 0;
    // Called at each pass's poll for a key: the frame the pass drew.
    g.test().FeedKeys([&](pc::testing::TestMachine& t) {
      Fold(print, t.machine().framebuffer);
      ++frames;
    });
    tutor::EnterGraphics();
    pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, c.style == 1 ? 4 : 3);
    tutor::TitleScreen(c.word, "| | Bienvenidos a | Grafolin | | Presione <Enter> 2 veces");
    EXPECT_GT(frames, 2000) << c.adapter << " " << c.word;
    EXPECT_EQ(print, c.print) << c.adapter << " " << c.word << std::hex << " 0x" << print;
  }
}

TEST(GraphicFrames, BackgroundsWithRandomLettersAreAsDesigned) {
  struct Case {
    const char* adapter;
    std::uint64_t print;
  } cases[] = {{"vga", 0xeee5f37b94e941bc},
               {"ega", 0xad70031fba5ecb5f},
               {"cga", 0x96f533680335c4c9},
               {"herc", 0x85ababdaba6a88dd}};
  for (const Case& c : cases) {
    GraphicsMachine g(c.adapter);
    std::uint64_t print = 0xCBF29CE484222325ull;
    for (int screen = 0; screen < 20; ++screen) {  // 1,000 letters
      tutor::EnterGraphics();
      tutor::GraphBackground(true);
      Fold(print, g.machine().framebuffer);
    }
    EXPECT_EQ(print, c.print) << c.adapter << std::hex << " 0x" << print;
  }
}

}  // namespace
