// The graphic background (frame, pattern, random letters) and the message
// with its grey panel, pixel by pixel on a 640 x 480 screen.
#include "tutor/graphics/panel.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/graphics/graphmode.h"

namespace {

using grafolin_test::GraphicsMachine;

int PatternAt(int x, int y) { return (tutor::BackgroundPattern[y % 8] >> (7 - x % 8)) & 1; }

TEST(GraphBackground, FrameInTheHighestColourAroundTheBluePattern) {
  GraphicsMachine gm;
  tutor::EnterGraphics();
  tutor::GraphBackground(false);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool frame = x < 10 || x > 629 || y < 10 || y > 469;
      const int expected = frame ? 15 : PatternAt(x, y);
      ASSERT_EQ(gm.Pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(GraphBackground, LettersStayFortyPixelsFromTheEdges) {
  // The letters' corners lie in 40 .. getmax - 41; with sizes up to 4 and
  // vertical text they may reach further right and down, but never into the
  // top and left margins of 40 - 10 pixels of plain pattern.
  GraphicsMachine gm;
  tutor::EnterGraphics();
  tutor::GraphBackground(true);
  int changed = 0;
  for (int y = 10; y < 470; ++y) {
    for (int x = 10; x < 630; ++x) {
      const bool differs = gm.Pixel(x, y) != PatternAt(x, y);
      changed += differs;
      if (differs) {
        ASSERT_GE(x, 40) << y;
        ASSERT_GE(y, 40) << x;
      }
    }
  }
  EXPECT_GT(changed, 50);
}

TEST(GraphBackground, LettersTakeTheirDrawsInOrderFontDirectionSizeColourXYLetter) {
  struct Letter {
    int font, direction, size, colour, x, y;
    char letter;
  };
  // The same draws on a fresh generator, in the designed order.
  Letter last{};
  int nextDraw = 0;
  {
    GraphicsMachine replay;
    for (int i = 0; i < 50; ++i) {
      last.font = pc::Random(5);
      last.direction = pc::Random(2);
      last.size = pc::Random(5);
      last.colour = pc::Random(15);
      last.x = pc::Random(639 - 80) + 40;
      last.y = pc::Random(479 - 80) + 40;
      last.letter = static_cast<char>(65 + pc::Random(26));
    }
    nextDraw = pc::Random(1000);
  }
  GraphicsMachine gm;
  tutor::EnterGraphics();
  tutor::GraphBackground(true);
  EXPECT_EQ(pc::Random(1000), nextDraw);  // exactly seven draws a letter
  const std::vector<std::uint8_t> shown = gm.machine().framebuffer.pixels;

  // The last letter lies on top of the others: every pixel it inks alone
  // shows its colour on the real screen. The text style stays as it set it.
  const int height = pc::textheight("H");
  pc::cleardevice();
  pc::settextstyle(last.font, last.direction, last.size);
  EXPECT_EQ(pc::textheight("H"), height);
  pc::setcolor(15);
  pc::outtextxy(last.x, last.y, std::string_view(&last.letter, 1));
  int inked = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (gm.machine().framebuffer.pixels[i] == 0) continue;
    ++inked;
    ASSERT_EQ(shown[i], last.colour) << "pixel " << i % 640 << "," << i / 640;
  }
  EXPECT_GT(inked, 3);
}

struct Rect {
  int left, top, right, bottom;
};

// The panel of the design's example: m = 10, n = 3, w = h = 8 (the bitmap
// font at size 1).
TEST(GraphMessage, FramedPanelOfTheDesignExample) {
  GraphicsMachine gm;
  tutor::EnterGraphics();
  tutor::GraphBackground(false);
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 1);
  tutor::GraphMessage("abcdefghi| xx| yy", true);

  const Rect shadow{281, 227, 367, 261}, panel{276, 222, 362, 256}, outline{279, 227, 359, 251};
  // Shadow shows right of and below the panel.
  EXPECT_EQ(gm.Pixel(shadow.right, shadow.bottom), 7);
  EXPECT_EQ(gm.Pixel(shadow.right, shadow.top), 7);
  EXPECT_EQ(gm.Pixel(shadow.left, shadow.bottom), 7);
  EXPECT_NE(gm.Pixel(shadow.right + 1, shadow.bottom), 7);
  EXPECT_NE(gm.Pixel(shadow.right, shadow.bottom + 1), 7);
  EXPECT_NE(gm.Pixel(shadow.right, shadow.top - 1), 7);
  // The panel bar, dark grey, with the black outline inside it.
  EXPECT_EQ(gm.Pixel(panel.left, panel.top), 8);
  EXPECT_EQ(gm.Pixel(panel.right, panel.bottom), 8);
  EXPECT_NE(gm.Pixel(panel.left - 1, panel.top), 8);
  EXPECT_NE(gm.Pixel(panel.left, panel.top - 1), 8);
  for (int x = outline.left; x <= outline.right; ++x) {
    ASSERT_EQ(gm.Pixel(x, outline.top), 0) << x;
    ASSERT_EQ(gm.Pixel(x, outline.bottom), 0) << x;
  }
  for (int y = outline.top; y <= outline.bottom; ++y) {
    ASSERT_EQ(gm.Pixel(outline.left, y), 0) << y;
    ASSERT_EQ(gm.Pixel(outline.right, y), 0) << y;
  }
  EXPECT_EQ(gm.Pixel(outline.left - 1, outline.top + 1), 8);
  EXPECT_EQ(gm.Pixel(outline.right + 1, outline.top + 1), 8);
  // Lines at y = 227, 235, 243, each centred on its own width in black.
  for (int x = 277; x < 362; ++x) ASSERT_EQ(gm.Pixel(x, 226), 8) << x;
  const int firstX = 319 - 72 / 2;  // "abcdefghi"
  EXPECT_EQ(gm.Pixel(firstX - 1, 230), 8);
  bool inkOnFirstRow = false, inkOnThirdRow = false;
  for (int x = firstX; x < firstX + 72; ++x)
    for (int y = 228; y < 235; ++y) inkOnFirstRow |= gm.Pixel(x, y) == 0;
  for (int x = 319 - 12; x < 319 + 12; ++x)
    for (int y = 243; y < 251; ++y) inkOnThirdRow |= gm.Pixel(x, y) == 0;
  EXPECT_TRUE(inkOnFirstRow);
  EXPECT_TRUE(inkOnThirdRow);
}

TEST(GraphMessage, MeasureSkipsTheCharacterAfterEachBar) {
  struct Case {
    const char* text;
    int m, n;
  };
  const Case cases[] = {
      {"HOLA", 4, 1},
      {"", 0, 1},
      {"HOLA| MUNDO", 5, 2},
      {"A|MUNDO", 4, 2},  // the M is skipped: one less than the line drawn
      {"A||B", 2, 2},     // "||" counts as one break
      {"HOLA|", 5, 2},    // a closing "|" counts a last, empty line
      {"UNO| DOS| | | TRES", 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GraphicsMachine gm;
    tutor::EnterGraphics();
    pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 1);
    tutor::GraphMessage(c.text, true);
    const int halfWidth = c.m * 8 / 2, halfHeight = c.n * 8 / 2;
    const int left = 319 - halfWidth, top = 239 - halfHeight;
    // The outline's top left corner, dark grey just outside it.
    EXPECT_EQ(gm.Pixel(left, top), 0);
    EXPECT_EQ(gm.Pixel(left - 1, top), 8);
    EXPECT_EQ(gm.Pixel(left, top - 1), 8);
    EXPECT_EQ(gm.Pixel(319 + halfWidth + 1, top), 8);
    EXPECT_EQ(gm.Pixel(left, 239 + halfHeight + 1), 8);
  }
}

TEST(GraphMessage, WithoutPanelWritesInTheHighestColourAtTheMeasuredTop) {
  GraphicsMachine gm("cga");
  tutor::EnterGraphics();
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 1);
  // Two "||" make the measure two lines short of the six drawn: the block
  // starts at 99 - (4 x 8) / 2 = 83, not at 99 - (6 x 8) / 2 = 75.
  tutor::GraphMessage("AAAA||BB||CC| D", false);
  int firstInk = -1, lastInk = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if (gm.Pixel(x, y) != 0) {
        if (firstInk < 0) firstInk = y;
        lastInk = y;
        ASSERT_EQ(gm.Pixel(x, y), 1);
      }
  EXPECT_GE(firstInk, 83);
  EXPECT_LT(firstInk, 83 + 8);
  EXPECT_GE(lastInk, 83 + 5 * 8);  // the sixth line, " D"
  EXPECT_LT(lastInk, 83 + 6 * 8);
}

}  // namespace
