// Console output on the machine's text screen: wrap, scroll, the control
// bytes, clearing, video modes and the cursor.
#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/testing.h"

namespace {

using pc::testing::TestMachine;

// Drives the console calls on a TestMachine and reads back the cells, attributes, cursor and tones
// they leave behind. The pc functions take no machine argument: they act on the TestMachine that
// is alive, so each test creates one before its first call. Columns and rows count from 1, up to
// 80 and 25. Two tests at the end cover video modes and one the random numbers, which also start
// afresh with a new machine.
TEST(Console, WritesAtTheCursorInTheCurrentAttribute) {
  TestMachine tm;
  pc::GotoXY(10, 5);
  pc::SetTextAttr(0x1F);
  pc::ConsoleWrite("ab");
  EXPECT_EQ(tm.Char(10, 5), 'a');
  EXPECT_EQ(tm.Attr(11, 5), 0x1F);
  EXPECT_EQ(tm.Attr(12, 5), 0x07);
  EXPECT_EQ(pc::WhereX(), 12);
  EXPECT_EQ(pc::WhereY(), 5);
}

TEST(Console, WrapsAfterColumn80AndScrollsPastTheLastCell) {
  TestMachine tm;
  pc::GotoXY(79, 24);
  // The x takes column 79 and the y column 80, so the cursor wraps to row 25. That row exists, so
  // nothing scrolls yet.
  pc::ConsoleWrite("xy");
  EXPECT_EQ(tm.Char(80, 24), 'y');
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 25);

  pc::GotoXY(1, 1);
  pc::ConsoleWrite("top");
  pc::GotoXY(80, 25);
  pc::SetTextAttr(0x1F);
  pc::ConsoleWrite("z");  // the last cell: the screen moves up at once
  EXPECT_EQ(tm.Char(80, 24), 'z');
  // This y was written on row 24; finding it on row 23 shows that the screen moved by exactly one
  // row.
  EXPECT_EQ(tm.Char(80, 23), 'y');
  EXPECT_EQ(tm.TextRow(1).substr(0, 3), "   ") << "row 1 scrolled away";
  EXPECT_EQ(tm.Attr(1, 25), 0x1F) << "the new row takes the current attribute";
  EXPECT_EQ(tm.Char(1, 25), ' ');
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 25);
}

TEST(Console, ControlBytesMoveTheCursorWithoutWriting) {
  struct Case {
    const char* name;
    int column, row;
    std::string_view bytes;
    int wantColumn, wantRow;
  } cases[] = {
      {"backspace", 5, 3, "\b", 4, 3},
      {"backspace at column 1 stays", 1, 3, "\b", 1, 3},
      {"line feed keeps the column", 5, 3, "\n", 5, 4},
      {"carriage return", 5, 3, "\r", 1, 3},
      {"CR LF", 5, 3, "\r\n", 1, 4},
      {"text then CR", 5, 3, "ab\r", 1, 3},
  };
  for (const Case& c : cases) {
    // A new machine for each row gives a blank screen and the default state, so no case sees what
    // the one before it wrote.
    TestMachine tm;
    pc::GotoXY(c.column, c.row);
    pc::ConsoleWrite(c.bytes);
    EXPECT_EQ(pc::WhereX(), c.wantColumn) << c.name;
    EXPECT_EQ(pc::WhereY(), c.wantRow) << c.name;
    // Only the case with text in it may change the row; the others must leave all 80 cells blank.
    if (c.bytes.find('a') == std::string_view::npos) {
      EXPECT_EQ(tm.TextRow(c.row), std::string(80, ' ')) << c.name << ": nothing written";
    }
  }
}

TEST(Console, LineFeedOnTheLastRowScrolls) {
  TestMachine tm;
  pc::GotoXY(1, 25);
  pc::ConsoleWrite("last");
  // A line feed scrolls but keeps the column: "last" moves to row 24 and the cursor stays at
  // column 5, just after the text.
  pc::ConsoleWrite("\n");
  EXPECT_EQ(tm.TextRow(24).substr(0, 4), "last");
  EXPECT_EQ(pc::WhereX(), 5);
  EXPECT_EQ(pc::WhereY(), 25);
  // Unlike the bare line feed, this also goes back to column 1. It scrolls a second time, so
  // "last" is now on row 23.
  pc::ConsoleNewLine();
  EXPECT_EQ(tm.TextRow(23).substr(0, 4), "last");
  EXPECT_EQ(pc::WhereX(), 1);
}

TEST(Console, BellSoundsAShortBeepAndWritesNothing) {
  TestMachine tm;
  pc::GotoXY(3, 3);
  pc::ConsoleWrite("\a");
  ASSERT_EQ(tm.Tones().size(), 1u);
  EXPECT_EQ(tm.Tones()[0].hz, 800u);
  EXPECT_EQ(tm.Tones()[0].lengthMs, 100u);
  // The beep is recorded as a tone with its own length; the speaker itself must not be left
  // sounding.
  EXPECT_EQ(tm.machine().speakerHz, 0u);
  EXPECT_EQ(pc::WhereX(), 3);
  EXPECT_EQ(tm.Char(3, 3), ' ');
}

TEST(Console, ClearRectIsClippedAndUsesTheCurrentAttribute) {
  TestMachine tm;
  // 80 by 25 is 2000 cells, so the last x triggers the scroll: rows 1 to 24 are full and row 25 is
  // blank.
  pc::ConsoleWrite(std::string(2000, 'x'));  // fills the screen (and scrolls once)
  pc::SetTextAttr(0x5F);
  // Clipped to columns 1 to 80 and rows 24 to 25, so row 23 keeps its x.
  pc::ClearRect(-3, 24, 200, 40);
  EXPECT_EQ(tm.TextRow(24), std::string(80, ' '));
  EXPECT_EQ(tm.Attr(80, 25), 0x5F);
  EXPECT_EQ(tm.Char(80, 23), 'x');
  // The right edge, 9, lies left of the left edge, 10, so there is nothing to clear.
  pc::ClearRect(10, 5, 9, 5);  // empty rectangle
  EXPECT_EQ(tm.Char(10, 5), 'x');
  pc::GotoXY(7, 7);
  pc::ClearScreen();
  EXPECT_EQ(tm.Attr(1, 1), 0x5F);
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 1);
}

TEST(Console, GotoOffTheScreenIsIgnored) {
  TestMachine tm;
  pc::GotoXY(4, 6);
  // One step outside each of the four edges, with the other coordinate valid, so each limit is
  // tested by itself.
  for (auto [c, r] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
    pc::GotoXY(c, r);
    EXPECT_EQ(pc::WhereX(), 4) << c << "," << r;
    EXPECT_EQ(pc::WhereY(), 6) << c << "," << r;
  }
}

TEST(VideoMode, TextModesResetTheConsoleAndLeaveGraphics) {
  TestMachine tm;
  pc::SetTextAttr(0x1F);
  pc::ConsoleWrite("hello");
  pc::SetCursorType(1, 8);
  tm.machine().graphicsShown = true;
  pc::SetVideoMode(2);
  EXPECT_EQ(pc::GetVideoMode(), 2);
  EXPECT_FALSE(tm.machine().graphicsShown);
  EXPECT_EQ(pc::TextAttr(), 0x07);
  EXPECT_EQ(tm.Char(1, 1), ' ');
  EXPECT_EQ(tm.Attr(1, 1), 0x07);
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::CursorStart(), 6);
  EXPECT_EQ(pc::CursorEnd(), 7);

  pc::SetVideoMode(0x12);  // not a text mode: ignored
  EXPECT_EQ(pc::GetVideoMode(), 2);
}

TEST(VideoMode, Mode7ShowsTheMonochromeMemory) {
  TestMachine tm;
  pc::DisplayMemory(pc::kColourSegment)[0] = 'C';
  pc::SetVideoMode(7);
  pc::ConsoleWrite("M");
  EXPECT_EQ(pc::DisplayMemory(pc::kMonoSegment)[0], 'M');
  EXPECT_EQ(pc::DisplayMemory(pc::kColourSegment)[0], 'C');
  EXPECT_EQ(pc::DisplayMemory(0x1234)[0], 'C') << "any other segment is B800h";
  // The helper reads the memory that the current mode shows, so it finds the M in mode 7 and not
  // the C.
  EXPECT_EQ(tm.Char(1, 1), 'M');
  pc::SetVideoMode(3);
  // Going back to a colour mode clears its memory too: the C stored there before mode 7 is gone.
  EXPECT_EQ(tm.Char(1, 1), ' ');
}

TEST(Random, SameStartEveryRunAndInRange) {
  std::vector<int> first;
  {
    // The inner scope ends the first machine before the second begins, so the second set of draws
    // comes from a fresh start.
    TestMachine tm;
    for (int i = 0; i < 50; ++i) first.push_back(pc::Random(777));
  }
  TestMachine tm;
  std::vector<int> histogram(10);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(pc::Random(777), first[i]) << "draw " << i;
  for (int i = 0; i < 10000; ++i) {
    int v = pc::Random(10);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    ++histogram[v];
  }
  // 10000 draws over 10 values average 1000 each. The sequence is the same every run, so the
  // outcome of this check does not vary by chance.
  for (int count : histogram) EXPECT_NEAR(count, 1000, 150);
  EXPECT_EQ(pc::Random(0), 0);
  EXPECT_EQ(pc::Random(1), 0);
}

}  // namespace
