// Screen access: whole-screen copies, single cells and their addresses, the
// drop shadow, the current colours and schemes, flushing keys, screen files.
#include "tutor/screen/screen.h"

#include <numeric>

#include "pc/pc.h"
#include "screen/fixture.h"

namespace tutor {
namespace {

using testing::ScratchDir;
using testing::ScreenTest;

// A live view of the colour page, not a copy: bytes read through it after a call show what that
// call wrote. The fixed size lets std::equal compare it with a whole ScreenImage.
std::span<std::uint8_t, pc::kScreenBytes> Colour() { return pc::DisplayMemory(pc::kColourSegment); }

void FillPattern(std::span<std::uint8_t, pc::kScreenBytes> screen) {
  // Seven has no common factor with 256, so any 256 bytes in a row are all different (3, 10, 17
  // ...). A copy or write that is off by a cell or a row therefore shows up as a wrong byte.
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 7 + 3);
}

using ScreenAccessTest = ScreenTest;

// Ten characters written from column 30 leave the cursor at column 40. The restore must leave it
// there, and leave 0x4E in force, although every byte under them goes back to the saved picture.
TEST_F(ScreenAccessTest, RestoreBringsBackEveryByteButNotCursorOrColours) {
  FillPattern(Colour());
  ScreenImage image;
  SaveScreen(image);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), Colour().begin()));

  pc::SetTextAttr(0x4E);
  pc::ClearScreen();
  pc::GotoXY(30, 7);
  pc::ConsoleWrite("drawn over");
  RestoreScreen(image);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), Colour().begin()));
  EXPECT_EQ(pc::WhereX(), 40);
  EXPECT_EQ(pc::WhereY(), 7);
  EXPECT_EQ(pc::TextAttr(), 0x4E);
}

TEST_F(ScreenAccessTest, CellAddresses) {
  FillPattern(Colour());
  const auto mem = Colour();
  struct Case {
    int column, row;
    bool character;
    // The offset is (row - 1) * 160 + (column - 1) * 2, plus 1 for the attribute. Only the final
    // offset decides what is outside: column 0 of row 5 gives 640 - 2 + 1 = 639, the attribute of
    // column 80 in row 4, while column 81 of row 25 gives 4000, one past the end.
    int offset;  // -1: outside the screen, reads 0
  } const cases[] = {
      {1, 1, kCharacter, 0},           {80, 25, kAttribute, 3999},        {0, 5, kAttribute, 4 * 160 - 1},
      {0, 5, kCharacter, 4 * 160 - 2}, {12, 3, kAttribute, 2 * 160 + 23}, {0, 1, kAttribute, -1},
      {1, 26, kCharacter, -1},         {81, 25, kCharacter, -1},          {1, 0, kCharacter, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.column << "," << c.row << "," << c.character);
    const std::uint8_t expected = c.offset < 0 ? 0 : mem[static_cast<std::size_t>(c.offset)];
    EXPECT_EQ(ReadCell(c.column, c.row, c.character), expected);

    ScreenImage before;
    SaveScreen(before);
    WriteCell(c.column, c.row, 0xAB, c.character);
    // The whole page is compared, so a write that also touches a neighbour fails. With offset -1
    // no index matches and the screen must stay exactly as it was.
    for (std::size_t i = 0; i < mem.size(); ++i) {
      const std::uint8_t want = static_cast<int>(i) == c.offset ? 0xAB : before[i];
      ASSERT_EQ(mem[i], want) << "byte " << i;
    }
    RestoreScreen(before);
  }
}

// The two halves of a cell are written one at a time, and the second write must not disturb the
// character from the first.
TEST_F(ScreenAccessTest, WriteCellKeepsCursorAndColours) {
  pc::GotoXY(5, 6);
  pc::SetTextAttr(0x1F);
  WriteCell(40, 10, 'x', kCharacter);
  WriteCell(40, 10, 0x74, kAttribute);
  EXPECT_EQ(m.Char(40, 10), 'x');
  EXPECT_EQ(m.Attr(40, 10), 0x74);
  EXPECT_EQ(pc::WhereX(), 5);
  EXPECT_EQ(pc::WhereY(), 6);
  EXPECT_EQ(pc::TextAttr(), 0x1F);
}

// Which cells a shadow darkens: attributes set to 8, characters kept.
void ExpectShadow(int left, int top, int right, int bottom, auto inShadow) {
  FillPattern(Colour());
  ScreenImage before;
  SaveScreen(before);
  DropShadow(left, top, right, bottom);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Offset of the cell's character; the attribute is the byte after it. Cell 78,23 gives 22 *
      // 160 + 77 * 2 = 3674.
      const std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
      ASSERT_EQ(Colour()[at], before[at]) << column << "," << row;
      ASSERT_EQ(Colour()[at + 1], inShadow(column, row) ? 8 : before[at + 1]) << column << "," << row;
    }
  }
}

TEST_F(ScreenAccessTest, DropShadowOfTheExercisePageBox) {
  // The shadow lies one cell right of and below the box: row 23 from column 5 to 78, and column 78
  // from row 6 to 23. The corner 78,23 belongs to both arms.
  ExpectShadow(4, 5, 77, 22,
               [](int c, int r) { return (r == 23 && c >= 5 && c <= 78) || (c == 78 && r >= 6 && r <= 23); });
}

TEST_F(ScreenAccessTest, DropShadowAtTheEdgesIsClipped) {
  // Column 81 would be column 1 of the next row in memory, so the part past an edge has to be
  // dropped and not wrapped. A box over the full screen casts no shadow; one touching a single
  // edge keeps the other arm.
  ExpectShadow(1, 1, 80, 25, [](int, int) { return false; });
  ExpectShadow(70, 20, 79, 25, [](int c, int r) { return c == 80 && r >= 21; });
  ExpectShadow(70, 20, 80, 24, [](int c, int r) { return r == 25 && c >= 71; });
}

// Foreground 17 is colour 1 plus 16 for blink, which goes to the top bit: 0x80 + 7 * 16 + 1 =
// 0xF1. A background above 7 loses its high bit, so 12 becomes 4 and SetColours(31, 12) gives
// 0xCF.
TEST_F(ScreenAccessTest, ColoursAndSchemes) {
  struct Case {
    const char* what;
    void (*set)();
    std::uint8_t attribute;
  } const cases[] = {
      {"SetColours(17, 7)", [] { SetColours(17, 7); }, 0xF1},
      {"SetColours(0, 15)", [] { SetColours(0, 15); }, 0x70},
      {"SetColours(15, 1)", [] { SetColours(15, 1); }, 0x1F},
      {"SetColours(31, 12)", [] { SetColours(31, 12); }, 0xCF},
      {"PaperScheme(1)", [] { PaperScheme(1); }, 0x1F},
      {"PaperScheme(2)", [] { PaperScheme(2); }, 0x5F},
      {"PaperScheme(3)", [] { PaperScheme(3); }, 0x70},
      {"MarkScheme(1)", [] { MarkScheme(1); }, 0x74},
      {"MarkScheme(2)", [] { MarkScheme(2); }, 0x70},
      {"BlinkScheme(1)", [] { BlinkScheme(1); }, 0xF1},
      {"PaperScheme(4)", [] { PaperScheme(4); }, 0x3C},
      {"PaperScheme(0)", [] { PaperScheme(0); }, 0x3C},
      {"MarkScheme(3)", [] { MarkScheme(3); }, 0x3C},
      {"BlinkScheme(2)", [] { BlinkScheme(2); }, 0x3C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No listed scheme yields 0x3C, so finding it afterwards proves that an unknown scheme number
    // left the colours alone.
    pc::SetTextAttr(0x3C);
    c.set();
    EXPECT_EQ(pc::TextAttr(), c.attribute);
  }
}

TEST_F(ScreenAccessTest, FlushKeyboardDiscardsWholeKeys) {
  m.Keys("a");
  m.Extended(pc::scan::Down);
  m.Keys("b");
  pc::WaitKeyPressed();  // the script's keys reach the queue
  FlushKeyboard();
  EXPECT_FALSE(pc::KeyPressed());
}

// Each call must take exactly one key. If the first left half of PgUp in the queue, the second
// would return that half and not Enter.
TEST_F(ScreenAccessTest, ReadFullKeyJoinsExtendedKeys) {
  m.Extended(pc::scan::PgUp);
  m.Keys("\r");
  const Key page = ReadFullKey();
  EXPECT_TRUE(page.extended);
  EXPECT_EQ(page.code, pc::scan::PgUp);
  const Key enter = ReadFullKey();
  EXPECT_FALSE(enter.extended);
  EXPECT_EQ(enter.code, 13);
}

TEST_F(ScreenAccessTest, MonochromeModeUsesItsOwnMemory) {
  pc::SetVideoMode(7);
  const auto mono = pc::DisplayMemory(pc::kMonoSegment);
  const std::uint8_t colourBefore = Colour()[161];
  // Row 2, column 1, attribute: 160 + 0 + 1 = byte 161, looked up in both memories to show which
  // one was written.
  WriteCell(1, 2, 0x70, kAttribute);
  EXPECT_EQ(mono[161], 0x70);
  EXPECT_EQ(Colour()[161], colourBefore);
  EXPECT_EQ(ReadCell(1, 2, kAttribute), 0x70);
  ScreenImage image;
  SaveScreen(image);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), mono.begin()));
}

class ScreenFileTest : public ScreenTest {
 protected:
  ScreenFileTest() : ScreenTest(dir.Path()) {}
  // Static because the constructor hands its path to the base class, which is built before any
  // ordinary member would exist. Both tests share the folder, so they use different file names.
  static inline ScratchDir dir;
};

TEST_F(ScreenFileTest, ShowsTheFirst4000BytesOnly) {
  std::string bytes(4096, '\0');
  // A step of 251 does not line up with the 160-byte rows, so a shifted load is noticed. The file
  // is 96 bytes longer than the screen, and its name is asked for in small letters though written
  // in capitals.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  dir.Write("PAGE.SCR", bytes);
  pc::GotoXY(3, 4);
  pc::SetTextAttr(0x1F);
  LoadScreenFile("page.scr");
  for (std::size_t i = 0; i < pc::kScreenBytes; ++i) {
    ASSERT_EQ(Colour()[i], static_cast<std::uint8_t>(bytes[i])) << "byte " << i;
  }
  EXPECT_EQ(pc::WhereX(), 3);
  EXPECT_EQ(pc::WhereY(), 4);
  EXPECT_EQ(pc::TextAttr(), 0x1F);
}

TEST_F(ScreenFileTest, MissingOrShortFileIsARunTimeError) {
  dir.Write("SHORT.SCR", std::string(3999, 'x'));
  // The failing load ends the whole process, so each one runs in a child; this style starts that
  // child afresh and runs the test again up to the statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoadScreenFile("SHORT.SCR"), ::testing::ExitedWithCode(pc::kReadPastEnd), "Runtime error 100");
  EXPECT_EXIT(LoadScreenFile("NONE.SCR"), ::testing::ExitedWithCode(pc::kFileNotFound), "Runtime error 2");
}

}  // namespace
}  // namespace tutor
