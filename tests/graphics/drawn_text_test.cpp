// The record of drawn text beside the framebuffer: what outtextxy adds, what
// covering, clearing and exclusive-or drawing do to it, and the text image
// stores carry from getimage to putimage.
#include "pc/graphics/drawn_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

using grafolin_test::GraphicsMachine;

// The glyphs that show, run by run: "HOLA|X" (a blank that shows is '_').
std::string Shown(const pc::Framebuffer& fb) {
  std::string out;
  for (const pc::DrawnRun& run : fb.texts.runs) {
    std::string line;
    for (const pc::DrawnGlyph& glyph : run.glyphs) {
      if (pc::GlyphShown(fb, run, glyph)) line += static_cast<char>(glyph.code);
    }
    if (line.empty()) continue;
    if (!out.empty()) out += '|';
    out += line;
  }
  return out;
}

TEST(DrawnText, TextIsRecordedWithItsBoxAndGoesWhenCoveredOrCleared) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  const pc::Framebuffer& fb = gm.machine().framebuffer;
  for (int font : {pc::DEFAULT_FONT, pc::TRIPLEX_FONT}) {
    SCOPED_TRACE(font);
    pc::cleardevice();
    pc::settextstyle(font, pc::HORIZ_DIR, 2);
    pc::setcolor(14);
    pc::outtextxy(100, 50, "HOLA");
    ASSERT_EQ(fb.texts.runs.size(), 1u);
    const pc::DrawnRun& run = fb.texts.runs[0];
    EXPECT_EQ(run.left, 100);
    EXPECT_EQ(run.top, 50);
    EXPECT_EQ(run.right, 100 + pc::textwidth("HOLA") - 1);
    EXPECT_EQ(run.bottom, 50 + pc::textheight("HOLA") - 1);
    EXPECT_EQ(run.colour, 14);
    EXPECT_EQ(Shown(fb), "HOLA");
    // The same text drawn again in the same place is one run.
    pc::outtextxy(100, 50, "HOLA");
    EXPECT_EQ(fb.texts.runs.size(), 1u);
    // A bar over the first two letters: they go, the others stay.
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(90, 40, 100 + pc::textwidth("HO") - 1, 120);
    EXPECT_EQ(Shown(fb), "LA");
    // A line across a letter leaves it readable; a cleared screen takes all.
    pc::setcolor(4);
    pc::rectangle(0, 50 + pc::textheight("H") / 2, 639, 50 + pc::textheight("H") / 2);
    EXPECT_EQ(Shown(fb), "LA");
    pc::cleardevice();
    EXPECT_TRUE(fb.texts.runs.empty());
  }
  pc::outtextxy(10, 10, "A");
  pc::setgraphmode(pc::getgraphmode());
  EXPECT_TRUE(fb.texts.runs.empty()) << "a new mode starts without text";
}

TEST(DrawnText, AnExclusiveOrPutHidesTextUnderItUntilItIsUndone) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  const pc::Framebuffer& fb = gm.machine().framebuffer;
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 2);
  pc::setcolor(15);
  pc::outtextxy(200, 200, "SOL");
  // A disc of colour 5 captured elsewhere and moved over the text.
  pc::setfillstyle(pc::SOLID_FILL, 5);
  pc::bar(0, 0, 39, 39);
  std::vector<std::uint8_t> disc(pc::imagesize(0, 0, 39, 39));
  pc::getimage(0, 0, 39, 39, disc.data());
  pc::putimage(195, 195, disc.data(), pc::XOR_PUT);
  EXPECT_EQ(Shown(fb), "L") << "S and O are under the disc";
  pc::putimage(195, 195, disc.data(), pc::XOR_PUT);
  EXPECT_EQ(Shown(fb), "SOL");
}

TEST(DrawnText, ImageStoresCarryTheirLettersWhereTheyArePut) {
  // As the title screen does: a lettered circle drawn on the cleared screen,
  // captured, covered by the backdrop, then moved by exclusive-or puts.
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  const pc::Framebuffer& fb = gm.machine().framebuffer;
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 3);
  const int w = pc::textwidth("H"), h = pc::textheight("H");
  pc::setcolor(15);
  pc::setfillstyle(pc::SOLID_FILL, 4);
  pc::ellipse(100, 100, 0, 360, w, h);
  pc::floodfill(100, 100, 15);
  pc::setcolor(14);
  pc::outtextxy(100 - w / 2, 100 - h / 2, "\xA4");  // ñ
  std::vector<std::uint8_t> circle(pc::imagesize(100 - w, 100 - h, 100 + w, 100 + h));
  pc::getimage(100 - w, 100 - h, 100 + w, 100 + h, circle.data());
  static const std::uint8_t kPattern[8] = {0x80, 0x21, 0x04, 0x18, 0x1C, 0x20, 0x60, 0x80};
  pc::setfillpattern(kPattern, 1);
  pc::bar(0, 0, 639, 479);
  EXPECT_EQ(Shown(fb), "") << "the backdrop covers the letter";

  struct Step {
    int x, y;
    const char* shown;
  } steps[] = {{300, 200, "\xA4"}, {300, 200, ""}, {320, 180, "\xA4"}, {320, 180, ""}};
  for (const Step& s : steps) {
    pc::putimage(s.x, s.y, circle.data(), pc::XOR_PUT);
    EXPECT_EQ(Shown(fb), s.shown) << "put at " << s.x << "," << s.y;
  }
  pc::putimage(320, 180, circle.data(), pc::XOR_PUT);
  ASSERT_EQ(fb.texts.runs.size(), 1u);
  const pc::DrawnRun& run = fb.texts.runs[0];
  EXPECT_EQ(run.colour, 14) << "the letter keeps the colour it was drawn in";
  EXPECT_EQ(run.left, 320 + w - w / 2);
  EXPECT_EQ(run.top, 180 + h - h / 2);
  pc::putimage(320, 180, circle.data(), pc::XOR_PUT);

  // Off the screen's edge a put draws nothing, and carries nothing.
  pc::putimage(-5, 10, circle.data(), pc::XOR_PUT);
  EXPECT_TRUE(fb.texts.runs.empty());
  // A store whose picture changed since getimage carries no text.
  circle[4] ^= 1;
  pc::putimage(300, 200, circle.data(), pc::COPY_PUT);
  EXPECT_EQ(Shown(fb), "");
}

}  // namespace
