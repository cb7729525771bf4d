// BGI text: the 8x8 bitmap font at its sizes and directions, the stroked
// fonts read from the built ".CHR" files, their composed Spanish letters,
// and what a missing font file does.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/graphics/font8x16.h"
#include "pc/graphics/font8x8.h"
#include "pc/graphics/font_files.h"
#include "pc/pc.h"

namespace {

using grafolin_test::CourseDir;
using grafolin_test::FixtureDir;
using grafolin_test::GraphicsMachine;

using PixelSet = std::set<std::pair<int, int>>;

PixelSet Lit(GraphicsMachine& gm) {
  PixelSet lit;
  const pc::Framebuffer& fb = gm.machine().framebuffer;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x)
      if (fb.pixels[y * fb.width + x]) lit.emplace(x, y);
  return lit;
}

TEST(BitmapFont, SizeMultipliesTheEightByEightCell) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  struct Case {
    int size, cell;
  };
  for (const Case& c : {Case{0, 8}, Case{1, 8}, Case{3, 24}, Case{10, 80}}) {
    SCOPED_TRACE(c.size);
    pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, c.size);
    EXPECT_EQ(pc::textwidth("ABC"), 3 * c.cell);
    EXPECT_EQ(pc::textheight("ABC"), c.cell);
  }
}

// For each row of the w x h box at (x, y) with lit pixels, the width from
// its first to its last lit pixel.
std::vector<int> InkWidths(GraphicsMachine& gm, int x, int y, int w, int h) {
  std::vector<int> widths;
  for (int row = y; row < y + h; ++row) {
    int first = -1, last = -1;
    for (int col = x; col < x + w; ++col) {
      if (gm.Pixel(col, row) == 0) continue;
      if (first < 0) first = col;
      last = col;
    }
    if (first >= 0) widths.push_back(last - first + 1);
  }
  return widths;
}

// On the graphic screens, as in the window's text font, a v closes in row by
// row to a point where a u keeps its width: at every size of the 8x8 font.
TEST(BitmapFont, VNarrowsToAPointWhereUKeepsItsWidth) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  pc::setcolor(15);
  for (int size : {1, 2, 3}) {
    for (const char* pair : {"uv", "UV"}) {
      SCOPED_TRACE(std::to_string(size) + " " + pair);
      pc::cleardevice();
      pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, size);
      pc::outtextxy(0, 0, pair);
      const int cell = 8 * size;
      const std::vector<int> uw = InkWidths(gm, 0, 0, cell, cell);
      const std::vector<int> vw = InkWidths(gm, cell, 0, cell, cell);
      ASSERT_GE(uw.size(), 3u);
      ASSERT_GE(vw.size(), 3u);
      for (std::size_t i = 1; i < vw.size(); ++i) EXPECT_LE(vw[i], vw[i - 1]) << "row " << i;
      EXPECT_LT(vw[vw.size() / 2], vw.front());
      EXPECT_LE(vw.back() * 2, vw.front());
      EXPECT_EQ(uw[uw.size() / 2], uw.front());
      EXPECT_GE(uw.back() * 2, uw.front());
    }
  }
}

TEST(BitmapFont, DrawsTheGlyphScaledOrTurnedAQuarterLeft) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  const auto& font = pc::BitmapFont8x8();
  const std::uint8_t code = 0xA4;  // ñ
  pc::setcolor(11);
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 2);
  pc::outtextxy(100, 50, "\xA4");
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      const int expected = (font[code * 8 + row] >> (7 - col)) & 1 ? 11 : 0;
      ASSERT_EQ(gm.Pixel(100 + 2 * col + 1, 50 + 2 * row + 1), expected) << row << "," << col;
    }

  // Turned: reads upwards, the top of the letter to the left. In "A\xA4" the
  // ñ stands above the A; its pixel (col, row) lands at (x + row, y + 7 - col).
  pc::cleardevice();
  pc::settextstyle(pc::DEFAULT_FONT, pc::VERT_DIR, 1);
  pc::outtextxy(200, 100, "A\xA4");
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      const int expected = (font[code * 8 + row] >> (7 - col)) & 1 ? 11 : 0;
      ASSERT_EQ(gm.Pixel(200 + row, 100 + 7 - col), expected) << row << "," << col;
    }
}

TEST(StrokedFonts, ScaleByTheSizeTable) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  for (int font = pc::TRIPLEX_FONT; font <= pc::GOTHIC_FONT; ++font) {
    SCOPED_TRACE(font);
    pc::settextstyle(font, pc::HORIZ_DIR, 4);
    ASSERT_EQ(pc::graphresult(), pc::grOk);
    const int w4 = pc::textwidth("Hola"), h4 = pc::textheight("H");
    EXPECT_GT(h4, 8);
    pc::settextstyle(font, pc::HORIZ_DIR, 7);
    EXPECT_NEAR(pc::textwidth("Hola"), 2 * w4, 1);
    EXPECT_NEAR(pc::textheight("H"), 2 * h4, 1);
    pc::settextstyle(font, pc::HORIZ_DIR, 10);
    EXPECT_NEAR(pc::textheight("H"), 4 * h4, 2);
    pc::settextstyle(font, pc::HORIZ_DIR, 1);
    EXPECT_NEAR(pc::textheight("H"), h4 * 3 / 5, 1);
    pc::settextstyle(font, pc::HORIZ_DIR, 0);  // the user size, left at 1:1
    EXPECT_EQ(pc::textheight("H"), h4);
    EXPECT_EQ(pc::textwidth(""), 0);
  }
}

TEST(StrokedFonts, TextStaysInsideItsBoxInBothDirections) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  for (int direction : {pc::HORIZ_DIR, pc::VERT_DIR}) {
    SCOPED_TRACE(direction);
    pc::cleardevice();
    pc::settextstyle(pc::TRIPLEX_FONT, direction, 4);
    const int w = pc::textwidth("HELLO"), h = pc::textheight("HELLO");
    pc::outtextxy(100, 100, "HELLO");
    const PixelSet lit = Lit(gm);
    ASSERT_FALSE(lit.empty());
    const int boxW = direction == pc::HORIZ_DIR ? w : h;
    const int boxH = direction == pc::HORIZ_DIR ? h : w;
    for (auto [x, y] : lit) {
      EXPECT_GE(x, 100 - 1);
      EXPECT_LE(x, 100 + boxW + 1);
      EXPECT_GE(y, 100 - 1);
      EXPECT_LE(y, 100 + boxH + 1);
    }
  }
}

TEST(StrokedFonts, SpanishLettersAreComposedNeverDropped) {
  GraphicsMachine gm;
  ASSERT_EQ(gm.Open(), pc::grOk);
  // Each letter and the base it is composed from.
  const std::pair<std::uint8_t, char> letters[] = {
      {0xA0, 'a'}, {0x82, 'e'}, {0xA1, 'i'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'},
      {0x81, 'u'}, {0x90, 'E'}, {0xA5, 'N'}, {0x9A, 'U'}, {0xA8, '?'}, {0xAD, '!'},
  };
  const char* files[] = {"TRIP.CHR", "LITT.CHR", "SANS.CHR", "GOTH.CHR"};
  for (int font = pc::TRIPLEX_FONT; font <= pc::GOTHIC_FONT; ++font) {
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(pc::ReadWholeFile(files[font - 1], bytes), pc::kOk);
    pc::bgifiles::StrokedFontData data;
    ASSERT_TRUE(pc::bgifiles::ReadStrokedFont(bytes, data)) << files[font - 1];
    pc::settextstyle(font, pc::HORIZ_DIR, 4);
    for (auto [code, base] : letters) {
      SCOPED_TRACE(std::string(files[font - 1]) + " " + std::to_string(code));
      EXPECT_TRUE(data.glyphs[code].present);
      EXPECT_EQ(data.glyphs[code].advance, data.glyphs[static_cast<std::uint8_t>(base)].advance);
      pc::cleardevice();
      const char one = static_cast<char>(code);
      pc::outtextxy(50, 50, std::string_view(&one, 1));
      const PixelSet composed = Lit(gm);
      pc::cleardevice();
      pc::outtextxy(50, 50, std::string_view(&base, 1));
      const PixelSet plain = Lit(gm);
      EXPECT_FALSE(composed.empty());
      EXPECT_NE(composed, plain);
    }
  }
}

TEST(StrokedFonts, AFontFileThatCannotBeReadLeavesTheBitmapFont) {
  FixtureDir dir({"EGAVGA.BGI"});
  dir.Write("SANS.CHR", "GRAFCHR1 but cut short");
  GraphicsMachine gm("vga", dir.Path());
  ASSERT_EQ(gm.Open(), pc::grOk);
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 2);
  EXPECT_EQ(pc::graphresult(), -8);  // grFontNotFound
  EXPECT_EQ(pc::textheight("H"), 16);
  pc::settextstyle(pc::SANS_SERIF_FONT, pc::HORIZ_DIR, 3);
  EXPECT_EQ(pc::graphresult(), -13);  // grInvalidFont
  EXPECT_EQ(pc::textwidth("AB"), 48);
  pc::settextstyle(9, pc::HORIZ_DIR, 1);
  EXPECT_EQ(pc::graphresult(), -14);  // grInvalidFontNum
}

// Lines that leave a glyph through one of its edges, counted as runs of lit
// pixels along that edge.
int RunsAlong(const std::uint8_t* glyph, int height, bool row, int at) {
  int runs = 0;
  bool lit = false;
  for (int i = 0; i < (row ? 8 : height); ++i) {
    const bool on = row ? (glyph[at] >> (7 - i)) & 1 : (glyph[i] >> (7 - at)) & 1;
    runs += on && !lit;
    lit = on;
  }
  return runs;
}

TEST(BitmapFonts, BoxDrawingSignsHaveTheirSingleAndDoubleLines) {
  // The lines (0 none, 1 single, 2 double) that leave each sign upwards,
  // downwards, to the left and to the right.
  const char* const kArms[] = {
      "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200",  // B3-BA
      "0220", "2020", "2010", "1020", "0110", "1001", "1011", "0111",  // BB-C2
      "1101", "0011", "1111", "1102", "2201", "2002", "0202", "2022",  // C3-CA
      "0222", "2202", "0022", "2222", "1022", "2011", "0122", "0211",  // CB-D2
      "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101",  // D3-DA
  };
  struct Font {
    const char* name;
    const std::uint8_t* glyphs;
    int height;
  } const fonts[] = {{"8x8", pc::BitmapFont8x8().data(), 8}, {"8x16", pc::VgaFont8x16().data(), 16}};
  for (const Font& font : fonts) {
    for (int code = 0xB3; code <= 0xDA; ++code) {
      SCOPED_TRACE(::testing::Message() << font.name << " " << std::hex << code);
      const std::uint8_t* glyph = font.glyphs + code * font.height;
      const char* arms = kArms[code - 0xB3];
      EXPECT_EQ(RunsAlong(glyph, font.height, true, 0), arms[0] - '0');
      EXPECT_EQ(RunsAlong(glyph, font.height, true, font.height - 1), arms[1] - '0');
      EXPECT_EQ(RunsAlong(glyph, font.height, false, 0), arms[2] - '0');
      EXPECT_EQ(RunsAlong(glyph, font.height, false, 7), arms[3] - '0');
    }
  }
}

TEST(BitmapFonts, NoTwoSignsShareAGlyph) {
  // A sign drawn with another's glyph (an arrow for a filled pointer, one
  // Greek letter for another) shows up as two codes with the same bitmap;
  // only the three blanks 0x00, 0x20 and 0xFF may look alike.
  struct Font {
    const char* name;
    const std::uint8_t* glyphs;
    int height;
  } const fonts[] = {{"8x8", pc::BitmapFont8x8().data(), 8}, {"8x16", pc::VgaFont8x16().data(), 16}};
  for (const Font& font : fonts) {
    std::map<std::vector<std::uint8_t>, int> first;
    for (int code = 0; code < 256; ++code) {
      if (code == 0 || code == 0x20 || code == 0xFF) continue;
      const std::uint8_t* g = font.glyphs + code * font.height;
      const auto [at, fresh] = first.emplace(std::vector<std::uint8_t>(g, g + font.height), code);
      EXPECT_TRUE(fresh) << font.name << ": " << std::hex << code << " looks like " << at->second;
    }
  }
}

TEST(DefaultFontFile, HoldsTheBuiltInGlyphs) {
  std::vector<std::uint8_t> bytes;
  pc::testing::TestMachine machine("vga", CourseDir());
  ASSERT_EQ(pc::ReadWholeFile("DEFAULT.FNT", bytes), pc::kOk);
  const auto& font = pc::BitmapFont8x8();
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(font.begin(), font.end()));
  // Every one of the 256 codes but the blanks (0, 32, 255) has a glyph.
  for (int c = 1; c < 255; ++c) {
    if (c == ' ') continue;
    int bits = 0;
    for (int r = 0; r < 8; ++r) bits |= font[c * 8 + r];
    EXPECT_NE(bits, 0) << c;
  }
}

}  // namespace
