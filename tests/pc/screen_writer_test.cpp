// Terminal output of the text screen: only what changed is written, colours
// are named once, blink and the cursor shapes.
#include <gtest/gtest.h>

#include "pc/terminal/screen_writer.h"

namespace {

using pc::terminal::CursorLook;
using pc::terminal::ScreenWriter;
using pc::terminal::TextFrame;

TextFrame Blank(std::uint8_t attr) {
  TextFrame f;
  for (std::size_t i = 0; i < pc::kScreenBytes; i += 2) {
    f.cells[i] = ' ';
    f.cells[i + 1] = attr;
  }
  return f;
}

void Put(TextFrame& f, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  std::size_t at = static_cast<std::size_t>((row - 1) * 80 + (column - 1)) * 2;
  f.cells[at] = ch;
  f.cells[at + 1] = attr;
}

std::size_t Count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(ScreenWriter, FirstFrameClearsAndNamesEachColourOnce) {
  ScreenWriter writer(true);
  TextFrame f = Blank(0x1F);
  Put(f, 1, 1, 'A', 0x74);
  f.cursorStart = 9;  // hidden: its sequence has no blank
  f.cursorEnd = 8;
  std::string out = writer.Update(f);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(Count(out, "38;2;170;0;0;48;2;170;170;170m"), 1u) << "red on light grey";
  EXPECT_EQ(Count(out, "38;2;255;255;255;48;2;0;0;170m"), 1u) << "white on blue, once for the whole screen";
  EXPECT_EQ(Count(out, " "), 1999u);
  EXPECT_EQ(writer.Update(f), "") << "nothing changed, nothing written";
}

TEST(ScreenWriter, OneChangedCellCostsFewBytes) {
  ScreenWriter writer(true);
  TextFrame f = Blank(0x1F);
  f.cursorColumn = 40;
  f.cursorRow = 12;
  writer.Update(f);
  Put(f, 40, 12, 0xA4, 0x1F);  // ñ typed where the cursor stands
  f.cursorColumn = 41;
  std::string out = writer.Update(f);
  EXPECT_EQ(out, "\xc3\xb1") << "the terminal's cursor already stands there, and moves on with the glyph";
  Put(f, 41, 12, 'x', 0x74);
  f.cursorColumn = 42;
  out = writer.Update(f);
  EXPECT_EQ(out, "\x1b[38;2;170;0;0;48;2;170;170;170mx");
  EXPECT_LT(out.size(), 64u);
}

TEST(ScreenWriter, NearbyChangesShareOneRun) {
  ScreenWriter writer(false);
  TextFrame f = Blank(0x07);
  writer.Update(f);
  Put(f, 10, 3, 'a', 0x07);
  Put(f, 13, 3, 'b', 0x07);  // two unchanged cells between: rewritten
  Put(f, 30, 3, 'c', 0x07);  // far away: a cursor move
  f.cursorStart = 9;         // hidden cursor, so no final move
  f.cursorEnd = 8;
  EXPECT_EQ(writer.Update(f), "\x1b[3;10Ha  b\x1b[3;30Hc\x1b[?25l");
}

TEST(ScreenWriter, SixteenColourTerminalsGetTheStandardColours) {
  struct Case {
    std::uint8_t attr;
    std::string sgr;
  } cases[] = {
      {0x1F, "\x1b[97;44m"}, {0x74, "\x1b[31;47m"}, {0x5F, "\x1b[97;45m"}, {0x70, "\x1b[30;47m"},
      {0x08, "\x1b[90;40m"}, {0x06, "\x1b[33;40m"}, {0x3E, "\x1b[93;46m"}, {0xF1, "\x1b[34;47m"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::terminal::ColourSequence(c.attr, false), c.sgr) << int(c.attr);
  EXPECT_EQ(pc::terminal::ColourSequence(0x1E, false, 0x1F), "\x1b[93m") << "only what changes";
  EXPECT_EQ(pc::terminal::ColourSequence(0x9F, false, 0x1F), "") << "blink is not a colour";
}

TEST(ScreenWriter, BlinkingCellsAreBlankInTheirOffPhase) {
  ScreenWriter writer(false);
  TextFrame f = Blank(0x07);
  Put(f, 5, 5, 'W', 0xF1);
  EXPECT_TRUE(ScreenWriter::HasBlink(f));
  writer.Update(f);
  f.blinkVisible = false;
  std::string out = writer.Update(f);
  EXPECT_NE(out.find("\x1b[5;5H"), std::string::npos);
  EXPECT_EQ(out.find('W'), std::string::npos);
  f.blinkVisible = true;
  EXPECT_NE(writer.Update(f).find('W'), std::string::npos);
  EXPECT_FALSE(ScreenWriter::HasBlink(Blank(0x7F)));
}

TEST(ScreenWriter, CursorShapes) {
  struct Case {
    std::uint8_t start, end;
    CursorLook look;
  } cases[] = {
      {1, 8, CursorLook::kBlock},     {0, 7, CursorLook::kBlock},  {7, 8, CursorLook::kUnderline},
      {6, 7, CursorLook::kUnderline}, {9, 8, CursorLook::kHidden}, {0x20, 7, CursorLook::kHidden},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::terminal::CursorLookOf(c.start, c.end), c.look) << int(c.start) << "," << int(c.end);
  }
  ScreenWriter writer(false);
  TextFrame f = Blank(0x07);
  f.cursorStart = 1;
  f.cursorEnd = 8;
  EXPECT_NE(writer.Update(f).find("\x1b[1 q\x1b[?25h"), std::string::npos);
  f.cursorStart = 7;
  EXPECT_EQ(writer.Update(f), "\x1b[3 q\x1b[?25h");
  EXPECT_EQ(writer.Update(f), "") << "an unchanged shape is not sent again";
  f.cursorColumn = 2;
  EXPECT_EQ(writer.Update(f), "\x1b[1;2H");
}

TEST(ScreenWriter, ControlGlyphsAndBlankBytes) {
  ScreenWriter writer(false);
  TextFrame f = Blank(0x07);
  writer.Update(f);
  Put(f, 1, 2, 0x11, 0x07);
  Put(f, 2, 2, 0xC4, 0x07);
  Put(f, 3, 2, 0x10, 0x07);
  Put(f, 4, 2, 0x00, 0x07);
  Put(f, 5, 2, 0xFF, 0x07);
  Put(f, 6, 2, 'z', 0x07);
  f.cursorStart = 9;
  f.cursorEnd = 8;
  EXPECT_EQ(writer.Update(f), "\x1b[2;1H◄─►  z\x1b[?25l");
}

}  // namespace
