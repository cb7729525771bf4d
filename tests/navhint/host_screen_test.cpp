// The Linux host's pieces: the banner laid over the programs' screen model
// and dropped where they write, the output the terminal gets (nothing when
// nothing changed), the writer's runs, and the mirrored terminal modes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "navhint/banner.h"
#include "navhint/host/mode_mirror.h"
#include "navhint/host/screen_model.h"
#include "navhint/host/terminal_writer.h"

namespace navhint {
namespace {

constexpr BiosKey kEscKey{27, 0x01};

// The banner draws into the screen at each tick, and the writer turns the screen into terminal
// bytes. The screen has to be declared before the banner, which is built on it.
class HostScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    banner.Start();
    writer.Reset(80, 25, true);
  }
  // The writer remembers between calls what the terminal shows, so the string holds only what
  // changed since the last Render and is empty when nothing did.
  std::string Render() {
    std::string out;
    screen.Render(writer, out);
    return out;
  }
  char32_t At(int column, int row) { return screen.CellAt(column, row).chars[0]; }
  void Feed(std::string_view bytes) { screen.Feed(bytes.data(), bytes.size()); }

  HostScreen screen{80, 25, false};
  ResidentBanner banner{screen};
  TerminalWriter writer;
};

TEST_F(HostScreenTest, TheBannerWinsOverTheModelUntilTheProgramsWriteItsCells) {
  // Positions in escape sequences count from 1 and At counts from 0, so column 50 is At(49, 0),
  // right of the banner's last column, 46.
  Feed("\x1b[1;1HXYZ\x1b[1;50HKEEP\x1b[3;1Hthird");
  screen.Tick();
  EXPECT_EQ(At(0, 0), U'U');
  EXPECT_EQ(At(4, 0), U'↑');
  EXPECT_EQ(At(46, 0), U'│');
  EXPECT_EQ(At(46, 1), U'┘');
  EXPECT_EQ(At(49, 0), U'K');
  EXPECT_EQ(At(0, 2), U't');
  const TermCell cell = screen.CellAt(0, 0);
  EXPECT_EQ(cell.fg, colour::Indexed(15));
  EXPECT_EQ(cell.bg, colour::Indexed(0));

  // While active, what a program prints there shows until the next tick.
  Feed("\x1b[1;2HAB");
  EXPECT_EQ(At(1, 0), U'A');
  // Only the cells written lose the banner: A and B went to columns 1 and 2, and column 0 keeps
  // its U.
  EXPECT_EQ(At(0, 0), U'U');
  screen.Tick();
  EXPECT_EQ(At(1, 0), U's');

  // After Esc the banner stays, except where the programs write again.
  screen.TypeKey(kEscKey);
  Feed("\x1b[1;3HZ\x1b[10;1Hfar away");
  screen.Tick();
  EXPECT_EQ(At(2, 0), U'Z');
  EXPECT_EQ(At(3, 0), U' ');
  EXPECT_EQ(At(4, 0), U'↑');
  EXPECT_EQ(At(0, 1), U'─');
  // Clearing the screen counts as writing its cells, even though no character is printed, so the
  // whole banner goes and the next tick does not bring it back.
  Feed("\x1b[H\x1b[2J");
  screen.Tick();
  EXPECT_EQ(At(4, 0), 0U);
  EXPECT_FALSE(screen.OverlayAt(0, 1));
}

TEST_F(HostScreenTest, TicksWriteNothingToTheTerminalOnceTheScreenIsShown) {
  Feed("$ \x1b[10;20H");
  screen.Tick();
  const std::string first = Render();
  EXPECT_NE(first.find("Use "), std::string::npos);
  EXPECT_TRUE(first.ends_with("\x1b[10;20H\x1b[?25h")) << "the cursor is put back";
  for (int i = 0; i < 5; ++i) {
    screen.Tick();
    // The tick draws the same banner over itself, which must not count as a change, or the
    // terminal would be sent output at each tick.
    EXPECT_FALSE(screen.NeedsRender());
    EXPECT_EQ(Render(), "");
  }
  screen.TypeKey(kEscKey);
  for (int i = 0; i < 5; ++i) {
    screen.Tick();
    EXPECT_EQ(Render(), "");
  }
}

TEST_F(HostScreenTest, EscIsSeenAfterManyKeysBecauseTheProgramsTakeTheirKeys) {
  // 40 keys are more than the 15 the keyboard ring holds. If typed keys stayed in it, Esc would be
  // refused and the banner would not see it.
  for (int i = 0; i < 40; ++i) screen.TypeKey({'a', 0x1E});
  EXPECT_TRUE(banner.bannerActive);
  screen.TypeKey(kEscKey);
  EXPECT_FALSE(banner.bannerActive);
}

TEST_F(HostScreenTest, AWideCharacterHalfUnderTheBannerShowsAsBlank) {
  // A wide character at columns 47-48: column 47 is the banner's.
  Feed("\x1b[1;47H\xe4\xb8\x96");
  screen.Tick();
  EXPECT_EQ(At(46, 0), U'│');
  // The left half is under the banner's bar, and a right half cannot be shown alone, so the cell
  // turns into an empty one of width 1.
  EXPECT_EQ(screen.CellAt(47, 0).width, 1);
  EXPECT_EQ(At(47, 0), 0U);
}

// Output and resizes that crashed or hung the model: after each the model
// must still take output and show it, with the banner drawn at a tick.
TEST(HostScreenGuards, SurvivesWhatLibvtermFaultsOn) {
  struct Step {
    std::string output;
    int columns = 0, rows = 0;  // a resize when columns > 0
  };
  struct Case {
    const char* name;
    int columns, rows;
    std::vector<Step> steps;
  };
  const std::string lineFeeds(30, '\n');
  const auto many = [](const std::string& piece) {
    std::string out;
    for (int i = 0; i < 40; ++i) out += piece;
    return out;
  };
  const std::vector<Case> cases = {
      {"the terminal grows by one row", 80, 24, {{"", 80, 25}}},
      {"it grows and shrinks a lot", 80, 25, {{"", 300, 200}, {"", 1, 1}, {"", 80, 25}}},
      {"a C1 control cut from its lead byte", 80, 25, {{"\x1b[H\xc2"}, {"\x94"}}},
      {"a C1 control at 40 columns", 40, 25, {{"\x1b[H\xc2\x80"}}},
      {"a C1 control whose bytes a reset and controls part",
       80,
       25,
       {{"\xc2\x1b"
         "c\x9e\x1bH"},
        {"\xc2\x1b[m\x9e\x1bH\xc2\r"},
        {"\x9e\x1bH"}}},
      {"every C1 control on the banner's rows", 80, 25, {{"\x1b[H\xc2\x80\xc2\x85\xc2\x8d\xc2\x94\xc2\x9f"}}},
      {"a repeat as the very first output", 80, 25, {{"\x1b[b"}}},
      {"a repeat after a screen alignment test", 80, 25, {{"\x1b#8\x1b[5b"}}},
      {"shrinking under the scroll region's top",
       80,
       25,
       {{"\x1b[10;20r\x1b[15H"}, {"", 80, 8}, {lineFeeds}, {"", 80, 25}, {lineFeeds}}},
      {"shrinking with text below the new bottom and the cursor above it",
       80,
       25,
       {{"\x1b[25;1HX\x1b[H"}, {"", 80, 20}, {"abc\r\nxyz"}, {"\x1b#8"}, {"", 80, 12}, {"abc"}}},
      {"a wide character in one column", 1, 25, {{"\xe4\xb8\x96\xe4\xb8\x96"}, {"", 1, 1}, {"\xe4\xb8\x96"}}},
      {"a wide character, then one column", 80, 25, {{"x\xe4\xb8\x96"}, {"", 1, 25}, {"\xe4\xb8\x96"}}},
      {"no rows or columns at all", 0, 0, {{"abc"}, {"", 0, 0}, {"\xe4\xb8\x96"}}},
      {"a size beyond any terminal", 65535, 65535, {{"\x1b[9999;9999Hx"}, {"", 70000, 3}}},
      {"a CSI of 41 arguments", 80, 25, {{"\x1b[1" + many(";1") + "m"}}},
      {"a repeat of a wide character near the right margin",
       80,
       25,
       {{"\x1b[1;78H\xe4\xb8\x96\x1b[b"},
        {"\x1b[2;79H\xe4\xb8\x96\x1b[b\x1b[b"},
        {"\x1b[3;77H\xe4\xb8\x96\x1b[1b\x1b[b"}}},
      {"a repeat of a wide character after a title and a move",
       80,
       25,
       {{"\xe4\xb8\x96\x1b]0;abc\x07\x1b[4;78H\x1b[b\x1b[9b"}}},
      {"a repeat of a wide character on two columns", 2, 1, {{"\xe4\xb8\x96\x1b[b\x1b[b"}}},
      {"a repeat of a character cut in two", 80, 25, {{"\x1b[1;78H\xe4\xb8"}, {"\x96\x1b[b"}}},
      {"a CSI of 21 sub-parameters, cut",
       80,
       25,
       {{"x\x1b[2" + many(":").substr(0, 10)}, {many(":") + "5b"}}},
      {"a CSI of 41 arguments after intermediate bytes",
       80,
       25,
       {{"\x1b$[1" + many(";1") + "m\x1b($[1" + many(";1") + "m\x1b\xfb[1" + many(";1") + "m"}}},
      {"a private CSI of 41 arguments", 80, 25, {{"\x1b[>1" + many(";1") + "c\x1b[?1" + many(";1") + "h"}}},
      {"a sequence left open when the screen shrinks, then a repeat of a wide character",
       80,
       25,
       {{"\x1b\x01"}, {"", 2, 1}, {"\xe4\xb8\x96\x1b[b\x1b[b"}}},
      {"a string ended by an 8-bit ST, then a repeat of a wide character",
       80,
       25,
       {{"\x1b^67\x9c\xe6\xbc\xa2\x1b[116b"}}},
      {"each kind of string ended by an 8-bit ST, then a repeat near the margin",
       40,
       10,
       {{"\x1b[1;38H\x1bX6\x9c\xe6\xbc\xa2\x1b[9b"},
        {"", 3, 2},
        {"\x1b_6\x9c\xe6\xbc\xa2\x1b[b\x1b]0;6\xc2\x9c\xe6\xbc\xa2\x1b[b"},
        {"", 80, 25},
        {"\x1b[1;79H\x1bP6\xc2\x9c\xe6\xbc\xa2\x1b[b\xc2\x9e"
         "6\x9c\xe6\xbc\xa2\x1b[b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostScreen screen(c.columns, c.rows, false);
    ResidentBanner banner(screen);
    banner.Start();
    TerminalWriter writer;
    writer.Reset(screen.columns(), screen.rows(), true);
    std::string out;
    for (const Step& step : c.steps) {
      screen.Tick();
      if (step.columns > 0) screen.Resize(step.columns, step.rows);
      screen.Feed(step.output.data(), step.output.size());
      writer.Reset(screen.columns(), screen.rows(), true);
      screen.Render(writer, out);
    }
    EXPECT_GE(screen.columns(), 2);
    EXPECT_LE(screen.columns(), HostScreen::kMaxColumns);
    EXPECT_LE(screen.rows(), HostScreen::kMaxRows);
    const std::string probe = "\x1b[r\x1b[H\x1b[2J\x1b[3;2Hok";
    screen.Feed(probe.data(), probe.size());
    screen.Tick();
    screen.Render(writer, out);
    if (screen.rows() >= 3 && screen.columns() >= kBannerColumns) {
      EXPECT_EQ(screen.CellAt(1, 2).chars[0], U'o');
      EXPECT_EQ(screen.CellAt(0, 0).chars[0], U'U');
    }
  }
}

TEST(HostScreenGuards, AC1ControlActsAsItsEscapeSequence) {
  // U+0085 (next line) and U+009B (CSI), also cut after the lead byte.
  for (const std::vector<std::string>& chunks : {std::vector<std::string>{"ab\xc2\x85"
                                                                          "cd\xc2\x9b"
                                                                          "5Ge"},
                                                 {"ab\xc2",
                                                  "\x85"
                                                  "cd\xc2",
                                                  "\x9b"
                                                  "5Ge"}}) {
    HostScreen screen(80, 25, false);
    for (const std::string& chunk : chunks) screen.Feed(chunk.data(), chunk.size());
    EXPECT_EQ(screen.CellAt(0, 1).chars[0], U'c');
    EXPECT_EQ(screen.CellAt(4, 1).chars[0], U'e');
    EXPECT_EQ(screen.CellAt(2, 0).chars[0], 0U);
  }
  // A 0xC2 that leads a printable character stays one; a lone one shows
  // as U+FFFD, and the byte that libvterm would have joined to it later
  // as another.
  HostScreen screen(80, 25, false);
  screen.Feed("\xc2", 1);
  screen.Feed("\xa1x", 2);
  EXPECT_EQ(screen.CellAt(0, 0).chars[0], U'¡');
  EXPECT_EQ(screen.CellAt(1, 0).chars[0], U'x');
  const std::string parted = "\x1b[2;1H\xc2\x1b[m\x9ey";
  screen.Feed(parted.data(), parted.size());
  EXPECT_EQ(screen.CellAt(0, 1).chars[0], U'\uFFFD');
  EXPECT_EQ(screen.CellAt(1, 1).chars[0], U'\uFFFD');
  EXPECT_EQ(screen.CellAt(2, 1).chars[0], U'y');
  EXPECT_EQ(screen.ReadCursor(), (CursorPosition{3, 1}));
}

TEST(HostScreenGuards, ACsiKeepsItsFirstSixteenArguments) {
  // Sixteen SGR arguments ending in red; then seventeen and more, the
  // extra ones (which would make the text green, then blue) left out, also
  // after a control inside the escape sequence.
  const std::string zeros = "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;";
  const std::string output =
      "\x1b[" + zeros + "31mA\x1b[" + zeros + "31;32;34mB" + std::string("\x1b\0[0;", 5) + zeros + "32mC";
  for (std::size_t cut : {output.size(), std::size_t{20}, std::size_t{40}}) {
    HostScreen screen(80, 25, false);
    screen.Feed(output.data(), cut);
    screen.Feed(output.data() + cut, output.size() - cut);
    EXPECT_EQ(screen.CellAt(0, 0).fg, colour::Indexed(1)) << cut;
    EXPECT_EQ(screen.CellAt(1, 0).chars[0], U'B') << cut;
    EXPECT_EQ(screen.CellAt(1, 0).fg, colour::Indexed(1)) << cut;
    EXPECT_EQ(screen.CellAt(2, 0).fg, colour::kDefault) << cut;
  }
}

TEST(HostScreenGuards, ARepeatRepeatsAnyCharacterToTheEndOfTheRowAtMost) {
  struct Case {
    std::string output;
    std::u32string row;  // the row the output is on, from its first column
  };
  const std::vector<Case> cases = {
      {"x\x1b[3b|", U"xxxx|"},
      {"\xc3\xa9\x1b[3b|", U"éééé|"},
      {"\xe2\x94\x80\x1b[4b", U"─────"},
      {"\xc3\xa9\x1b[31m\x1b[2b", U"ééé"},                  // a colour between: still é
      {"\xc3\xa9\x1b]0;t\x07\x1b[b", U"éé"},                // a title between: still é
      {"\x1b[1;8H\xc3\xa9\x1b[99b", U"\0\0\0\0\0\0\0ééé"},  // cut at the row's end
  };
  for (const Case& c : cases) {
    HostScreen screen(10, 3, false);
    screen.Feed(c.output.data(), c.output.size());
    std::u32string row;
    for (int col = 0; col < static_cast<int>(c.row.size()); ++col) row += screen.CellAt(col, 0).chars[0];
    EXPECT_EQ(row, c.row) << c.output;
    EXPECT_EQ(screen.CellAt(0, 1).chars[0], 0U) << c.output << ": nothing wraps to the next row";
  }
}

TEST_F(HostScreenTest, TheBannerIsCoveredOnlyWhenTheProgramsWriteItsCellsOrTheSizeChanges) {
  screen.Tick();
  EXPECT_TRUE(screen.TakeBannerCovered()) << "before the first tick";
  screen.Tick();
  EXPECT_FALSE(screen.TakeBannerCovered());
  Feed("\x1b[5;1Hfar below\x1b[1;60Hright of it");
  EXPECT_FALSE(screen.TakeBannerCovered());
  Feed("\x1b[2;30Hx");
  EXPECT_TRUE(screen.TakeBannerCovered());
  screen.Tick();
  EXPECT_FALSE(screen.TakeBannerCovered());
  Feed("\x1b[25;1H\n");  // the screen scrolls under it
  EXPECT_TRUE(screen.TakeBannerCovered());
  screen.Tick();
  screen.Resize(100, 30);
  EXPECT_TRUE(screen.TakeBannerCovered());
}

// Output with long runs of lines, fed whole and through the shortcut that
// leaves out the lines scrolling off: both models must end alike.
TEST(HostScreenOutput, LeavingOutLinesThatScrollOffChangesNothingVisible) {
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += "line " + std::to_string(i) + " with some text\r\n";
  std::string lfOnly;
  for (int i = 0; i < 120; ++i) lfOnly += "row " + std::to_string(i) + "\n";
  std::string wide;
  for (int i = 0; i < 90; ++i) wide += std::string(130 + i % 7, static_cast<char>('a' + i % 26)) + "\r\n";
  std::string filled;
  for (int r = 1; r <= 25; ++r) filled += "\x1b[" + std::to_string(r) + ";1H" + std::string(80, '#');
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    bool shortened;
  };
  const std::vector<Case> cases = {
      {"plain lines", {lines + "prompt$ "}, true},
      {"over a full screen, cursor near the top", {filled + "\x1b[3;5H" + lines}, true},
      {"too few lines to reach the bottom first",
       {filled + "\x1b[3;5H" + lines.substr(lines.size() - 30 * 23)},
       false},
      {"colours and a character set before", {"\x1b[1;31m\x1b(0" + lines + "\x1b(B\x1b[0mq"}, true},
      {"long lines that wrap", {wide}, true},
      {"a scroll region", {"\x1b[5;20r" + lines}, false},
      {"inside a title string",
       {"\x1b]0;" + lines +
        "\x07"
        "after"},
       false},
      {"line feeds without CR", {lfOnly}, false},
      {"cut in an escape sequence", {lines + "\x1b[3", "1mred" + lines}, true},
      {"cut in a character", {lines + "\xc3", "\xb1" + lines}, true},
  };
  for (const Case& c : cases) {
    HostScreen whole(80, 25, false), shortcut(80, 25, false);
    ModeMirror scanner;
    for (const std::string& chunk : c.chunks) {
      whole.Feed(chunk.data(), chunk.size());
      shortcut.FeedOutput(chunk.data(), chunk.size(), scanner);
    }
    EXPECT_EQ(shortcut.bytesLeftOut > 0, c.shortened) << c.name;
    int differences = 0;
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col)
        if (!(whole.CellAt(col, r) == shortcut.CellAt(col, r)) && differences++ < 3)
          ADD_FAILURE() << c.name << ": cell " << col << "," << r << " differs";
    EXPECT_EQ(whole.ReadCursor(), shortcut.ReadCursor()) << c.name;
  }
}

TEST(TerminalWriter, WritesOnlyChangedRunsAndTheirPen) {
  TerminalWriter writer;
  writer.Reset(10, 2, true);
  std::vector<TermCell> row(10);
  row[3].chars[0] = U'a';
  row[4].chars[0] = U'b';
  row[8].chars[0] = U'é';
  row[8].fg = colour::Indexed(15);
  row[8].bg = colour::Indexed(0);
  std::string out;
  writer.UpdateRow(1, row, out);
  // Row 1 and cell 3 become 2;4. The unchanged cells 5 to 7 are jumped over with a new cursor
  // position. Colour 15 is a bright one, 90 plus 7, and background 0 is 40.
  EXPECT_EQ(out, "\x1b[2;4H\x1b[0mab\x1b[2;9H\x1b[0;97;40m\xc3\xa9");
  out.clear();
  writer.UpdateRow(1, row, out);
  EXPECT_EQ(out, "");

  row[4].fg = colour::Rgb(255, 85, 0);
  row[4].attrs = cellattr::kBold;
  writer.UpdateRow(1, row, out);
  EXPECT_EQ(out, "\x1b[2;5H\x1b[0;1;38;2;255;85;0mb");
}

TEST(TerminalWriter, AWideCharacterIsWrittenOnceAndReplacedWhole) {
  TerminalWriter writer;
  writer.Reset(6, 1, true);
  std::vector<TermCell> row(6);
  row[2].chars[0] = U'世';
  row[2].width = 2;
  // Width 0 marks the right half of the wide character in cell 2. The terminal fills it by itself,
  // so nothing is written for it.
  row[3].width = 0;
  std::string out;
  writer.UpdateRow(0, row, out);
  EXPECT_EQ(out, "\x1b[1;3H\x1b[0m\xe4\xb8\x96");
  // Only its right half changes: both halves are written again.
  row[2] = TermCell{};
  row[3] = TermCell{};
  row[3].chars[0] = U'x';
  out.clear();
  writer.UpdateRow(0, row, out);
  // The blank that replaces the left half goes out as a space. The pen is still the default one,
  // so no colour sequence is needed.
  EXPECT_EQ(out, "\x1b[1;3H x");
}

TEST(TerminalWriter, TheCursorIsWrittenOnlyWhenItMovesOrChangesVisibility) {
  TerminalWriter writer;
  writer.Reset(80, 25, true);
  std::string out;
  writer.PlaceCursor({4, 2, true}, out);
  EXPECT_EQ(out, "\x1b[3;5H\x1b[?25h");
  out.clear();
  writer.PlaceCursor({4, 2, true}, out);
  EXPECT_EQ(out, "");
  writer.PlaceCursor({4, 2, false}, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(ModeMirror, FollowsTheModesThatChangeWhatKeysSend) {
  struct Case {
    std::vector<std::string> chunks;
    std::string changes;
  };
  // Modes 25 and 1049 concern the display, and 1h without the question mark is a different mode,
  // so none of them is reported. Turning mode 1 on in one chunk and off in the next leaves no
  // change to report.
  const std::vector<Case> cases = {
      {{"\x1b[?1h"}, "\x1b[?1h"},
      {{"text \x1b[?10", "00h more"}, "\x1b[?1000h"},
      {{"\x1b[?1;2004h\x1b="}, "\x1b[?1h\x1b[?2004h\x1b="},
      {{"\x1b[?1h", "\x1b[?1l"}, ""},
      {{"\x1b[?25l\x1b[?1049h\x1b[1h"}, ""},
      {{"\x1b[?1h\x1b", "c"}, ""},  // a full reset turns it off again
  };
  for (const Case& c : cases) {
    ModeMirror mirror;
    for (const std::string& chunk : c.chunks) mirror.Scan(chunk.data(), chunk.size());
    EXPECT_EQ(mirror.TakeChanges(), c.changes) << testing::PrintToString(c.chunks);
    EXPECT_EQ(mirror.TakeChanges(), "");
  }
  ModeMirror mirror;
  const std::string on = "\x1b[?1h\x1b=\x1b[?1006h";
  mirror.Scan(on.data(), on.size());
  mirror.TakeChanges();
  // The changes were already taken, so this works from the modes still on and not from pending
  // ones. Keypad mode is ended last, though it was turned on second.
  EXPECT_EQ(mirror.ResetAll(), "\x1b[?1l\x1b[?1006l\x1b>");
}

}  // namespace
}  // namespace navhint
