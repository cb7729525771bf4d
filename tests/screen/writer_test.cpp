// The text writer's highlight marks (where the colours after a marked
// stretch come from), centring, and the bit helpers.
#include "tutor/screen/writer.h"

#include "pc/pc.h"
#include "screen/fixture.h"
#include "tutor/screen/screen.h"

namespace tutor {
namespace {

using WriterTest = testing::ScreenTest;

// Texts are written here with "*" standing for the mark 0xFD.
Text Marked(std::string text) {
  for (char& c : text) {
    if (c == '*') c = static_cast<char>(kHighlightMark);
  }
  return Text(text);
}

// The attributes of a run of cells on one row.
std::vector<int> Attrs(pc::testing::TestMachine& m, int column, int row, int length) {
  std::vector<int> out;
  for (int c = column; c < column + length; ++c) out.push_back(m.Attr(c, row));
  return out;
}

TEST_F(WriterTest, StretchInRedThenTheColoursOfTheCellBefore) {
  PaperScheme(1);
  WriteAt(10, 5, Marked("ab*cd*ef"));
  EXPECT_EQ(Cells(10, 5, 6), "abcdef");
  EXPECT_EQ(Attrs(m, 10, 5, 6), (std::vector<int>{0x1F, 0x1F, 0x74, 0x74, 0x1F, 0x1F}));
  EXPECT_EQ(pc::WhereX(), 16);
  EXPECT_EQ(pc::TextAttr(), 0x1F);  // stays in force for later output
}

TEST_F(WriterTest, ColoursAfterAStretchComeFromTheScreenNotTheCaller) {
  struct Case {
    const char* what;
    int column, row;
    const char* text;
    const char* shown;
    int stretch;                  // highlighted cells at the start
    int beforeColumn, beforeRow;  // the cell whose attribute is planted
    std::uint8_t planted;
    std::uint8_t after;
  } const cases[] = {
      // A text that starts with a mark takes the cell left of its column,
      // which for column 1 is column 80 of the row above.
      {"starts with a mark at column 1", 1, 5, "*ab*cd", "abcd", 2, 80, 4, 0x2E, 0x2E},
      {"starts with a mark at column 30", 30, 5, "*ab*cd", "abcd", 2, 29, 5, 0x4A, 0x4A},
      // Blink before the stretch is dropped after it.
      {"blinking cell before", 30, 5, "*ab*cd", "abcd", 2, 29, 5, 0xF1, 0x71},
      {"two marks in a row", 30, 5, "**cd", "cd", 0, 29, 5, 0x35, 0x35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::SetTextAttr(0x07);
    pc::ClearScreen();
    WriteCell(c.beforeColumn, c.beforeRow, c.planted, kAttribute);
    PaperScheme(1);
    WriteAt(c.column, c.row, Marked(c.text));
    const int length = static_cast<int>(std::string_view(c.shown).size());
    EXPECT_EQ(Cells(c.column, c.row, length), c.shown);
    for (int i = 0; i < length; ++i) {
      EXPECT_EQ(m.Attr(c.column + i, c.row), i < c.stretch ? 0x74 : c.after) << i;
    }
  }
}

TEST_F(WriterTest, PlainPartEndingAtColumn80) {
  pc::SetTextAttr(0x07);
  pc::ClearScreen();
  PaperScheme(3);
  WriteAt(75, 3, Marked("abcdef*gh*ij"));
  EXPECT_EQ(Cells(75, 3, 6), "abcdef");
  EXPECT_EQ(Cells(1, 4, 4), "ghij");
  EXPECT_EQ(Attrs(m, 1, 4, 4), (std::vector<int>{0x74, 0x74, 0x70, 0x70}));
}

TEST_F(WriterTest, OddMarksAndEmptyTexts) {
  PaperScheme(2);
  WriteCell(20, 8, 0x1E, kAttribute);
  pc::GotoXY(1, 1);
  WriteAt(21, 8, Marked("abc*def"));  // a lone mark: nothing is highlighted
  EXPECT_EQ(Cells(21, 8, 6), "abcdef");
  EXPECT_EQ(Attrs(m, 21, 8, 6), std::vector<int>(6, 0x5F));

  ScreenImage before;
  SaveScreen(before);
  WriteAt(7, 9, "");
  ScreenImage after;
  SaveScreen(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(pc::WhereX(), 7);
  EXPECT_EQ(pc::WhereY(), 9);
}

TEST_F(WriterTest, APlaceOffTheScreenWritesAtTheCursor) {
  pc::GotoXY(5, 5);
  WriteAt(0, 3, "xy");
  WriteAt(81, 3, "z");
  EXPECT_EQ(Cells(5, 5, 3), "xyz");
}

TEST_F(WriterTest, StretchFromTheFirstCellKeepsTheColoursInForce) {
  PaperScheme(1);
  WriteAt(1, 1, Marked("*ab*cd"));
  EXPECT_EQ(Attrs(m, 1, 1, 4), (std::vector<int>{0x74, 0x74, 0x1F, 0x1F}));
}

TEST_F(WriterTest, WriteCentredCountsEveryByte) {
  struct Case {
    std::string text;
    int column;
  } const cases[] = {
      {"abc", 39},
      {"0123456789", 35},
      {"un *mark* es", 34},  // 12 bytes with the marks
      {std::string(79, 'x'), 1},
      {std::string(80, 'y'), 1},  // would start at column 0: starts at 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pc::SetTextAttr(0x07);
    pc::ClearScreen();
    pc::GotoXY(50, 20);
    WriteCentred(Marked(c.text), 7);
    EXPECT_EQ(m.Char(c.column, 7), static_cast<std::uint8_t>(c.text[0]));
    if (c.column > 1) {
      EXPECT_EQ(m.Char(c.column - 1, 7), ' ');
    }
  }
}

TEST(BitsTest, BitFieldAndFriends) {
  EXPECT_EQ(BitField(0x5F, 5, 8), 15);
  EXPECT_EQ(BitField(0x5F, 1, 4), 5);
  EXPECT_EQ(BitField(0xF1, 1, 4), 15);
  EXPECT_EQ(BitField(0xF1, 5, 8), 1);
  EXPECT_EQ(BitField(0xF1, 1, 1), 1);
  EXPECT_EQ(BitField(0xB4, 3, 6), 0b1101);
  EXPECT_EQ(BitField(0xFF, 6, 5), 0);
  EXPECT_EQ(BitField(0xFF, 7, 12), 3);  // positions past 8 add nothing

  EXPECT_EQ(ByteToBits(0x1F).Str(), "00011111");
  EXPECT_EQ(ByteToBits(0).Str(), "00000000");
  EXPECT_EQ(ByteToBits(0xFF).Str(), "11111111");
  EXPECT_EQ(ByteToBits(0x80).Str(), "10000000");
  EXPECT_EQ(BitsToByte("10000001"), 129);
  EXPECT_EQ(BitsToByte("1x0y0001"), 129);  // anything but "1" is 0
  for (int v = 0; v < 256; ++v) {
    ASSERT_EQ(BitsToByte(ByteToBits(static_cast<std::uint8_t>(v))), v);
  }

  EXPECT_EQ(IntPower(2, 0), 1);
  EXPECT_EQ(IntPower(0, 0), 1);
  EXPECT_EQ(IntPower(2, 7), 128);
  EXPECT_EQ(IntPower(10, 4), 10000);
  EXPECT_EQ(IntPower(2, 15), -32768);  // 16-bit
}

}  // namespace
}  // namespace tutor
