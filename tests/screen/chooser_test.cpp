// The option chooser: its key table over the option slots, hot keys that
// select without confirming, the colours and the cursor shapes.
#include "tutor/screen/chooser.h"

#include "pc/pc.h"
#include "screen/fixture.h"
#include "tutor/screen/screen.h"

namespace tutor {
namespace {

class ChooserTest : public testing::ScreenTest {
 protected:
  // Keys in a small notation: U D L R for the arrows, [ ] for PgUp and PgDn,
  // F for F1, T for Tab, E for Enter, X for Esc; anything else as typed.
  void Press(std::string_view keys) {
    for (char k : keys) {
      switch (k) {
        case 'U': m.Extended(pc::scan::Up); break;
        case 'D': m.Extended(pc::scan::Down); break;
        case 'L': m.Extended(pc::scan::Left); break;
        case 'R': m.Extended(pc::scan::Right); break;
        case '[': m.Extended(pc::scan::PgUp); break;
        case ']': m.Extended(pc::scan::PgDn); break;
        case 'F': m.Extended(pc::scan::F1); break;
        case 'T': m.Keys("\t"); break;
        case 'E': m.Enter(); break;
        case 'X': m.Esc(); break;
        default: m.Keys(std::string_view(&k, 1)); break;
      }
    }
  }
  void ThreeOptions() {
    SetOptionSlot(1, 10, 20, " Uno ");
    SetOptionSlot(2, 20, 20, " Dos ");
    SetOptionSlot(3, 30, 20, " Tres ");
  }
};

TEST_F(ChooserTest, KeyTable) {
  struct Case {
    const char* keys;
    int options, start;
    int expected;
  } const cases[] = {
      {"E", 2, 1, 1},  {"DE", 2, 1, 2}, {"DDE", 2, 1, 1},     {"UE", 2, 1, 2},   {"RE", 2, 1, 2},
      {"LE", 2, 1, 2}, {"]E", 3, 1, 3}, {"D[E", 3, 2, 1},     {"[UE", 3, 2, 3},  {"]DE", 3, 1, 1},
      {"DX", 3, 1, 0}, {"X", 1, 1, 0},  {"DURL][E", 1, 1, 1}, {"TFE", 3, 2, 2},  {"xq9E", 3, 2, 2},
      {"E", 2, 5, 2},  {"tE", 3, 1, 3}, {"DuE", 3, 1, 1},     {"U\rD", 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.keys << " over " << c.options << " from " << c.start);
    ThreeOptions();  // hot keys U, D, T
    Press(c.keys);
    EXPECT_EQ(
        ChooseOption(1, static_cast<std::uint8_t>(c.options), static_cast<std::uint8_t>(c.start), false),
        c.expected);
    while (pc::KeyPressed()) pc::ReadKey();
  }
}

TEST_F(ChooserTest, StartBelowFirstStartsOnFirst) {
  ThreeOptions();
  Press("E");
  EXPECT_EQ(ChooseOption(2, 3, 1, false), 2);
}

TEST_F(ChooserTest, HotKeySelectsWithoutConfirming) {
  SetOptionSlot(1, Cp("3016 Sí "));
  SetOptionSlot(2, Cp("4416 No "));
  Press("n");
  RunUntilKeyWait([] { ChooseOption(1, 2, 1, true); });
  EXPECT_EQ(m.Attr(30, 16), 0x5F);
  EXPECT_EQ(m.Attr(44, 16), 0xF1);
  EXPECT_EQ(pc::WhereX(), 44);
  EXPECT_EQ(pc::WhereY(), 16);
  EXPECT_EQ(pc::CursorStart(), 9);
  EXPECT_EQ(pc::CursorEnd(), 8);
}

TEST_F(ChooserTest, TheRChoiceHotKeysAreABlankAndASmallR) {
  struct Case {
    const char* keys;
    int start, expected;
  } const cases[] = {
      {" E", 2, 1},  // the space bar is option 1's hot key
      {"rE", 1, 1},  // "r" is upper-cased and never meets the stored "r"
      {"RE", 1, 2},  // (R here is the Right arrow)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetOptionSlot(1, "3025r ");
    SetOptionSlot(2, "3525rr");
    Press(c.keys);
    EXPECT_EQ(ChooseOption(1, 2, static_cast<std::uint8_t>(c.start), false), c.expected);
  }
  m.Keys("R");
  m.Enter();
  EXPECT_EQ(ChooseOption(1, 2, 1, false), 1);  // a capital R matches nothing either
}

TEST_F(ChooserTest, DrawsOptionsAndLeavesColoursAndCursor) {
  pc::SetTextAttr(0x07);
  pc::ClearScreen();
  ThreeOptions();
  pc::SetCursorType(1, 8);
  Press("DE");
  EXPECT_EQ(ChooseOption(1, 3, 1, false), 2);
  EXPECT_EQ(Cells(10, 20, 5), " Uno ");
  EXPECT_EQ(Cells(30, 20, 6), " Tres ");
  EXPECT_EQ(m.Attr(10, 20), 0x5F);
  EXPECT_EQ(m.Attr(24, 20), 0x74);  // the confirmed one stays marked
  EXPECT_EQ(m.Attr(35, 20), 0x5F);
  EXPECT_EQ(pc::TextAttr(), 0x74);
  EXPECT_EQ(pc::CursorStart(), 7);
  EXPECT_EQ(pc::CursorEnd(), 8);
}

TEST_F(ChooserTest, SlotsAreCutTo40AndPlacesOffTheScreenAreNotDrawn) {
  SetOptionSlot(1, 5, 3, Text(std::string(50, 'x')));
  EXPECT_EQ(Program().optionSlots[1].Str(), "0503" + std::string(36, 'x'));
  SetOptionSlot(61, "0101no");  // there is no slot 61
  SetOptionSlot(0, "0101no");
  EXPECT_TRUE(Program().optionSlots[0].Empty());

  pc::SetTextAttr(0x07);
  pc::ClearScreen();
  SetOptionSlot(2, "9930far");
  pc::GotoXY(1, 1);
  Press("DE");
  EXPECT_EQ(ChooseOption(1, 2, 1, false), 2);
  EXPECT_EQ(Cells(41, 3, 3), "   ");           // not written where option 1 left the cursor
  EXPECT_EQ(ChooseOption(3, 2, 1, false), 0);  // nothing to offer
}

}  // namespace
}  // namespace tutor
