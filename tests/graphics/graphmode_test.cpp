// Entering and leaving the graphics screen, the design grid and the fitted
// colours on each adapter.
#include "tutor/graphics/graphmode.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/program_state.h"

namespace {

using grafolin_test::FixtureDir;
using grafolin_test::GraphicsMachine;

TEST(ScaledCoordinates, FollowTheScreenOfEachAdapter) {
  struct Case {
    const char* adapter;
    // Each field is named after the design coordinate it checks: x320 is the expected ScaleX(320),
    // y3 the expected ScaleY(3).
    int x320, x317, x323, x60, x9, x5, y3, y9, y5;
  };
  // The values fit a design grid of 640 by 200 scaled to the highest coordinate, with the fraction
  // dropped: on VGA 320 * 639 / 640 = 319.5 gives 319, and 9 * 479 / 200 = 21.55 gives 21.
  const Case cases[] = {
      {"vga", 319, 316, 322, 59, 8, 4, 7, 21, 11},
      {"ega", 319, 316, 322, 59, 8, 4, 5, 15, 8},
      {"cga", 319, 316, 322, 59, 8, 4, 2, 8, 4},
      {"herc", 359, 356, 362, 67, 10, 5, 5, 15, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    GraphicsMachine gm(c.adapter);
    tutor::EnterGraphics();
    EXPECT_EQ(tutor::ScaleX(320), c.x320);
    EXPECT_EQ(tutor::ScaleX(320), pc::getmaxx() / 2);
    EXPECT_EQ(tutor::ScaleX(317), c.x317);
    EXPECT_EQ(tutor::ScaleX(323), c.x323);
    EXPECT_EQ(tutor::ScaleX(60), c.x60);
    EXPECT_EQ(tutor::ScaleX(9), c.x9);
    EXPECT_EQ(tutor::ScaleX(5), c.x5);
    EXPECT_EQ(tutor::ScaleY(3), c.y3);
    EXPECT_EQ(tutor::ScaleY(9), c.y9);
    EXPECT_EQ(tutor::ScaleY(5), c.y5);
    // No overflow for the largest lengths, and truncation toward zero.
    EXPECT_EQ(tutor::ScaleX(20000), 20000 * pc::getmaxx() / 640);
    // On VGA -3 * 479 / 200 is -7.185, which must become -7; rounding down would give -8.
    EXPECT_EQ(tutor::ScaleY(-3), -c.y3);
  }
}

TEST(FitColour, KeepsWhatTheScreenShowsAndFitsTheRest) {
  struct Case {
    int maxColour;
    int in, out;
  };
  // Colours up to the maximum pass unchanged and higher ones become the maximum, so 16 gives 15
  // where masking would give 0. The two-colour screen differs: there 7 becomes 0, not 1.
  const Case cases[] = {
      {15, 7, 7}, {15, 15, 15}, {15, 16, 15}, {15, 240, 15}, {3, 2, 2},
      {3, 7, 3},  {1, 0, 0},    {1, 1, 1},    {1, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxColour) + ": " + std::to_string(c.in));
    // A 4-colour screen comes from a driver file of our own making.
    FixtureDir dir;
    dir.Write("EGAVGA.BGI",
              "GRAFOLIN BGI 1\r\nmode vga 9 2 320 200 " + std::to_string(c.maxColour + 1) + "\r\n");
    GraphicsMachine gm("vga", dir.Path());
    tutor::EnterGraphics();
    // Stops here if the driver file did not give the wanted colour count, since the next check
    // would then test another screen.
    ASSERT_EQ(pc::getmaxcolor(), c.maxColour);
    EXPECT_EQ(tutor::FitColour(static_cast<std::uint8_t>(c.in)), c.out);
  }
}

TEST(EnterGraphics, LoadsTheDriverOnceAndThenOnlyResetsTheMode) {
  // TRIP.CHR is needed for the triplex text style set below.
  FixtureDir dir({"EGAVGA.BGI", "TRIP.CHR"});
  GraphicsMachine gm("vga", dir.Path());
  EXPECT_FALSE(tutor::Program().graphicsOpen);
  tutor::EnterGraphics();
  EXPECT_TRUE(tutor::Program().graphicsOpen);
  EXPECT_TRUE(gm.machine().graphicsShown);
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 4);
  pc::setcolor(3);
  pc::putpixel(5, 5, 9);
  tutor::LeaveGraphics();
  EXPECT_EQ(pc::GetVideoMode(), 2);
  EXPECT_FALSE(gm.machine().graphicsShown);

  // The driver file is not read again: the second entry works without it.
  std::filesystem::remove(std::filesystem::path(dir.Path()) / "EGAVGA.BGI");
  // Reading the driver again would now fail and end the process, as the death test below shows.
  tutor::EnterGraphics();
  EXPECT_TRUE(gm.machine().graphicsShown);
  EXPECT_EQ(gm.Pixel(5, 5), 0);
  EXPECT_EQ(pc::getcolor(), 15);
  EXPECT_EQ(pc::textheight("H"), 8);  // the text style set before is gone
  EXPECT_TRUE(tutor::Program().graphicsOpen);
}

TEST(EnterGraphicsDeathTest, AScreenThatCannotBeOpenedEndsWithARunTimeError) {
  // This style runs the test again from its start in a new process, so the child makes its own
  // empty folder before the statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FixtureDir dir;  // no driver files
  EXPECT_EXIT(
      {
        GraphicsMachine gm("vga", dir.Path());
        tutor::EnterGraphics();
      },
      ::testing::ExitedWithCode(pc::kGraphicsNotOpened), "Runtime error 208");
}

}  // namespace
