// The title screen: where the circles start, what they hold, how many passes
// the revolve and the scatter take, their key rules, pacing and jump ranges.
#include "tutor/graphics/title.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/graphics/graphmode.h"
#include "tutor/graphics/title_trace.h"

namespace {

using grafolin_test::GraphicsMachine;

// Every title screen of these tests writes its trace here.
tutor::TitleTrace lastTrace;
[[maybe_unused]] const bool kTraced = (tutor::SetTitleTrace(&lastTrace), true);
const tutor::TitleTrace& LastTitleTrace() { return lastTrace; }

constexpr const char* kMessage = "| | Bienvenidos a | Grafolin | | Presione <Enter> 2 veces";

// Enters graphics and sets the title style as the course does on a
// 16-colour screen, then runs the title screen.
void RunTitle(const char* word) {
  tutor::EnterGraphics();
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 3);
  tutor::TitleScreen(word, kMessage);
}

TEST(TitleScreen, CirclesStartAtTheirBaseAnglesPlusOne) {
  struct Case {
    const char* word;
    std::vector<int> angles;  // of letters 1..n before the first pass
  };
  const Case cases[] = {
      {"BIENVENIDO", {37, 73, 109, 145, 181, 217, 253, 289, 325, 361}},
      {"LLY", {121, 241, 361}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    GraphicsMachine gm;
    gm.test().Enter();  // ends the revolve after one pass
    gm.test().Enter();  // and the scatter after one pass
    tutor::EnterGraphics();
    pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 3);
    const int w = pc::textwidth("H"), h = pc::textheight("H");
    const int n = static_cast<int>(c.angles.size());
    tutor::TitleScreen(c.word, kMessage);
    const double radiusX = 59 + n * w / 2, radiusY = n * h / 3;
    const auto& corners = LastTitleTrace().startCorners;
    ASSERT_EQ(corners.size(), c.angles.size());
    for (int i = 0; i < n; ++i) {
      const double t = c.angles[i] * std::numbers::pi / 180;
      EXPECT_EQ(corners[i].first, 319 + std::lround(radiusX * std::cos(t)) - w) << i + 1;
      EXPECT_EQ(corners[i].second, 239 - std::lround(radiusY * std::sin(t)) - h) << i + 1;
    }
  }
}

TEST(TitleScreen, EachCircleIsAFilledDiscWithAnOutlineAndItsLetter) {
  GraphicsMachine gm;
  gm.test().Enter();
  gm.test().Enter();
  RunTitle("RRX");
  const int w = pc::textwidth("H"), h = pc::textheight("H");
  for (const auto& image : LastTitleTrace().images) {
    ASSERT_EQ(image.size(), 4u + (2 * w + 1) * (2 * h + 1));
    auto at = [&](int x, int y) { return image[4 + y * (2 * w + 1) + x]; };
    EXPECT_EQ(at(0, h), 15);      // leftmost point of the outline
    EXPECT_EQ(at(2 * w, h), 15);  // rightmost
    EXPECT_EQ(at(w, 0), 15);      // top
    const int disc = at(2, h);
    EXPECT_GE(disc, 1);
    int letter = 0;
    for (int y = h - h / 2; y < h + h / 2; ++y)
      for (int x = w - w / 2; x < w + w / 2; ++x)
        if (at(x, y) != disc) {
          ++letter;
          EXPECT_LE(at(x, y), 14);  // letters are 0 to 14, never the disc's colour
        }
    EXPECT_GT(letter, 5);
  }
}

TEST(TitleScreen, DiscAndLetterColoursAreDrawnInTurnForEachCircle) {
  // The same draws on a fresh generator: the disc's colour 1 to 15, then the
  // letter's 0 to 14 drawn again until it differs from the disc's.
  std::vector<std::pair<int, int>> expected;  // disc, letter
  {
    GraphicsMachine replay;
    for (int i = 0; i < 3; ++i) {
      const int disc = pc::Random(15) + 1;
      int letter;
      do {
        letter = pc::Random(15);
      } while (letter == disc);
      expected.emplace_back(disc, letter);
    }
  }
  GraphicsMachine gm;
  gm.test().Enter();
  gm.test().Enter();
  RunTitle("RRX");
  const int w = pc::textwidth("H"), h = pc::textheight("H");
  const auto& images = LastTitleTrace().images;
  ASSERT_EQ(images.size(), expected.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i + 1);
    auto at = [&](int x, int y) { return images[i][4 + y * (2 * w + 1) + x]; };
    EXPECT_EQ(at(2, h), expected[i].first);
    int letterPixels = 0;
    for (int y = h - h / 2; y < h + h / 2; ++y)
      for (int x = w - w / 2; x < w + w / 2; ++x)
        if (at(x, y) != expected[i].first) {
          ++letterPixels;
          ASSERT_EQ(at(x, y), expected[i].second) << x << "," << y;
        }
    EXPECT_GT(letterPixels, 5);
  }
}

TEST(TitleScreen, RevolvesTwoTurnsAndOnePassWhenNoKeyIsPressed) {
  struct Case {
    const char* adapter;
    int revolvePasses;
    unsigned keyAfterMs;  // two keys well into the scatter end the screen
  };
  const Case cases[] = {{"vga", 103, 3000}, {"cga", 361, 7000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    GraphicsMachine gm(c.adapter);
    gm.test().Keys("\r", c.keyAfterMs - 200);
    gm.test().Keys("\r", 200);
    RunTitle("ABC");
    const tutor::TitleTrace& trace = LastTitleTrace();
    EXPECT_EQ(trace.revolvePasses, c.revolvePasses);
    EXPECT_GT(trace.scatterPasses, 10);
    EXPECT_LT(trace.scatterPasses, 2001);
    EXPECT_EQ(trace.retraceWaits, trace.revolvePasses + trace.scatterPasses);
    // One retrace a pass, 70 a second.
    EXPECT_NEAR(static_cast<double>(gm.test().NowMs()), c.keyAfterMs, 30);
    // The key that ended the scatter is still waiting; the screen is closed.
    ASSERT_EQ(gm.machine().keys.size(), 1u);
    EXPECT_EQ(gm.machine().keys.front(), '\r');
    EXPECT_EQ(pc::GetVideoMode(), 2);
    EXPECT_FALSE(gm.machine().graphicsShown);
    EXPECT_TRUE(tutor::Program().graphicsOpen);
    for (std::uint8_t p : gm.machine().framebuffer.pixels) ASSERT_EQ(p, 0);
  }
}

TEST(TitleScreen, OneKeyEndsTheRevolveAndIsDiscardedASecondEndsTheScatter) {
  GraphicsMachine gm;
  gm.test().Keys("a", 300);
  gm.test().Keys("b", 300);
  RunTitle("ABC");
  const tutor::TitleTrace& trace = LastTitleTrace();
  EXPECT_NEAR(trace.revolvePasses, 300 * 70 / 1000, 2);
  EXPECT_NEAR(trace.scatterPasses, 300 * 70 / 1000, 2);
  ASSERT_EQ(gm.machine().keys.size(), 1u);
  EXPECT_EQ(gm.machine().keys.front(), 'b');
}

// "Presione <Enter> 2 veces": the second press ends the screen, whenever the
// two come; the first is dropped, the second left waiting when it ended the
// scattering. The turns end by themselves after about 1.5 s.
TEST(TitleScreen, TheSecondPressEndsTheScreenWhateverTheTiming) {
  struct Case {
    unsigned firstMs, gapMs;
    std::size_t waiting;  // keys left for the next screen
  };
  const Case cases[] = {
      {100, 0, 0},      // both stop the turns at once
      {100, 50, 1},     // the first stops the turns, the second the scattering
      {1400, 200, 1},   // the turns end between the two
      {3000, 0, 1},     // both while scattering, at once
      {3000, 100, 1},   // a child reading first, then pressing twice
      {3000, 4000, 1},  // slowly
      {20000, 5000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstMs << " + " << c.gapMs);
    GraphicsMachine gm;
    gm.test().Keys("\r", c.firstMs);
    gm.test().Keys("\r", c.gapMs);
    RunTitle("ABC");
    EXPECT_NEAR(static_cast<double>(gm.test().NowMs()), c.firstMs + c.gapMs, 30);
    EXPECT_EQ(gm.machine().keys.size(), c.waiting);
    EXPECT_EQ(gm.test().PendingEvents(), 0u);
    EXPECT_EQ(pc::GetVideoMode(), 2);
  }
}

TEST(TitleScreen, WithoutKeysEndsByItselfAfterTwoThousandAndOneScatterPasses) {
  GraphicsMachine gm("cga");
  RunTitle("O");
  const tutor::TitleTrace& trace = LastTitleTrace();
  EXPECT_EQ(trace.revolvePasses, 361);
  EXPECT_EQ(trace.scatterPasses, 2001);
  EXPECT_NEAR(static_cast<double>(gm.test().NowMs()), (361 + 2001) * 1000.0 / 70, 20);
  EXPECT_TRUE(gm.machine().keys.empty());
  EXPECT_EQ(pc::GetVideoMode(), 2);
}

TEST(TitleScreen, AnEmptyWordRunsItsPassesAtOnce) {
  GraphicsMachine gm;
  RunTitle("");
  const tutor::TitleTrace& trace = LastTitleTrace();
  EXPECT_EQ(trace.revolvePasses, 103);
  EXPECT_EQ(trace.scatterPasses, 2001);
  EXPECT_EQ(trace.retraceWaits, 0);
  EXPECT_LT(gm.test().NowMs(), 50u);
  EXPECT_EQ(pc::GetVideoMode(), 2);
}

TEST(TitleScreen, ScatterJumpsCoverTheirRanges) {
  struct Case {
    const char* adapter;
    int minX, maxX, minY, maxY;
  };
  const Case cases[] = {{"vga", -4, 3, -11, 9}, {"herc", -5, 4, -8, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    GraphicsMachine gm(c.adapter);
    gm.test().Enter();
    gm.test().Enter(4000);
    RunTitle("BIENVENIDO");
    const tutor::TitleTrace& trace = LastTitleTrace();
    EXPECT_GT(trace.scatterPasses, 200);
    EXPECT_EQ(trace.minJumpX, c.minX);
    EXPECT_EQ(trace.maxJumpX, c.maxX);
    EXPECT_EQ(trace.minJumpY, c.minY);
    EXPECT_EQ(trace.maxJumpY, c.maxY);
  }
}

}  // namespace
