// The BGI layer over the framebuffer: opening modes from the driver files,
// their faults, mode resets, colours, clipping, arcs, flood fill and images.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/pc.h"

namespace {

using grafolin_test::FixtureDir;
using grafolin_test::GraphicsMachine;

struct AdapterCase {
  const char* adapter;
  int width, height, maxColor, driver, mode;
};

TEST(InitGraph, DetectionOpensTheConfiguredAdapter) {
  const AdapterCase cases[] = {
      {"vga", 640, 480, 15, pc::VGA, 2},
      {"ega", 640, 350, 15, pc::EGA, 1},
      {"cga", 640, 200, 1, pc::CGA, 4},
      {"herc", 720, 348, 1, pc::HERCMONO, 0},
  };
  for (const AdapterCase& c : cases) {
    SCOPED_TRACE(c.adapter);
    GraphicsMachine gm(c.adapter);
    int driver = pc::DETECT, mode = -1;
    pc::initgraph(&driver, &mode, "");
    ASSERT_EQ(pc::graphresult(), pc::grOk);
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(pc::getgraphmode(), c.mode);
    EXPECT_EQ(pc::getmaxx(), c.width - 1);
    EXPECT_EQ(pc::getmaxy(), c.height - 1);
    EXPECT_EQ(pc::getmaxcolor(), c.maxColor);
    EXPECT_TRUE(gm.machine().graphicsShown);
    EXPECT_TRUE(pc::InGraphicsMode());
    EXPECT_EQ(gm.machine().framebuffer.pixels, std::vector<std::uint8_t>(c.width * c.height, 0));
  }
}

TEST(InitGraph, AMissingOrBrokenDriverLeavesTextMode) {
  struct Case {
    const char* what;
    const char* adapter;
    const char* file;  // nullptr: no driver file at all
    const char* contents;
    int result;
  };
  const Case cases[] = {
      {"no file", "vga", nullptr, "", pc::grFileNotFound},
      {"not a driver", "vga", "EGAVGA.BGI", "MZ\x90\x00 some other program", pc::grInvalidDriver},
      {"cut short", "vga", "EGAVGA.BGI", "GRAFOLIN BGI 1\r\nmode vga 9 2 640", pc::grInvalidDriver},
      {"no mode of this adapter", "vga", "EGAVGA.BGI",
       "GRAFOLIN BGI 1\r\ndriver EGAVGA\r\nmode ega 3 1 640 350 16\r\n", pc::grInvalidDriver},
      {"absurd size", "cga", "CGA.BGI", "GRAFOLIN BGI 1\r\nmode cga 1 4 99999 200 2\r\n",
       pc::grInvalidDriver},
      {"unknown adapter", "xga", nullptr, "", pc::grNotDetected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureDir dir;
    if (c.file) dir.Write(c.file, c.contents);
    GraphicsMachine gm(c.adapter, dir.Path());
    int driver = pc::DETECT, mode = 0;
    pc::initgraph(&driver, &mode, "");
    EXPECT_EQ(pc::graphresult(), c.result);
    EXPECT_EQ(driver, c.result);
    EXPECT_FALSE(gm.machine().graphicsShown);
    EXPECT_EQ(gm.machine().videoMode, 3);
    // Drawing on a screen that never opened does nothing, and safely.
    pc::setcolor(15);
    pc::bar(0, 0, 100, 100);
    pc::outtextxy(10, 10, "ABC");
    pc::floodfill(5, 5, 15);
    EXPECT_TRUE(gm.machine().framebuffer.pixels.empty());
    EXPECT_EQ(pc::getmaxx(), 0);
  }
}

TEST(SetGraphMode, ClearsAndRestoresTheDefaults) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  EXPECT_EQ(pc::getcolor(), 15);
  pc::setcolor(3);
  pc::setfillstyle(pc::SOLID_FILL, 4);
  pc::settextstyle(pc::TRIPLEX_FONT, pc::VERT_DIR, 7);
  pc::bar(0, 0, 9, 9);
  pc::SetVideoMode(2);
  EXPECT_FALSE(pc::InGraphicsMode());

  pc::setgraphmode(pc::getgraphmode());
  EXPECT_EQ(pc::graphresult(), pc::grOk);
  EXPECT_TRUE(gm.machine().graphicsShown);
  EXPECT_EQ(gm.Pixel(5, 5), 0);
  EXPECT_EQ(pc::getcolor(), 15);
  EXPECT_EQ(pc::textheight("H"), 8);  // the bitmap font at size 1 again
  EXPECT_EQ(pc::textwidth("HH"), 16);
  pc::bar(0, 0, 1, 1);
  EXPECT_EQ(gm.Pixel(1, 1), 15);  // solid fill in the highest colour

  pc::setgraphmode(7);  // not a mode of this driver
  EXPECT_EQ(pc::graphresult(), -10);
  EXPECT_EQ(pc::getgraphmode(), 2);
}

// A text mode set lets the screen's pixels and text go (the memory the
// text screens do without); the mode, its measures and settings stay, and a
// drawing before the next graphics mode finds the screen clear.
TEST(SetVideoMode, LetsTheGraphicsScreenGoAndKeepsTheMode) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 3);
  const int width = pc::textwidth("HH");
  pc::bar(0, 0, 9, 9);
  pc::outtextxy(100, 100, "Hola");
  ASSERT_FALSE(gm.machine().framebuffer.texts.runs.empty());
  pc::SetVideoMode(2);
  EXPECT_TRUE(gm.machine().framebuffer.pixels.empty());
  EXPECT_EQ(gm.machine().framebuffer.pixels.capacity(), 0u);
  EXPECT_TRUE(gm.machine().framebuffer.texts.runs.empty());
  EXPECT_EQ(pc::getgraphmode(), 2);
  EXPECT_EQ(pc::getmaxx(), 639);
  EXPECT_EQ(pc::getmaxcolor(), 15);
  EXPECT_EQ(pc::textwidth("HH"), width);
  EXPECT_EQ(pc::getpixel(5, 5), 0u);
  EXPECT_TRUE(gm.machine().framebuffer.pixels.empty());  // reading brings nothing back

  pc::putpixel(20, 20, 4);
  ASSERT_EQ(gm.machine().framebuffer.pixels.size(), 640u * 480u);
  EXPECT_EQ(gm.Pixel(20, 20), 4);
  EXPECT_EQ(gm.Pixel(5, 5), 0);
  EXPECT_FALSE(pc::InGraphicsMode());

  pc::SetVideoMode(2);
  pc::setgraphmode(pc::getgraphmode());
  EXPECT_EQ(pc::graphresult(), pc::grOk);
  EXPECT_TRUE(gm.machine().graphicsShown);
  EXPECT_EQ(gm.machine().framebuffer.pixels.size(), 640u * 480u);
  EXPECT_EQ(gm.Pixel(5, 5), 0);
}

TEST(Colours, AreMaskedToTheAdaptersBits) {
  struct Case {
    const char* adapter;
    int asked, shown;
  };
  const Case cases[] = {{"vga", 0x1F, 15}, {"vga", 8, 8}, {"cga", 3, 1}, {"cga", 2, 0}, {"herc", 7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.adapter) + " " + std::to_string(c.asked));
    GraphicsMachine gm(c.adapter);
    ASSERT_EQ(gm.Open(), pc::grOk);
    pc::putpixel(3, 3, c.asked);
    EXPECT_EQ(gm.Pixel(3, 3), c.shown);
    pc::setfillstyle(pc::SOLID_FILL, c.asked);
    pc::bar(10, 10, 12, 12);
    EXPECT_EQ(gm.Pixel(11, 11), c.shown);
  }
}

TEST(Clipping, ShapesPartlyOffTheScreenWriteOnlyInsideIt) {
  GraphicsMachine gm("cga");
  ASSERT_EQ(gm.Open(), pc::grOk);
  pc::setfillstyle(pc::SOLID_FILL, 1);
  pc::bar(-500, -500, 5000, 5000);
  for (std::uint8_t p : gm.machine().framebuffer.pixels) ASSERT_EQ(p, 1);
  pc::setcolor(0);
  pc::rectangle(-10, -10, 700, 300);
  pc::ellipse(0, 0, 0, 360, 900, 700);
  pc::ellipse(639, 199, 10, 300, 30000, 30000);
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 10);
  pc::outtextxy(-40, -40, "WWWWWWWWWW");
  pc::settextstyle(pc::GOTHIC_FONT, pc::VERT_DIR, 10);
  pc::outtextxy(600, 150, "WWWWWWWWWW");
  pc::putpixel(-1, 0, 0);
  pc::putpixel(640, 0, 0);
  pc::floodfill(320, 100, 0);
  // Coordinates far outside draw nothing, quickly and without overflow.
  pc::rectangle(-2000000000, -2000000000, 2000000000, 2000000000);
  pc::ellipse(320, 100, 0, 360, 2147483647, 2147483647);
  pc::ellipse(-2147483647, 0, 0, 360, 10, 10);
  pc::outtextxy(-2147483647, 2147483647, "W");
  EXPECT_EQ(pc::imagesize(0, 0, 70000, 70000), 0u);  // too big a store: none
  std::uint8_t small[8] = {};
  pc::getimage(0, 0, 70000, 70000, small);
  pc::putimage(2147483647, 0, small, pc::COPY_PUT);
  EXPECT_EQ(gm.machine().framebuffer.pixels.size(), 640u * 200u);
  EXPECT_EQ(pc::getpixel(-1, -1), 0u);
}

TEST(Ellipse, ArcEndPointsFollowTheAnglesCounterClockwise) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  struct Case {
    int start, end;
    int xstart, ystart, xend, yend;
  };
  // Centre (300, 200), radii 100 x 50; y grows downwards.
  const Case cases[] = {
      {0, 90, 400, 200, 300, 150},    {90, 180, 300, 150, 200, 200},  {180, 270, 200, 200, 300, 250},
      {359, 360, 400, 201, 400, 200}, {450, 540, 300, 150, 200, 200}, {-90, 0, 300, 250, 400, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    pc::cleardevice();
    pc::setcolor(14);
    pc::ellipse(300, 200, c.start, c.end, 100, 50);
    pc::arccoordstype arc{};
    pc::getarccoords(&arc);
    EXPECT_EQ(arc.x, 300);
    EXPECT_EQ(arc.y, 200);
    EXPECT_EQ(arc.xstart, c.xstart);
    EXPECT_EQ(arc.ystart, c.ystart);
    EXPECT_EQ(arc.xend, c.xend);
    EXPECT_EQ(arc.yend, c.yend);
    EXPECT_EQ(gm.Pixel(c.xend, c.yend), 14);
  }
  // A quarter arc from 0 to 90 draws the top right quarter only.
  pc::cleardevice();
  pc::ellipse(300, 200, 0, 90, 100, 50);
  EXPECT_EQ(gm.Pixel(300 + 71, 200 - 35), 14);
  EXPECT_EQ(gm.Pixel(300 - 71, 200 - 35), 0);
  EXPECT_EQ(gm.Pixel(300 + 71, 200 + 35), 0);
}

TEST(FloodFill, FillsToTheBorderColourOnly) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  // A closed ellipse in colour 15 around a dot of colour 9; a second border
  // colour (14) inside does not stop the fill.
  pc::setcolor(15);
  pc::ellipse(100, 100, 0, 360, 30, 20);
  pc::putpixel(100, 100, 9);
  pc::setcolor(14);
  pc::rectangle(90, 95, 95, 105);
  pc::setfillstyle(pc::SOLID_FILL, 4);
  pc::floodfill(110, 100, 15);
  EXPECT_EQ(gm.Pixel(110, 100), 4);
  EXPECT_EQ(gm.Pixel(100, 100), 4);  // another colour inside is filled over
  EXPECT_EQ(gm.Pixel(92, 100), 4);
  EXPECT_EQ(gm.Pixel(130, 100), 15);  // the border stays
  EXPECT_EQ(gm.Pixel(132, 100), 0);   // nothing leaks outside
  EXPECT_EQ(gm.Pixel(100, 121), 0);
  int filled = 0;
  for (std::uint8_t p : gm.machine().framebuffer.pixels) filled += p == 4;
  EXPECT_NEAR(filled, std::numbers::pi * 29 * 19, 120);

  // A fill in the border colour itself, over the whole screen: no recursion,
  // no leak through what it paints.
  pc::cleardevice();
  pc::setfillstyle(pc::SOLID_FILL, 15);
  pc::floodfill(320, 240, 15);
  for (std::uint8_t p : gm.machine().framebuffer.pixels) ASSERT_EQ(p, 15);

  // A seed on the border fills nothing; a pattern fill paints its pattern.
  pc::floodfill(0, 0, 15);
  EXPECT_EQ(gm.Pixel(0, 0), 15);
  pc::cleardevice();
  const std::uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  pc::setfillpattern(checker, 2);
  pc::floodfill(5, 5, 15);
  EXPECT_EQ(gm.Pixel(0, 0), 2);
  EXPECT_EQ(gm.Pixel(1, 0), 0);
  EXPECT_EQ(gm.Pixel(1, 1), 2);
}

// A 4 x 3 image of colours 1..12 captured from the top left corner.
std::vector<std::uint8_t> SmallImage() {
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) pc::putpixel(x, y, 1 + y * 4 + x);
  std::vector<std::uint8_t> image(pc::imagesize(0, 0, 3, 2));
  pc::getimage(0, 0, 3, 2, image.data());
  pc::cleardevice();
  return image;
}

int CountLit(GraphicsMachine& gm) {
  int lit = 0;
  for (std::uint8_t p : gm.machine().framebuffer.pixels) lit += p != 0;
  return lit;
}

TEST(PutImage, CrossingTheLeftTopOrRightEdgeDrawsNothingTheBottomCuts) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  const std::vector<std::uint8_t> image = SmallImage();
  EXPECT_EQ(image.size(), 4u + 12u);
  struct Case {
    int x, y, lit;
  };
  const Case cases[] = {
      {10, 10, 12},  {-1, 10, 0},  {10, -1, 0},  {637, 10, 0},
      {636, 10, 12}, {10, 478, 8}, {10, 479, 4}, {10, 480, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    pc::cleardevice();
    pc::putimage(c.x, c.y, image.data(), pc::COPY_PUT);
    EXPECT_EQ(CountLit(gm), c.lit);
  }
  pc::cleardevice();
  pc::putimage(20, 30, image.data(), pc::COPY_PUT);
  EXPECT_EQ(gm.Pixel(20, 30), 1);
  EXPECT_EQ(gm.Pixel(23, 32), 12);
}

TEST(PutImage, AnExclusiveOrPutTwiceLeavesTheScreenAsItWas) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  const std::vector<std::uint8_t> image = SmallImage();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pc::putpixel(x, y, (x * 7 + y * 3) % 16);
  const std::vector<std::uint8_t> before = gm.machine().framebuffer.pixels;
  pc::putimage(100, 50, image.data(), pc::XOR_PUT);
  EXPECT_EQ(gm.Pixel(101, 50), ((101 * 7 + 50 * 3) % 16) ^ 2);
  EXPECT_NE(gm.machine().framebuffer.pixels, before);
  pc::putimage(100, 50, image.data(), pc::XOR_PUT);
  EXPECT_EQ(gm.machine().framebuffer.pixels, before);
  // At the bottom edge the cut is the same for both puts.
  pc::putimage(300, 478, image.data(), pc::XOR_PUT);
  pc::putimage(300, 478, image.data(), pc::XOR_PUT);
  EXPECT_EQ(gm.machine().framebuffer.pixels, before);
}

}  // namespace
