// The resident banner on the simulated PC: start-up, what a tick draws and
// where, the keys that stop it, the keyboard ring look-up, and two copies.
#include "navhint/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navhint/sim_pc.h"
#include "pc/pc.h"

namespace navhint {
namespace {

// Both this key and Ctrl+[ carry character code 27 but differ in scan code, 0x01 against 0x1A, so
// a test can tell which of the two bytes the banner goes by.
constexpr BiosKey kEscKey{27, 0x01};
constexpr BiosKey kCtrlBracket{27, 0x1A};
constexpr BiosKey kLetterA{'a', 0x1E};

std::string Cells(SimPc& pc, int row, int first, int count) {
  std::string s;
  for (int c = first; c < first + count; ++c) s += static_cast<char>(pc.CharAt(c, row));
  return s;
}

// A foreground screen that the banner must not disturb outside its cells.
void FillScreen(SimPc& pc) {
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      pc.PutCell(col, row, static_cast<std::uint8_t>('a' + (col + row) % 26), 0x1E);
}

class BannerTest : public ::testing::Test {
 protected:
  // Tests begin with the vectors hooked but nothing drawn yet: the first Tick draws.
  void SetUp() override { banner.Start(); }
  SimPc pc;
  ResidentBanner banner{pc};
};

TEST_F(BannerTest, StartUpHooksBothVectorsAndStaysResidentWithoutDrawing) {
  // A second machine, because the fixture has already started its banner and here the screen has
  // to be filled before Start runs.
  SimPc fresh;
  FillScreen(fresh);
  ResidentBanner b(fresh);
  b.Start();
  EXPECT_EQ(b.oldTimerVector, fresh.biosTimerRoutine);
  EXPECT_EQ(b.oldKeyboardVector, fresh.biosKeyboardRoutine);
  EXPECT_NE(fresh.GetVector(0x08), fresh.biosTimerRoutine);
  EXPECT_NE(fresh.GetVector(0x09), fresh.biosKeyboardRoutine);
  EXPECT_NE(fresh.GetVector(0x08), fresh.GetVector(0x09));
  EXPECT_TRUE(b.bannerActive);
  EXPECT_TRUE(fresh.residency.done);
  EXPECT_EQ(fresh.residency.exitCode, 0);
  EXPECT_EQ(fresh.residency.paragraphs, fresh.loadedParagraphs);
  EXPECT_EQ(Cells(fresh, 0, 0, 3), "abc");
  EXPECT_EQ(fresh.AttrAt(0, 0), 0x1E);
}

TEST(BannerStartUp, OnlyGraphicsModesBecomeTextMode3) {
  struct Case {
    std::uint8_t before, after;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 7}, {4, 3}, {6, 3}, {0x0D, 3}, {0x12, 3}, {0x13, 3}}) {
    SimPc pc;
    pc.SetVideoMode(c.before);
    ResidentBanner b(pc);
    b.Start();
    EXPECT_EQ(pc.ReadVideoMode(), c.after) << "mode before " << int(c.before);
  }
}

TEST_F(BannerTest, TickDrawsBothRowsInWhiteOnBlackAndNothingElse) {
  FillScreen(pc);
  pc.Tick();
  // The arrows and the bar take three bytes each in UTF-8 but one in code page 437, so the
  // converted text is 47 bytes, one for each column from 0 to 46.
  EXPECT_EQ(Cells(pc, 0, 0, 47), pc::Cp437FromUtf8("Use ↑ ↓ → ← para navegar y <Esc> para empezar │"));
  EXPECT_EQ(Cells(pc, 1, 0, 47), std::string(46, '\xC4') + '\xD9');
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const bool banner = row < 2 && col < 47;
      if (banner) {
        EXPECT_EQ(pc.AttrAt(col, row), 0x0F) << col << "," << row;
      } else {
        EXPECT_EQ(pc.CharAt(col, row), 'a' + (col + row) % 26) << col << "," << row;
        EXPECT_EQ(pc.AttrAt(col, row), 0x1E) << col << "," << row;
      }
    }
  EXPECT_EQ(pc.biosTicks, 1);
}

TEST(BannerTick, TheOldTimerHandlerRunsBeforeTheBannerIsDrawn) {
  SimPc pc;
  bool drawnBeforeOldHandler = false;
  const FarAddress previous = pc.GetVector(0x08);
  // Installed before the banner starts, this routine becomes the banner's old handler. It looks at
  // cell 0,0 at the moment it is called, then passes on to the BIOS routine so that the tick is
  // still counted.
  pc.SetVector(0x08, pc.PlaceRoutine([&] {
    drawnBeforeOldHandler = pc.CharAt(0, 0) == 'U';
    pc.CallInterruptRoutine(previous);
  }));
  ResidentBanner b(pc);
  b.Start();
  pc.Tick();
  EXPECT_FALSE(drawnBeforeOldHandler);
  EXPECT_EQ(pc.CharAt(0, 0), 'U');
  // Rules out a banner that never calls the old handler, which would also leave the flag false.
  EXPECT_EQ(pc.biosTicks, 1);
}

TEST_F(BannerTest, CursorIsBackWhereTheForegroundLeftItAfterEveryTick) {
  const CursorPosition places[] = {{0, 0}, {79, 24}, {46, 1}, {47, 0}, {12, 7}};
  // Active comes first because Esc stops the banner for good.
  for (bool active : {true, false}) {
    if (!active) pc.PressKey(kEscKey);
    for (CursorPosition at : places) {
      pc.SetCursor(at);
      pc.cursorReads = pc.cursorSettings = 0;
      pc.Tick();
      // Copied before the check below calls ReadCursor, so that this call cannot add to the
      // counts.
      const int reads = pc.cursorReads, settings = pc.cursorSettings;
      EXPECT_EQ(pc.ReadCursor(), at) << int(at.column) << "," << int(at.row) << " active " << active;
      // Two reads and three settings while drawing, two and one when silent.
      EXPECT_EQ(reads, 2);
      EXPECT_EQ(settings, active ? 3 : 1);
    }
  }
}

TEST_F(BannerTest, ForegroundTextInTheBannerIsOverwrittenAtTheNextTickOnly) {
  pc.Tick();
  pc.PutCell(14, 0, 'X', 0x4E);
  pc.PutCell(46, 1, 'Y', 0x4E);
  pc.PutCell(47, 0, 'Z', 0x4E);
  pc.Tick();
  EXPECT_EQ(pc.CharAt(14, 0), 'r');
  EXPECT_EQ(pc.AttrAt(14, 0), 0x0F);
  EXPECT_EQ(pc.CharAt(46, 1), 0xD9);
  EXPECT_EQ(pc.CharAt(47, 0), 'Z');
  EXPECT_EQ(pc.AttrAt(47, 0), 0x4E);
}

TEST_F(BannerTest, AfterEscTheLastBannerStaysUntilOverwritten) {
  pc.Tick();
  pc.PressKey(kEscKey);
  // This 'X' would turn back into 'U' if ticks still drew, and the 's' beside it would be gone if
  // stopping erased the banner.
  pc.PutCell(0, 0, 'X', 0x07);
  pc.Tick();
  pc.Tick();
  EXPECT_EQ(pc.CharAt(0, 0), 'X');
  EXPECT_EQ(pc.CharAt(1, 0), 's');
  EXPECT_EQ(pc.AttrAt(1, 0), 0x0F);
  // One tick before Esc and two after it: a stopped banner still passes the timer on.
  EXPECT_EQ(pc.biosTicks, 3);
}

TEST(BannerKeys, OnlyAStoredCode27StopsTheBannerForGood) {
  struct Event {
    enum Kind { Press, Release, Take } kind;
    BiosKey key;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    bool activeAfter;
  };
  const Event esc{Event::Press, kEscKey};
  const std::vector<Case> cases = {
      {"Esc", {esc}, false},
      {"Ctrl+[", {{Event::Press, kCtrlBracket}}, false},
      {"grey Up", {{Event::Press, {0xE0, 0x48}}}, true},
      {"keypad Up", {{Event::Press, {0x00, 0x48}}}, true},
      {"F1 and F10", {{Event::Press, {0x00, 0x3B}}, {Event::Press, {0x00, 0x44}}}, true},
      {"a letter and Enter", {{Event::Press, kLetterA}, {Event::Press, {13, 0x1C}}}, true},
      {"scan code 1 with another code", {{Event::Press, {0x00, 0x01}}}, true},
      {"Esc then its release", {esc, {Event::Release, {0, 0x01}}}, false},
      {"Esc then Shift and its release",
       {esc, {Event::Press, {0, 0x2A}}, {Event::Release, {0, 0x2A}}},
       false},
      {"Esc taken by the program, then a release",
       {esc, {Event::Take, {}}, {Event::Release, {0, 0x01}}},
       false},
      {"Esc then another key", {esc, {Event::Press, kLetterA}}, false},
      {"a key, then Esc", {{Event::Press, kLetterA}, esc}, false},
  };
  for (const Case& c : cases) {
    SimPc pc;
    ResidentBanner b(pc);
    b.Start();
    for (const Event& e : c.events) {
      BiosKey taken;
      if (e.kind == Event::Press) pc.PressKey(e.key);
      if (e.kind == Event::Release) pc.ReleaseKey(e.key.scanCode);
      if (e.kind == Event::Take) pc.TakeKey(taken);
    }
    EXPECT_EQ(b.bannerActive, c.activeAfter) << c.name;
    // A stopped banner draws nothing more.
    pc.PutCell(0, 0, 'X', 0x07);
    pc.Tick();
    EXPECT_EQ(pc.CharAt(0, 0), c.activeAfter ? 'U' : 'X') << c.name;
  }
}

TEST_F(BannerTest, LastStoredKeyReadsTheEntryBeforeTheTailAcrossTheWrap) {
  // Each entry's low byte is derived from its own offset, so the value returned names the entry
  // that was read: offset 0x3C holds 0x7C.
  for (std::uint16_t at = bda::kKeyRingStart; at < bda::kKeyRingEnd; at += 2)
    pc.WriteByte(kBiosDataSegment, at, static_cast<std::uint8_t>(0x40 + at));
  struct Case {
    std::uint16_t tail, entry;
  };
  // Entries are two bytes, so the last stored one is at the tail minus 2. With the tail at the
  // ring's start, 0x1E, that would fall before the ring, and the look-up has to go to the last
  // entry, 0x3C.
  for (const Case& c : std::vector<Case>{{0x1E, 0x3C}, {0x20, 0x1E}, {0x30, 0x2E}, {0x3C, 0x3A}}) {
    pc.WriteWord(kBiosDataSegment, bda::kKeyTail, c.tail);
    EXPECT_EQ(banner.LastStoredKey(), 0x40 + c.entry) << "tail " << std::hex << c.tail;
  }
}

TEST_F(BannerTest, EscStoredInTheLastEntryOfTheRingIsSeenAfterTheTailWraps) {
  // 15 keys taken by the program bring the tail to the last entry (0x3C).
  BiosKey taken;
  // Taking each key at once keeps the ring from filling. Each key moves the tail by 2, and 0x1E
  // plus 15 times 2 is 0x3C.
  for (int i = 0; i < 15; ++i) {
    pc.PressKey(kLetterA);
    pc.TakeKey(taken);
  }
  ASSERT_EQ(pc.ReadWord(kBiosDataSegment, bda::kKeyTail), 0x3C);
  pc.PressKey(kEscKey);
  EXPECT_EQ(pc.ReadWord(kBiosDataSegment, bda::kKeyTail), bda::kKeyRingStart);
  EXPECT_FALSE(banner.bannerActive);
}

TEST_F(BannerTest, AFullRingRefusesTheKeyAndTheEntryBeforeItIsExamined) {
  // The ring holds 15 keys: one more would make the tail meet the head.
  for (int i = 0; i < 14; ++i) pc.PressKey({'x', 0x2D});
  pc.PressKey(kLetterA);
  ASSERT_EQ(pc.keysRefused, 0);
  pc.PressKey(kEscKey);
  EXPECT_EQ(pc.keysRefused, 1);
  // The refused Esc left no entry, so the look-up finds the 'a' stored before it and the banner
  // stays active.
  EXPECT_EQ(banner.LastStoredKey(), 'a');
  EXPECT_TRUE(banner.bannerActive);
  // Once the program takes a key there is room, and Esc stops it.
  BiosKey taken;
  ASSERT_TRUE(pc.TakeKey(taken));
  EXPECT_EQ(taken.charCode, 'x');
  pc.PressKey(kEscKey);
  EXPECT_FALSE(banner.bannerActive);
}

TEST(BannerSegments, Mode7WritesToB000AndGraphicsModesStillToB800) {
  SimPc mono;
  mono.SetVideoMode(7);
  ResidentBanner b(mono);
  b.Start();
  mono.Tick();
  EXPECT_EQ(mono.ReadByte(kMonoTextSegment, 0), 'U');
  EXPECT_EQ(mono.ReadByte(kMonoTextSegment, 1), 0x0F);
  // Row 1 starts after 80 cells of 2 bytes, at 160, and column 46 adds 92, so this is the corner's
  // character byte.
  EXPECT_EQ(mono.ReadByte(kMonoTextSegment, 160 + 92), 0xD9);
  EXPECT_EQ(mono.ReadByte(kColourTextSegment, 0), 0x20);

  // A graphics mode the foreground switches to after start-up.
  SimPc colour;
  ResidentBanner c(colour);
  c.Start();
  // Start has already run, so the mode is not changed back to 3 and the tick draws into B800 with
  // mode 0x12 set.
  colour.SetVideoMode(0x12);
  colour.Tick();
  EXPECT_EQ(colour.ReadByte(kColourTextSegment, 0), 'U');
  EXPECT_EQ(colour.ReadByte(kColourTextSegment, 1), 0x0F);
  EXPECT_EQ(colour.ReadByte(kColourTextSegment, 160), 0xC4);
}

TEST(BannerSegments, InA40ColumnModeRow1WrapsAndRow2IsWrittenOverIt) {
  SimPc pc;
  pc.SetVideoMode(1);
  ResidentBanner b(pc);
  b.Start();
  pc.SetCursor({3, 10});
  pc.Tick();
  // The 47 characters fill row 0 and spill 7 into row 1. The second line then starts at row 1,
  // column 0 and covers them: 40 line characters there, the other 6 and the corner on row 2.
  const std::string row1 = pc::Cp437FromUtf8("Use ↑ ↓ → ← para navegar y <Esc> para empezar │");
  EXPECT_EQ(Cells(pc, 0, 0, 40), row1.substr(0, 40));
  EXPECT_EQ(Cells(pc, 1, 0, 40), std::string(40, '\xC4'));
  EXPECT_EQ(Cells(pc, 2, 0, 8), std::string(6, '\xC4') + "\xD9 ");
  EXPECT_EQ(pc.ReadCursor(), (CursorPosition{3, 10}));
}

TEST(BannerCopies, ASecondCopyChainsToTheFirstAndBothRun) {
  SimPc pc;
  ResidentBanner first(pc), second(pc);
  first.Start();
  const FarAddress firstTimer = pc.GetVector(0x08);
  const FarAddress firstKeyboard = pc.GetVector(0x09);
  second.Start();
  EXPECT_EQ(second.oldTimerVector, firstTimer);
  EXPECT_EQ(second.oldKeyboardVector, firstKeyboard);

  pc.SetCursor({20, 20});
  pc.calls.clear();
  pc.Tick();
  // The second copy calls the first, and only the first calls the BIOS routine, so two banners
  // still make one BIOS call per tick.
  EXPECT_EQ(pc.calls, std::vector<std::string>{"bios-timer"});
  EXPECT_EQ(pc.biosTicks, 1);
  EXPECT_EQ(pc.CharAt(0, 0), 'U');
  EXPECT_EQ(pc.ReadCursor(), (CursorPosition{20, 20}));

  pc.PressKey(kEscKey);
  EXPECT_EQ(pc.ReadWord(kBiosDataSegment, bda::kKeyTail), bda::kKeyRingStart + 2);  // stored once
  EXPECT_FALSE(first.bannerActive);
  EXPECT_FALSE(second.bannerActive);
}

}  // namespace
}  // namespace navhint
