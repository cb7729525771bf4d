// The help viewer: paging in the standard box, the help file format (line
// ends, byte 26, the line and column limits, "#" escapes), and the screen
// put back on Esc.
#include "tutor/screen/help.h"

#include "pc/pc.h"
#include "screen/fixture.h"
#include "tutor/screen/screen.h"

namespace tutor {
namespace {

using testing::ScratchDir;

// "L01", "L02", ... one a line, CR LF.
std::string NumberedLines(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) file += (i < 10 ? "L0" : "L") + std::to_string(i) + "\r\n";
  return file;
}

class HelpTest : public testing::ScreenTest {
 protected:
  HelpTest() : ScreenTest(dir.Path()) {
    pc::SetTextAttr(0x1F);
    pc::ClearScreen();
  }
  // Opens the file in the standard box, presses the keys, and stops at the
  // next key wait so that the page can be read.
  void ShowAfter(const std::string& file, std::string_view scans) {
    dir.Write("HELP.HLP", file);
    for (char scan : scans) m.Extended(static_cast<std::uint8_t>(scan));
    RunUntilKeyWait([] { ShowHelpFile("Help.Hlp", 5, 5, 62, 12); });
  }
  // The numbers of the lines on the six page rows, 0 for a blank row.
  std::vector<int> PageLines() {
    std::vector<int> shown;
    for (int row = 6; row <= 11; ++row) {
      const std::string cells = Cells(7, row, 5);
      shown.push_back(cells[0] == 'L' ? std::stoi(cells.substr(1)) : 0);
      EXPECT_EQ(cells.back(), ' ');
      EXPECT_EQ(Cells(6, row, 1), " ");
    }
    return shown;
  }
  static inline ScratchDir dir;
};

constexpr char kUp = pc::scan::Up, kDown = pc::scan::Down, kPgUp = pc::scan::PgUp, kPgDn = pc::scan::PgDn;

TEST_F(HelpTest, Paging) {
  struct Case {
    int lines;
    std::string keys;
    std::vector<int> page;
  } const cases[] = {
      {10, "", {1, 2, 3, 4, 5, 6}},
      {10, {kDown}, {5, 6, 7, 8, 9, 10}},
      {10, {kDown, kDown}, {5, 6, 7, 8, 9, 10}},
      {10, {kDown, kDown, kUp}, {1, 2, 3, 4, 5, 6}},
      {14, {kDown}, {7, 8, 9, 10, 11, 12}},
      {14, {kDown, kDown}, {9, 10, 11, 12, 13, 14}},
      {14, {kDown, kDown, kPgUp}, {3, 4, 5, 6, 7, 8}},
      {14, {kDown, kDown, kPgUp, kPgUp}, {1, 2, 3, 4, 5, 6}},
      {3, "", {1, 2, 3, 0, 0, 0}},
      {3, {kDown, kPgDn}, {1, 2, 3, 0, 0, 0}},
      {0, {kPgDn, kUp}, {0, 0, 0, 0, 0, 0}},
      // Other keys only redraw; the 101st line is never shown.
      {10, {kDown, pc::scan::F1, pc::scan::Left}, {5, 6, 7, 8, 9, 10}},
      {120, std::string(30, kPgDn), {95, 96, 97, 98, 99, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lines << " lines, " << c.keys.size() << " keys");
    ShowAfter(NumberedLines(c.lines), c.keys);
    EXPECT_EQ(PageLines(), c.page);
  }
}

TEST_F(HelpTest, OrdinaryKeysRedrawTheSamePage) {
  dir.Write("HELP.HLP", NumberedLines(14));
  m.Extended(kDown);
  m.Keys("\rab");
  RunUntilKeyWait([] { ShowHelpFile("HELP.HLP", 5, 5, 62, 12); });
  EXPECT_EQ(PageLines(), (std::vector<int>{7, 8, 9, 10, 11, 12}));
}

TEST_F(HelpTest, FrameFooterShadowAndColours) {
  pc::SetCursorType(1, 8);
  ShowAfter(NumberedLines(2), "");
  // The cursor is not hidden: it stays after the last character written.
  EXPECT_EQ(pc::CursorStart(), 1);
  EXPECT_EQ(pc::WhereX(), 10);
  EXPECT_EQ(pc::WhereY(), 7);
  EXPECT_EQ(m.Char(5, 5), 0xC9);
  EXPECT_EQ(m.Char(62, 12), 0xBC);
  EXPECT_EQ(m.Attr(5, 5), 0x74);
  EXPECT_EQ(Cells(20, 12, 28), Cp("╣Use PgUp, PgDn,↑,↓ y <Esc>╠").Str());
  EXPECT_EQ(m.Char(19, 12), 0xCD);
  EXPECT_EQ(m.Char(48, 12), 0xCD);
  EXPECT_EQ(m.Attr(20, 12), 0x74);
  EXPECT_EQ(m.Attr(7, 6), 0x70);
  EXPECT_EQ(m.Attr(61, 11), 0x70);  // the inside cleared in black on light grey
  EXPECT_EQ(m.Attr(6, 13), 0x08);
  EXPECT_EQ(m.Attr(63, 13), 0x08);
  EXPECT_EQ(m.Attr(63, 6), 0x08);
  EXPECT_EQ(m.Attr(63, 5), 0x1F);
}

TEST_F(HelpTest, FileFormat) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> rows;  // rows 6, 7, ... from column 7
  } const cases[] = {
      {"CR alone ends a line", "uno\rdos\r", {"uno", "dos", ""}},
      {"byte 26 ends the file",
       "uno\r\n\x1a"
       "dos\r\n",
       {"uno", ""}},
      {"last line without an end", "uno\r\ndos", {"uno", "dos", ""}},
      {"empty lines count", "\r\n\r\ntres\r\n", {"", "", "tres"}},
      {"escapes", "#24 y #25 ok\r\n", {"\x18 y \x19 ok"}},
      {"an escape's result is looked at again", "a#3565b\r\n", {"aAb"}},
      {"a short escape is removed", "ab#2\r\ncd#\r\n", {"ab", "cd"}},
      {"no number gives 0", "a#xyb\r\n", {std::string("a\0b", 3)}},
      {"54 columns", std::string(100, 'w') + "\r\n", {std::string(54, 'w') + " "}},
      // 27 escapes take 81 bytes: the line is cut to 80 before they are resolved.
      {"80 bytes, then escapes",
       [] {
         std::string s;
         for (int i = 0; i < 27; ++i) s += "#65";
         return s + "\r\n";
       }(),
       {std::string(26, 'A') + " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowAfter(c.file, "");
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const int row = 6 + static_cast<int>(i);
      const std::size_t width = std::max<std::size_t>(c.rows[i].size(), 1);
      const std::string want = c.rows[i].empty() ? " " : c.rows[i];
      EXPECT_EQ(Cells(7, row, static_cast<int>(width)), want) << "row " << row;
    }
  }
}

TEST_F(HelpTest, ALoneLineFeedStaysInTheLine) {
  // Shown through the console, it moves down one row in the same column.
  ShowAfter("ab\ncd\r\nef\r\n", "");
  EXPECT_EQ(Cells(7, 6, 3), "ab ");
  EXPECT_EQ(Cells(7, 7, 4), "efcd");
}

TEST_F(HelpTest, HighlightMarksAreHonoured) {
  ShowAfter("ver \xFDregla\xFD ya\r\n", "");
  EXPECT_EQ(Cells(7, 6, 12), "ver regla ya");
  EXPECT_EQ(m.Attr(7, 6), 0x70);
  EXPECT_EQ(m.Attr(11, 6), 0x74);
  EXPECT_EQ(m.Attr(16, 6), 0x70);
}

TEST_F(HelpTest, EscPutsEveryCellBack) {
  for (std::size_t i = 0; i < 4000; ++i) pc::DisplayMemory(0xB800)[i] = static_cast<std::uint8_t>(i * 31);
  ScreenImage before;
  SaveScreen(before);
  dir.Write("HELP.HLP", NumberedLines(14));
  m.Extended(kDown);
  m.Esc();
  pc::SetCursorType(1, 8);
  ShowHelpFile("HELP.HLP", 5, 5, 62, 12);
  ScreenImage after;
  SaveScreen(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(pc::CursorStart(), 7);
  EXPECT_EQ(pc::CursorEnd(), 8);
}

TEST_F(HelpTest, MissingFileShowsTheProblemAndLeavesTheScreen) {
  RunUntilKeyWait([] { ShowHelpFile("Ejerc3.Hlp", 5, 5, 62, 12); });
  // "Problema Archivo Ejerc3.Hlp" is 27 bytes: the box starts at column 25.
  EXPECT_EQ(Cells(27, 13, 27), "Problema Archivo Ejerc3.Hlp");
  EXPECT_EQ(Cells(39, 16, 2), "Ok");

  ScreenImage before;
  SaveScreen(before);
  m.Enter();
  ShowHelpFile("Ejerc3.Hlp", 5, 5, 62, 12);
  ScreenImage after;
  SaveScreen(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(m.KeyWaits(), 2);
}

}  // namespace
}  // namespace tutor
