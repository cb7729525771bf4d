// The window's pixels: text cells with attributes, blink and cursor, the
// framebuffer's colours, and the letterboxed scaling.
#if defined(GRAFOLIN_WITH_SDL)
#include "pc/window/window_render.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/graphics/font8x16.h"

namespace pc::window {
namespace {

constexpr std::uint32_t kBlue = 0x0000AA, kYellow = 0xFFFF55, kGrey = 0xAAAAAA, kRed = 0xAA0000,
                        kWhite = 0xFFFFFF, kBlack = 0x000000;

// A blank screen in attribute 0x07 with the cursor hidden, and one cell set.
TextView ScreenWith(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  TextView view;
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    view.cells[i] = ' ';
    view.cells[i + 1] = 0x07;
  }
  const std::size_t at = static_cast<std::size_t>((row - 1) * kColumns + (column - 1)) * 2;
  view.cells[at] = ch;
  view.cells[at + 1] = attr;
  view.cursorStart = 9;
  view.cursorEnd = 8;
  return view;
}

// The colour a text screen pixel shows.
std::uint32_t PixelAt(const std::vector<std::uint8_t>& pixels, int x, int y) {
  return kVgaPalette[pixels[static_cast<std::size_t>(y) * kTextWidth + x]];
}

// Every pixel of the cell: font bit set -> fg, clear -> bg.
void ExpectCell(const std::vector<std::uint8_t>& pixels, int column, int row, std::uint8_t ch,
                std::uint32_t fg, std::uint32_t bg) {
  const auto& font = VgaFont8x16();
  for (int line = 0; line < kCellHeight; ++line) {
    for (int x = 0; x < kCellWidth; ++x) {
      const bool set = (font[ch * kCellHeight + line] & (0x80 >> x)) != 0;
      ASSERT_EQ(PixelAt(pixels, (column - 1) * kCellWidth + x, (row - 1) * kCellHeight + line), set ? fg : bg)
          << "char " << int(ch) << " line " << line << " x " << x;
    }
  }
}

TEST(WindowText, CellsTakeTheirColoursFromTheAttributeAndBlinkHidesTheGlyph) {
  struct Case {
    std::uint8_t attr;
    bool blinkVisible;
    std::uint32_t fg, bg;
  } cases[] = {
      {0x1E, true, kYellow, kBlue},   // yellow on blue
      {0x1E, false, kYellow, kBlue},  // no blink bit: the phase does not matter
      {0xF1, true, kBlue, kGrey},     // blink bit: background stays 0-7, so grey, not white
      {0xF1, false, kGrey, kGrey},    // hidden half of the blink: only the background
      {0x74, true, kRed, kGrey},
  };
  std::vector<std::uint8_t> pixels(kTextWidth * kTextHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr) << " visible " << c.blinkVisible);
    const TextView view = ScreenWith(3, 2, 'A', c.attr);
    DrawTextScreen(view, VgaFont8x16(), c.blinkVisible, pixels);
    ExpectCell(pixels, 3, 2, 'A', c.fg, c.bg);
    ExpectCell(pixels, 2, 2, ' ', kGrey, kBlack);  // neighbours untouched
    ExpectCell(pixels, 4, 2, ' ', kGrey, kBlack);
    ExpectCell(pixels, 80, 25, ' ', kGrey, kBlack);
  }
}

TEST(WindowText, CursorLinesAreTheBiosLinesDoubledWithinTheCell) {
  struct Case {
    std::uint8_t start, end;
    int first, last;  // first > last: hidden
  } cases[] = {
      {7, 8, 14, 15},                 // the underline cursor: last line cut at the cell's bottom
      {6, 7, 12, 15},                 // the BIOS default
      {1, 8, 2, 15},                  // the block cursor of answer entry
      {0, 0, 0, 1},    {9, 8, 1, 0},  // start after end: hidden
      {0x20, 7, 1, 0},                // the BIOS cursor-off bit
      {8, 9, 1, 0},                   // starts below the cell
  };
  for (const Case& c : cases) {
    const CursorLines lines = CursorLinesOf(c.start, c.end);
    if (c.first > c.last) {
      EXPECT_FALSE(lines.Visible()) << int(c.start) << "," << int(c.end);
    } else {
      EXPECT_EQ(lines.first, c.first) << int(c.start) << "," << int(c.end);
      EXPECT_EQ(lines.last, c.last) << int(c.start) << "," << int(c.end);
    }
  }
}

TEST(WindowText, CursorIsDrawnInTheCellsForegroundOnlyInTheVisiblePhase) {
  TextView view = ScreenWith(10, 5, ' ', 0x1E);
  view.cursorColumn = 10;
  view.cursorRow = 5;
  view.cursorStart = 7;
  view.cursorEnd = 8;
  std::vector<std::uint8_t> pixels(kTextWidth * kTextHeight);
  DrawTextScreen(view, VgaFont8x16(), true, pixels);
  const int x0 = 9 * kCellWidth, y0 = 4 * kCellHeight;
  for (int line = 0; line < kCellHeight; ++line) {
    for (int x = 0; x < kCellWidth; ++x) {
      EXPECT_EQ(PixelAt(pixels, x0 + x, y0 + line), line >= 14 ? kYellow : kBlue) << line << "," << x;
    }
  }
  DrawTextScreen(view, VgaFont8x16(), false, pixels);
  ExpectCell(pixels, 10, 5, ' ', kYellow, kBlue);
}

TEST(WindowText, OnlyAVisibleCursorOrAVisibleBlinkingGlyphMakesTheScreenBlink) {
  const auto& font = VgaFont8x16();
  EXPECT_FALSE(TextBlinks(ScreenWith(1, 1, 'A', 0x1F), font));
  EXPECT_FALSE(TextBlinks(ScreenWith(1, 1, ' ', 0xF1), font)) << "a blank blinks invisibly";
  EXPECT_FALSE(TextBlinks(ScreenWith(1, 1, 'A', 0xF7), font)) << "grey on grey shows no change";
  EXPECT_TRUE(TextBlinks(ScreenWith(1, 1, 'A', 0xF1), font));
  TextView withCursor = ScreenWith(1, 1, 'A', 0x1F);
  withCursor.cursorStart = 7;
  withCursor.cursorEnd = 8;
  EXPECT_TRUE(TextBlinks(withCursor, font));
  withCursor.cursorRow = 26;  // off the screen: nothing drawn
  EXPECT_FALSE(TextBlinks(withCursor, font));
}

// A redraw of only what changed leaves the same pixels as drawing the whole
// screen, and touches only the cells named.
TEST(WindowText, RedrawOfWhatChangedEqualsAFullDrawAndCoversOnlyThoseCells) {
  const auto& font = VgaFont8x16();
  TextView page = ScreenWith(10, 5, 'a', 0x1F);
  const std::size_t blinkAt = static_cast<std::size_t>((7 - 1) * kColumns + (40 - 1)) * 2;
  page.cells[blinkAt] = 'B';
  page.cells[blinkAt + 1] = 0xF1;
  page.cursorColumn = 20;
  page.cursorRow = 12;
  page.cursorStart = 6;
  page.cursorEnd = 7;
  struct Case {
    const char* what;
    void (*change)(TextView&);
    bool visibleAfter;
    std::vector<Rect> areas;  // in cells: column, row (0-based), columns, 1
  } cases[] = {
      {"the blink phase turns", [](TextView&) {}, false, {{39, 6, 1, 1}, {19, 11, 1, 1}}},
      {"a key typed at the cursor, cursor moved on",
       [](TextView& v) {
         v.cells[static_cast<std::size_t>((12 - 1) * kColumns + 19) * 2] = 'x';
         v.cursorColumn = 21;
       },
       true,
       {{19, 11, 2, 1}}},
      {"the cursor hidden by its shape", [](TextView& v) { v.cursorStart = 0x20; }, true, {{19, 11, 1, 1}}},
      {"a cell changes on another row", [](TextView& v) { v.cells[0] = 'Z'; }, true, {{0, 0, 1, 1}}},
      {"nothing changes", [](TextView&) {}, true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kTextWidth) * kTextHeight);
    DrawTextScreen(page, font, true, pixels);
    TextView after = page;
    c.change(after);
    const std::vector<Rect> areas = RedrawTextScreen(page, true, after, font, c.visibleAfter, pixels);
    std::vector<std::uint8_t> whole(pixels.size());
    DrawTextScreen(after, font, c.visibleAfter, whole);
    EXPECT_TRUE(pixels == whole) << c.what;
    std::vector<Rect> expected;
    for (const Rect& cells : c.areas) {
      expected.push_back({cells.x * kCellWidth, cells.y * kCellHeight, cells.w * kCellWidth, kCellHeight});
    }
    EXPECT_EQ(areas, expected) << c.what;
    EXPECT_EQ(ChangedTextAreas(page, true, after, c.visibleAfter), expected) << c.what;
  }
}

// The window draws the text screen straight from the cells: pixel for pixel
// what the screen drawn into colour numbers and then scaled shows.
TEST(WindowText, DrawingStraightFromTheCellsEqualsScalingTheDrawnScreen) {
  const auto& font = VgaFont8x16();
  TextView page;
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    page.cells[i] = static_cast<std::uint8_t>(i / 2 % 256);
    page.cells[i + 1] = static_cast<std::uint8_t>((i / 2 * 37) % 256);  // every attribute, blink too
  }
  struct Case {
    const char* what;
    int cursorStart, cursorEnd;
    bool visible;
    int outW, outH;
    Rect area;
  } cases[] = {
      {"underline cursor, whole screen at 1x", 6, 7, true, 640, 400, {0, 0, kTextWidth, kTextHeight}},
      {"block cursor, whole screen at 2x", 0, 7, true, 1280, 960, {0, 0, kTextWidth, kTextHeight}},
      {"hidden phase, 2x", 6, 7, false, 1280, 960, {0, 0, kTextWidth, kTextHeight}},
      {"one cell at 3x",
       6,
       7,
       true,
       1920,
       1200,
       {19 * kCellWidth, 11 * kCellHeight, kCellWidth, kCellHeight}},
      {"a row, shrunk", 2, 5, true, 500, 300, {0, 11 * kCellHeight, kTextWidth, kCellHeight}},
  };
  for (const Case& c : cases) {
    page.cursorColumn = 20;
    page.cursorRow = 12;
    page.cursorStart = static_cast<std::uint8_t>(c.cursorStart);
    page.cursorEnd = static_cast<std::uint8_t>(c.cursorEnd);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kTextWidth) * kTextHeight);
    DrawTextScreen(page, font, c.visible, pixels);
    const Rect fit = FitContent(kTextWidth, kTextHeight, c.outW, c.outH);
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(c.outW) * c.outH, 0x123456);
    std::vector<std::uint32_t> direct = scaled;
    const Rect a = ScaleInto(pixels, kTextWidth, kTextHeight, c.area, fit, scaled.data(), c.outW);
    const Rect b = ScaleTextInto(page, font, c.visible, c.area, fit, direct.data(), c.outW);
    EXPECT_EQ(a, b) << c.what;
    EXPECT_GT(b.w * b.h, 0) << c.what;
    EXPECT_TRUE(scaled == direct) << c.what;
  }
}

// The ink of a drawn glyph, row by row: for each row with ink, the width
// from its first to its last lit pixel.
std::vector<int> InkWidths(const std::vector<std::uint32_t>& pixels, int pitch, Rect cell,
                           std::uint32_t ink) {
  std::vector<int> widths;
  for (int y = cell.y; y < cell.y + cell.h; ++y) {
    int first = -1, last = -1;
    for (int x = cell.x; x < cell.x + cell.w; ++x) {
      if (pixels[static_cast<std::size_t>(y) * pitch + x] != ink) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first >= 0) widths.push_back(last - first + 1);
  }
  return widths;
}

// A v closes in row by row to a point, where a u keeps its width down to its
// bottom: told apart at the window's whole scales and at the sizes a smaller
// window shrinks the screen to, capitals too (a b/v exercise hangs on it).
TEST(WindowText, VNarrowsToAPointWhereUKeepsItsWidthAtEveryScale) {
  const auto& font = VgaFont8x16();
  struct Size {
    int w, h;
  };
  for (const Size size :
       {Size{320, 200}, Size{480, 300}, Size{640, 400}, Size{1280, 800}, Size{1920, 1200}}) {
    for (const auto& [u, v] : {std::pair<std::uint8_t, std::uint8_t>{'u', 'v'}, {'U', 'V'}}) {
      SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " " + static_cast<char>(u) +
                   static_cast<char>(v));
      TextView view = ScreenWith(1, 1, u, 0x0F);
      view.cells[2] = v;
      view.cells[3] = 0x0F;
      std::vector<std::uint32_t> out(static_cast<std::size_t>(size.w) * size.h);
      const Rect fit{0, 0, size.w, size.h};
      ScaleTextInto(view, font, true, {0, 0, kTextWidth, kTextHeight}, fit, out.data(), size.w);
      const int cw = size.w / kColumns, ch = size.h / kRows;
      const std::vector<int> uw = InkWidths(out, size.w, {0, 0, cw, ch}, kWhite);
      const std::vector<int> vw = InkWidths(out, size.w, {cw, 0, cw, ch}, kWhite);
      ASSERT_GE(uw.size(), 3u);
      ASSERT_GE(vw.size(), 3u);
      // The v: never wider further down, narrower at its middle than at
      // its top, and at most half its top's width at its bottom.
      for (std::size_t i = 1; i < vw.size(); ++i) EXPECT_LE(vw[i], vw[i - 1]) << "row " << i;
      EXPECT_LT(vw[vw.size() / 2], vw.front());
      EXPECT_LE(vw.back() * 2, vw.front());
      // The u: as wide at its middle as at its top, and wide at its bottom.
      EXPECT_EQ(uw[uw.size() / 2], uw.front());
      EXPECT_GE(uw.back() * 2, uw.front());
    }
  }
}

TEST(WindowText, BlinkPhaseIsAboutTwoHertz) {
  EXPECT_TRUE(BlinkVisible(0));
  EXPECT_TRUE(BlinkVisible(kBlinkHalfPeriodMicros - 1));
  EXPECT_FALSE(BlinkVisible(kBlinkHalfPeriodMicros));
  EXPECT_TRUE(BlinkVisible(2 * kBlinkHalfPeriodMicros));
  const double hz = 1e6 / (2.0 * kBlinkHalfPeriodMicros);
  EXPECT_GT(hz, 1.7);
  EXPECT_LT(hz, 2.1);
}

// The framebuffer shown at 1:1: each pixel in its adapter's colour.
std::vector<std::uint32_t> Shown(const Framebuffer& fb) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(fb.width) * fb.height, 0xDEADBEEF);
  const Rect whole{0, 0, fb.width, fb.height};
  ScaleFramebufferInto(fb, whole, whole, pixels.data(), fb.width);
  return pixels;
}

TEST(WindowGraphics, FramebufferPixelsTakeTheAdaptersColours) {
  EXPECT_EQ(Shown(Framebuffer{4, 2, 15, {0, 1, 4, 7, 8, 14, 15, 0x1C}}),
            (std::vector<std::uint32_t>{kBlack, kBlue, kRed, kGrey, 0x555555, kYellow, kWhite, 0xFF5555}));
  EXPECT_EQ(Shown(Framebuffer{3, 1, 1, {0, 1, 1}}), (std::vector<std::uint32_t>{kBlack, kWhite, kWhite}));
  // Fewer pixels than its size: the rest black.
  EXPECT_EQ(Shown(Framebuffer{2, 2, 15, {15}}), (std::vector<std::uint32_t>{kWhite, kBlack, kBlack, kBlack}));
}

TEST(WindowGraphics, ContentIsScaledByWholeFactorsAndCentred) {
  struct Case {
    int cw, ch, ow, oh;
    Rect expected;
  } cases[] = {
      {640, 480, 640, 480, {0, 0, 640, 480}},
      {640, 480, 1280, 960, {0, 0, 1280, 960}},
      {640, 400, 1280, 960, {0, 80, 1280, 800}},     // text screen in a VGA window
      {640, 480, 1920, 1080, {320, 60, 1280, 960}},  // full screen 1080p: 2x, letterboxed
      {640, 200, 1280, 1024, {0, 312, 1280, 400}},   // CGA: the width limits the scale
      {640, 480, 1279, 959, {319, 239, 640, 480}},   // just short of 2x stays 1x
      {720, 348, 640, 480, {0, 85, 640, 309}},       // too big: shrunk, proportions kept
      {640, 480, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitContent(c.cw, c.ch, c.ow, c.oh), c.expected)
        << c.cw << "x" << c.ch << " in " << c.ow << "x" << c.oh;
  }
}

}  // namespace
}  // namespace pc::window
#endif
