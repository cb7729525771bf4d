// Terminal output of the text screen: only what changed is written, colours
// are named once and in the terminal's depth, blink, the cursor shapes, the
// terminal's own control strings, and what a terminal shows in the end.
#include "pc/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace {

using pc::terminal::ColourDepth;
using pc::terminal::ColourSequence;
using pc::terminal::CursorLook;
using pc::terminal::ScreenWriter;
using pc::terminal::TextFrame;

// Each cell is two bytes, the character and then its attribute, as in the PC's text memory. The
// cursor fields keep their defaults.
TextFrame Blank(std::uint8_t attr) {
  TextFrame f;
  for (std::size_t i = 0; i < pc::kScreenBytes; i += 2) {
    f.cells[i] = ' ';
    f.cells[i + 1] = attr;
  }
  return f;
}

// Columns and rows count from 1, as in GotoXY: column 10 of row 3 is cell 2 * 80 + 9 = 169, at
// byte 338. Nothing checks the range, so callers must stay within 80 x 25.
void Put(TextFrame& f, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  std::size_t at = static_cast<std::size_t>((row - 1) * 80 + (column - 1)) * 2;
  f.cells[at] = ch;
  f.cells[at + 1] = attr;
}

// The search goes on one character after each match, so overlapping matches count: "aaa" holds
// "aa" twice.
std::size_t Count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(ScreenWriter, FirstFrameClearsAndNamesEachColourOnce) {
  ScreenWriter writer(true);
  // The low four bits of an attribute are the foreground and the next three the background: 0x1F
  // is white (15) on blue (1), 0x74 red (4) on light grey (7).
  TextFrame f = Blank(0x1F);
  Put(f, 1, 1, 'A', 0x74);
  f.cursorStart = 9;  // hidden: its sequence has no blank
  f.cursorEnd = 8;
  std::string out = writer.Update(f);
  // The colours are reset before the clear, since many terminals erase in the current background.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(Count(out, "38;2;170;0;0;48;2;170;170;170m"), 1u) << "red on light grey";
  EXPECT_EQ(Count(out, "38;2;255;255;255;48;2;0;0;170m"), 1u) << "white on blue, once for the whole screen";
  // 80 * 25 = 2000 cells, less the one with the A. Every blank is written out because this writer
  // has been given no erase sequence.
  EXPECT_EQ(Count(out, " "), 1999u);
  EXPECT_EQ(writer.Update(f), "") << "nothing changed, nothing written";
}

TEST(ScreenWriter, OneChangedCellCostsFewBytes) {
  ScreenWriter writer(true);
  TextFrame f = Blank(0x1F);
  // The first frame leaves the terminal's cursor on the cell that changes next, so the second
  // frame needs no move before the glyph.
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
  // The cursor is in place again, so the only addition is the new colour pair.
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
  // Moves name the row first, then the column. The two blanks at columns 11 and 12 take two bytes
  // where a move to column 13 would take seven; from 14 to 30 the move is the shorter way.
  EXPECT_EQ(writer.Update(f), "\x1b[3;10Ha  b\x1b[3;30Hc\x1b[?25l");
}

TEST(ScreenWriter, SixteenColourTerminalsGetTheStandardColours) {
  // VGA counts blue as 1 and red as 4, the terminal red as 1 and blue as 4, so the numbers swap:
  // background 1 becomes 44 and foreground 4 becomes 31. Bright foregrounds use 90 to 97. The top
  // bit of 0xF1 is blink, which leaves background 7, or 47.
  struct Case {
    std::uint8_t attr;
    std::string sgr;
  } cases[] = {
      {0x1F, "\x1b[97;44m"}, {0x74, "\x1b[31;47m"}, {0x5F, "\x1b[97;45m"}, {0x70, "\x1b[30;47m"},
      {0x08, "\x1b[90;40m"}, {0x06, "\x1b[33;40m"}, {0x3E, "\x1b[93;46m"}, {0xF1, "\x1b[34;47m"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColourSequence(c.attr, ColourDepth::kSixteen), c.sgr) << int(c.attr);
  // The last argument is the attribute the terminal shows now. Both have background 1, so only the
  // foreground is named.
  EXPECT_EQ(ColourSequence(0x1E, ColourDepth::kSixteen, 0x1F), "\x1b[93m") << "only what changes";
  // 0x9F without its blink bit is 0x1F, the attribute already shown.
  EXPECT_EQ(ColourSequence(0x9F, ColourDepth::kSixteen, 0x1F), "") << "blink is not a colour";
}

TEST(ScreenWriter, BlinkingCellsAreBlankInTheirOffPhase) {
  ScreenWriter writer(false);
  TextFrame f = Blank(0x07);
  // 0xF1 has the blink bit (0x80) set. In the off phase the cell is written again as a blank, and
  // the W returns with the on phase.
  Put(f, 5, 5, 'W', 0xF1);
  EXPECT_TRUE(ScreenWriter::HasBlink(f));
  writer.Update(f);
  f.blinkVisible = false;
  std::string out = writer.Update(f);
  EXPECT_NE(out.find("\x1b[5;5H"), std::string::npos);
  EXPECT_EQ(out.find('W'), std::string::npos);
  f.blinkVisible = true;
  EXPECT_NE(writer.Update(f).find('W'), std::string::npos);
  // 0x7F has every bit but the blink bit.
  EXPECT_FALSE(ScreenWriter::HasBlink(Blank(0x7F)));
}

TEST(ScreenWriter, CursorShapes) {
  // Start and end are scan lines of the character cell. A start near the top gives a block, one
  // near the bottom an underline. A start below the end hides the cursor, and so does bit 0x20,
  // the cursor-off bit of the VGA start register.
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
  // "?25h" shows the cursor, and the number before " q" sets its shape: 1 is a blinking block, 3 a
  // blinking underline.
  EXPECT_NE(writer.Update(f).find("\x1b[?25h\x1b[1 q"), std::string::npos);
  f.cursorStart = 7;
  EXPECT_EQ(writer.Update(f), "\x1b[?25h\x1b[3 q");
  EXPECT_EQ(writer.Update(f), "") << "an unchanged shape is not sent again";
  f.cursorColumn = 2;
  // A cursor that only moves costs one move, with no shape sent again.
  EXPECT_EQ(writer.Update(f), "\x1b[1;2H");
}

TEST(ScreenWriter, ControlGlyphsAndBlankBytes) {
  ScreenWriter writer(false);
  TextFrame f = Blank(0x07);
  writer.Update(f);
  // Codes below 0x20 are pictures in code page 437, not controls: 0x11 is ◄ and 0x10 is ►. Sent
  // raw, the terminal would act on them. 0x00 and 0xFF both show as blanks, hence the two spaces
  // before the z.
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

TEST(ScreenWriter, ColoursInEachDepth) {
  // "shown" is the attribute the terminal has at that moment, or -1 when nothing is known and both
  // colours must be named. With a known one only the differing half is sent: 0x70 after 0x74
  // changes the foreground alone. In the 256-colour depth, black and white use the palette and the
  // other colours the standard codes.
  struct Case {
    std::uint8_t attr;
    ColourDepth depth;
    int shown;
    std::string sgr;
  } cases[] = {
      {0x0F, ColourDepth::kTrueColour, -1, "\x1b[38;2;255;255;255;48;2;0;0;0m"},
      // The 256 palette has VGA's black and white exactly, none of the others.
      {0x0F, ColourDepth::k256, -1, "\x1b[38;5;231;48;5;16m"},
      {0x1F, ColourDepth::k256, -1, "\x1b[38;5;231;44m"},
      {0x74, ColourDepth::k256, -1, "\x1b[31;47m"},
      {0x70, ColourDepth::k256, 0x74, "\x1b[38;5;16m"},
      // Eight colours: a normal colour after a bright one turns bold off,
      // which a Linux console took the bright colour for.
      {0x17, ColourDepth::kEight, 0x1F, "\x1b[22;37m"},
      {0x17, ColourDepth::kEight, 0x10, "\x1b[37m"},
      {0x17, ColourDepth::kEight, -1, "\x1b[37;44m"},
      {0x1E, ColourDepth::kEight, 0x17, "\x1b[93m"},
      {0x17, ColourDepth::kSixteen, 0x1F, "\x1b[37m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColourSequence(c.attr, c.depth, c.shown), c.sgr)
        << "attribute " << int(c.attr) << " depth " << int(c.depth) << " after " << c.shown;
  }
}

TEST(ScreenWriter, UsesTheTerminalsOwnStrings) {
  pc::terminal::TerminalStrings strings;
  strings.colours = ColourDepth::k256;
  strings.resetColours = "<sgr0>";
  strings.clearScreen = "<clear>";
  strings.hiddenCursor = "<civis>";
  strings.blockCursor = "<block>";
  // One ready-made move for each cell, row by row with the column running fastest, so column 7 of
  // row 3 is entry 2 * 80 + 6 = 166. The order of these loops matters.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      strings.moves.push_back("<" + std::to_string(column) + "," + std::to_string(row) + ">");
    }
  }
  ScreenWriter writer(strings);
  TextFrame f = Blank(0x07);
  f.cursorStart = 9;
  f.cursorEnd = 8;
  std::string out = writer.Update(f);
  EXPECT_EQ(out.rfind("<sgr0><clear>", 0), 0u);
  // "<civis>" is 7 characters long: the cursor's look is the last thing written in a frame.
  EXPECT_EQ(out.substr(out.size() - 7), "<civis>");
  Put(f, 7, 3, 'x', 0x0F);
  f.cursorStart = 0;
  f.cursorEnd = 7;
  f.cursorColumn = 1;
  f.cursorRow = 25;
  // Attribute 0x0F after 0x07 keeps the black background, so only the foreground is named. The
  // cursor then goes to its own place before its shape is set.
  EXPECT_EQ(writer.Update(f), "<7,3>\x1b[38;5;231mx<1,25><block>");
}

// A terminal of `width` x 25 with no autowrap that erases in the current
// background: enough of what the writer sends to see what ends up shown.
class TerminalModel {
 public:
  struct Cell {
    char32_t ch = ' ';
    long fg = -1, bg = -1;  // RGB; -1: the terminal's default
  };

  explicit TerminalModel(int width) : width_(width), cells_(static_cast<std::size_t>(width) * 25) {}

  // Takes columns and rows from 1, as Put does, while row_ and column_ count from 0.
  const Cell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * width_ + column - 1)];
  }

  // Takes the stream apart into CSI sequences, which go to Csi, and UTF-8 glyphs, which land in
  // the cell under the cursor in the current colours. It returns void because the ASSERT macros
  // leave the function with a plain return.
  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
        // Parameters run up to the first byte from 0x40 to 0x7E, which is the final one:
        // "\x1b[3;10H" gives "3;10" and 'H'.
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
        continue;
      }
      auto lead = static_cast<unsigned char>(bytes[i]);
      std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
      // for four. For C3 B1 that is 3 << 6 | 0x31 = 0xF1, ñ.
      char32_t ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
      for (std::size_t k = 1; k < length; ++k)
        ch = (ch << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      cells_[Index(column_)] = Cell{ch, fg_, bg_};
      // In the last column the cursor stays put, so a writer that counted on wrapping would
      // overwrite that cell and fail the comparison.
      if (column_ < width_ - 1) ++column_;
      i += length;
    }
  }

 private:
  std::size_t Index(int column) const { return static_cast<std::size_t>(row_ * width_ + column); }

  // A parameter left out is stored as -1, and at() then gives the default of the command: "\x1b[H"
  // goes to row 1, column 1, and "\x1b[m" resets the colours.
  void Csi(std::string_view params, char final) {
    std::vector<long> p;
    long value = -1;
    for (char c : params) {
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
      } else if (c == ';') {
        p.push_back(value);
        value = -1;
      }
    }
    p.push_back(value);
    auto at = [&](std::size_t k, long otherwise) { return k < p.size() && p[k] >= 0 ? p[k] : otherwise; };
    if (params.find_first_of("? ") != std::string_view::npos) return;  // cursor modes and shapes
    switch (final) {
      case 'H':
        row_ = static_cast<int>(at(0, 1)) - 1;
        column_ = static_cast<int>(at(1, 1)) - 1;
        break;
      case 'J':
        for (auto& cell : cells_) cell = Cell{' ', fg_, bg_};
        break;
      case 'K':
        // Erases up to the terminal's own width, not to column 80. On a wider terminal, an erase
        // in a colour would therefore stain the columns right of the screen.
        for (int c = column_; c < width_; ++c) cells_[Index(c)] = Cell{' ', fg_, bg_};
        break;
      case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) {
          long code = at(k, 0);
          if (code == 0) {
            fg_ = bg_ = -1;
          } else if ((code == 38 || code == 48) && at(k + 1, 0) == 2) {
            // Packed as 0xRRGGBB to compare with kVgaPalette: 170;0;0 becomes 0xAA0000.
            long rgb = at(k + 2, 0) << 16 | at(k + 3, 0) << 8 | at(k + 4, 0);
            (code == 38 ? fg_ : bg_) = rgb;
            // Skips the 2 and the three colour values; the loop's own step passes the 38 or 48.
            k += 4;
          } else {
            ADD_FAILURE() << "unexpected SGR " << code;
          }
        }
        break;
      default: ADD_FAILURE() << "unexpected CSI final " << final;
    }
  }

  int width_;
  std::vector<Cell> cells_;
  int row_ = 0, column_ = 0;
  long fg_ = -1, bg_ = -1;
};

TEST(ScreenWriter, TheTerminalEndsUpShowingEveryFrame) {
  // The same frames must come out right without an erase sequence, with one, and with one on a
  // terminal wider than the screen.
  struct Setup {
    const char* name;
    std::string eraseLine;
    int width;
  } setups[] = {
      {"no erase", "", 80}, {"erase to end of line", "\x1b[K", 80}, {"erase, wider terminal", "\x1b[K", 100}};
  for (const auto& setup : setups) {
    pc::terminal::TerminalStrings strings;
    strings.colours = ColourDepth::kTrueColour;
    strings.eraseLine = setup.eraseLine;
    ScreenWriter writer(strings);
    writer.SetTerminalWidth(setup.width);
    TerminalModel terminal(setup.width);
    std::uint32_t seed = 12345;
    // A generator with a fixed seed, so a failing step comes back the same on every run. It uses
    // the upper bits because the low bits of such a generator repeat after short cycles. The
    // result runs from 0 to n - 1.
    auto next = [&](std::uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    const std::uint8_t attrs[] = {0x1F, 0x74, 0x70, 0x5F, 0xF1, 0x07};
    TextFrame f = Blank(0x1F);
    for (int step = 0; step < 80; ++step) {
      switch (step % 4) {
        case 0:  // a new page: text on some rows, blank ends in another colour
          f = Blank(attrs[next(6)]);
          for (int row = 1; row <= 25; row += 1 + static_cast<int>(next(3))) {
            // From 0 to 80 characters: a row may stay blank or be filled to its last column.
            int length = static_cast<int>(next(81));
            for (int column = 1; column <= length; ++column) {
              // The seven bytes include the two codes that show as blanks, 0x00 and 0xFF, besides
              // the space itself.
              Put(f, column, row, static_cast<std::uint8_t>("ab \xa4\xc4\x00\xff"[next(7)]), attrs[next(6)]);
            }
          }
          break;
        case 1:  // a few cells typed
          for (int k = 0; k < 5; ++k) {
            Put(f, 1 + static_cast<int>(next(80)), 1 + static_cast<int>(next(25)), 'x', attrs[next(6)]);
          }
          break;
        case 2:  // the end of some rows cleared
          for (int k = 0; k < 3; ++k) {
            int row = 1 + static_cast<int>(next(25));
            std::uint8_t attr = attrs[next(6)];
            for (int column = 1 + static_cast<int>(next(80)); column <= 80; ++column)
              Put(f, column, row, ' ', attr);
          }
          break;
        // Only the blink phase turns, so just the cells with attribute 0xF1 change their look.
        default: f.blinkVisible = !f.blinkVisible;
      }
      terminal.Feed(writer.Update(f));
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          std::size_t at = static_cast<std::size_t>((row - 1) * 80 + column - 1) * 2;
          std::uint8_t ch = f.cells[at], attr = f.cells[at + 1];
          bool blank = ch == ' ' || ch == 0x00 || ch == 0xFF || ((attr & 0x80) && !f.blinkVisible);
          const auto& cell = terminal.At(column, row);
          // Three bits only, since the fourth is blink. The background is checked for blanks too,
          // because it is all that they show.
          ASSERT_EQ(cell.bg, static_cast<long>(pc::kVgaPalette[(attr >> 4) & 7]))
              << setup.name << ", step " << step << ", cell " << column << "," << row;
          ASSERT_EQ(cell.ch, blank ? U' ' : pc::UnicodeOf(ch))
              << setup.name << ", step " << step << ", cell " << column << "," << row;
          // The foreground of a blank cannot be seen, so the writer is free to leave any colour
          // there.
          if (!blank) {
            ASSERT_EQ(cell.fg, static_cast<long>(pc::kVgaPalette[attr & 15]))
                << setup.name << ", step " << step << ", cell " << column << "," << row;
          }
        }
        // These columns must keep the default background, from the first clear to the last erase.
        for (int column = 81; column <= setup.width; ++column) {
          ASSERT_EQ(terminal.At(column, row).bg, -1) << setup.name << ": right of the screen, row " << row;
        }
      }
    }
  }
}

TEST(ScreenWriter, BlankRowEndsAreErasedWhereTheTerminalCan) {
  pc::terminal::TerminalStrings strings;
  strings.eraseLine = "\x1b[K";
  ScreenWriter erasing(strings);
  ScreenWriter plain(pc::terminal::TerminalStrings{});
  TextFrame f = Blank(0x1F);
  f.cursorStart = 9;
  f.cursorEnd = 8;
  // A blank row costs the first writer little more than a move and an erase, while the other sends
  // at least a byte for each of the 2000 cells.
  std::size_t erased = erasing.Update(f).size(), written = plain.Update(f).size();
  EXPECT_LT(erased, 400u);
  EXPECT_GT(written, 2000u);
  // A short blank end is cheaper written out.
  Put(f, 77, 4, 'z', 0x1F);
  // Columns 78 to 80 were blank already, so nothing follows the z.
  EXPECT_EQ(erasing.Update(f), "\x1b[4;77Hz");
  // A word cleared to the end of its row, then typed on right after.
  for (int column = 10; column <= 80; ++column) Put(f, column, 6, 'w', 0x1F);
  erasing.Update(f);
  for (int column = 12; column <= 80; ++column) Put(f, column, 6, ' ', 0x1F);
  // Three bytes of erase stand for the 69 blanks from column 12 to 80; the w's in columns 10 and
  // 11 are not touched.
  EXPECT_EQ(erasing.Update(f), "\x1b[6;12H\x1b[K");
  Put(f, 12, 6, 'a', 0x1F);
  // Erasing does not move the cursor, so it still stands at column 12. A writer that took it to be
  // at the end of the row would send a needless move here.
  EXPECT_EQ(erasing.Update(f), "a") << "the cursor stays where the erase began";
}

}  // namespace
