// Frames and message dialogs: the box geometry, the choices and their option
// slots, the answers, and the screen put back after a waiting dialog.
#include "tutor/screen/dialog.h"

#include "pc/pc.h"
#include "screen/fixture.h"
#include "tutor/screen/screen.h"

namespace tutor {
namespace {

using DialogTest = testing::ScreenTest;

// The "|" parts the two lines, of 36 and 37 characters. The box takes its width from the first, so
// the second, though longer, does not widen it.
const Text kAbortQuestion = Cp("   ¿ Desea abortar el ejercicio ?   |Use ← → y  ◄─┘ <Enter> para responder");

TEST_F(DialogTest, DrawFrameCorners) {
  pc::ClearScreen();
  // The frame is drawn in the colours in force, so the scheme has to be chosen before DrawFrame.
  MarkScheme(1);
  DrawFrame(5, 5, 62, 12, true);
  EXPECT_EQ(m.Char(5, 5), 0xC9);    // ╔
  EXPECT_EQ(m.Char(62, 5), 0xBB);   // ╗
  EXPECT_EQ(m.Char(5, 12), 0xC8);   // ╚
  EXPECT_EQ(m.Char(62, 12), 0xBC);  // ╝
  EXPECT_EQ(m.Char(30, 5), 0xCD);
  EXPECT_EQ(m.Char(30, 12), 0xCD);
  EXPECT_EQ(m.Char(5, 8), 0xBA);
  EXPECT_EQ(m.Char(62, 8), 0xBA);
  EXPECT_EQ(m.Char(30, 8), ' ');  // the inside is untouched
  EXPECT_EQ(m.Attr(62, 12), 0x74);

  // The last argument picks the line style: true gave double lines above, false gives single ones.
  DrawFrame(10, 14, 11, 15, false);  // two by two: corners only
  EXPECT_EQ(Cells(10, 14, 2), "\xDA\xBF");
  EXPECT_EQ(Cells(10, 15, 2), "\xC0\xD9");
}

// Writing a character to column 80 of row 25 through the console would normally scroll the screen.
// "top" still standing in row 1 shows that it did not.
TEST_F(DialogTest, FrameInTheLastCellDoesNotScroll) {
  pc::GotoXY(1, 1);
  pc::ConsoleWrite("top");
  PaperScheme(2);
  DrawFrame(70, 20, 80, 25, false);
  EXPECT_EQ(Cells(1, 1, 3), "top");
  EXPECT_EQ(m.Char(80, 25), 0xD9);
  EXPECT_EQ(m.Attr(80, 25), 0x5F);
  EXPECT_EQ(m.Char(70, 20), 0xDA);
}

TEST_F(DialogTest, AbortQuestionGeometry) {
  // White on blue appears nowhere in the dialog, so any cell it left alone can be recognised by
  // its 0x1F.
  pc::SetTextAttr(0x1F);
  pc::ClearScreen();
  // No key is waiting, so the dialog stops at its first read and its box stays on the screen to be
  // looked at. A left column of 0 centres the box: 38 - 36 div 2 = 20, and it is 36 + 4 = 40
  // columns wide.
  RunUntilKeyWait([&] { MessageDialog(0, 12, kAbortQuestion, Cp(" Sí "), Cp(" No "), false); });
  // Box from column 20 to 59, rows 12 to 18, white on magenta.
  EXPECT_EQ(m.Char(20, 12), 0xDA);
  EXPECT_EQ(m.Char(59, 12), 0xBF);
  EXPECT_EQ(m.Char(20, 18), 0xC0);
  EXPECT_EQ(m.Char(59, 18), 0xD9);
  EXPECT_EQ(m.Attr(20, 12), 0x5F);
  EXPECT_EQ(m.Char(19, 12), ' ');
  EXPECT_EQ(m.Char(60, 12), ' ');
  EXPECT_EQ(Cells(22, 13, 36), Cp("   ¿ Desea abortar el ejercicio ?   ").Str());
  // The second line is centred in the box by itself: (40 - 37) div 2 = 1, so it starts at column
  // 21, one before the first line.
  EXPECT_EQ(Cells(21, 14, 37), Cp("Use ← → y  ◄─┘ <Enter> para responder").Str());
  // The rule is as long as the first line and does not touch the frame.
  EXPECT_EQ(Cells(22, 15, 36), std::string(36, '\xC4'));
  EXPECT_EQ(m.Char(21, 15), ' ');
  EXPECT_EQ(Cells(30, 16, 4), Cp(" Sí ").Str());
  EXPECT_EQ(Cells(44, 16, 4), Cp(" No ").Str());
  EXPECT_EQ(m.Attr(30, 16), 0xF1);  // the first choice selected, blinking
  EXPECT_EQ(m.Attr(44, 16), 0x5F);
  // The shadow: row 19 from column 21 to 60 and column 60 from row 13.
  EXPECT_EQ(m.Attr(20, 19), 0x1F);
  EXPECT_EQ(m.Attr(21, 19), 0x08);
  EXPECT_EQ(m.Attr(60, 19), 0x08);
  EXPECT_EQ(m.Attr(61, 19), 0x1F);
  EXPECT_EQ(m.Attr(60, 12), 0x1F);
  EXPECT_EQ(m.Attr(60, 13), 0x08);
  // A slot holds column, row and label. The free space is shared out in three gaps: (40 - 4 - 4)
  // div 3 = 10, so the choices start at 20 + 10 = 30 and 30 + 4 + 10 = 44.
  EXPECT_EQ(Program().optionSlots[1].Str(), "3016" + Cp(" Sí ").Str());
  EXPECT_EQ(Program().optionSlots[2].Str(), "4416" + Cp(" No ").Str());
  EXPECT_EQ(pc::CursorStart(), 9);
}

// Enter confirms the selected choice and gives true for the first, false for the second. Esc gives
// false whatever is selected. A second Right wraps round to the first choice, and the letters n
// and s only move the selection.
TEST_F(DialogTest, AnswersAndTheScreenPutBack) {
  struct Case {
    const char* keys;  // "R" stands for the Right arrow
    bool expected;
  } const cases[] = {
      {"\r", true},   {"\x1b", false},  {"R\r", false}, {"RR\r", true},
      {"n\r", false}, {"R\x1b", false}, {"Rs\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    for (const char* k = c.keys; *k; ++k) {
      if (*k == 'R') {
        m.Extended(pc::scan::Right);
      } else {
        m.Keys(std::string_view(k, 1));
      }
    }
    // 4000 bytes are 80 by 25 cells of character and colour. As 13 is odd, the pattern runs
    // through all 256 byte values before it repeats, so a cell put back in a neighbour's place
    // shows up.
    for (std::size_t i = 0; i < 4000; ++i) pc::DisplayMemory(0xB800)[i] = static_cast<std::uint8_t>(i * 13);
    ScreenImage before;
    SaveScreen(before);
    // A shape other than the one expected afterwards, so that 7 to 8 can only come from the
    // dialog.
    pc::SetCursorType(1, 8);
    EXPECT_EQ(MessageDialog(0, 12, kAbortQuestion, Cp(" Sí "), Cp(" No "), false), c.expected);
    ScreenImage after;
    SaveScreen(after);
    // The cells come back exactly, but the cursor shape and the text colours do not, as the next
    // checks show.
    EXPECT_EQ(before, after);
    EXPECT_EQ(pc::CursorStart(), 7);
    EXPECT_EQ(pc::CursorEnd(), 8);
    EXPECT_EQ(pc::TextAttr(), 0xF1);  // the chooser's selection colours stay in force
  }
}

TEST_F(DialogTest, OneChoiceIsCentredAndStaysSelected) {
  const Text text = "Problema Archivo NO existe|GF_EXA.DAT";  // L1 = 26
  // With a single choice these keys have nowhere to go, so "Ok" must still be selected when the
  // dialog waits.
  m.Extended(pc::scan::Right);
  m.Extended(pc::scan::PgDn);
  RunUntilKeyWait([&] { MessageDialog(0, 12, text, "Ok", "", false); });
  // Box from column 25 to 54; g = (30 - 2) div 2 = 14.
  EXPECT_EQ(m.Char(25, 12), 0xDA);
  EXPECT_EQ(m.Char(54, 12), 0xBF);
  EXPECT_EQ(Cells(27, 13, 26), "Problema Archivo NO existe");
  EXPECT_EQ(Cells(35, 14, 10), "GF_EXA.DAT");  // (30 - 10) div 2 = 10
  EXPECT_EQ(Cells(39, 16, 2), "Ok");
  EXPECT_EQ(m.Attr(39, 16), 0xF1);
  EXPECT_EQ(Program().optionSlots[1].Str(), "3916Ok");
  // The empty second choice still gets a slot, with a place and no label: 39 + 2 + 14 = 55.
  EXPECT_EQ(Program().optionSlots[2].Str(), "5516");

  m.Enter();
  // Even with one choice the answer matters: Enter gives true and Esc false.
  EXPECT_TRUE(MessageDialog(0, 12, text, "Ok", "", false));
  m.Esc();
  EXPECT_FALSE(MessageDialog(0, 12, text, "Ok", "", false));
}

TEST_F(DialogTest, LinesOfTheText) {
  pc::SetTextAttr(0x07);
  pc::ClearScreen();
  // The last argument makes the dialog return true at once without asking.
  EXPECT_TRUE(MessageDialog(0, 12, "Evaluando", "", "", true));  // no "|": row 14 blank
  EXPECT_EQ(Cells(36, 13, 9), "Evaluando");
  EXPECT_EQ(Cells(35, 14, 11), std::string(11, ' '));
  EXPECT_EQ(m.Attr(35, 14), 0x5F);

  // Only the first "|" parts the lines. The box is 12 + 4 = 16 wide from column 32, so "a|b"
  // starts at 32 + (16 - 3) div 2 = 38.
  EXPECT_TRUE(MessageDialog(0, 3, "uno dos tres|a|b", "", "", true));  // later "|" kept
  EXPECT_EQ(Cells(38, 5, 3), "a|b");

  // The two mark bytes count towards the length, 3 + 1 + 5 + 1 + 3 = 13, though they take no cell.
  // The box therefore runs from 38 - 13 div 2 = 32 to column 48.
  const Text marked = Text("un ") + "\xFD" + "aviso" + "\xFD" + " ya";  // L1 = 13
  EXPECT_TRUE(MessageDialog(0, 18, marked, "", "", true));
  // Box from column 32; the line from column 34 shows "un aviso ya".
  EXPECT_EQ(Cells(34, 19, 11), "un aviso ya");
  EXPECT_EQ(m.Attr(34, 19), 0x5F);
  // "aviso" fills columns 37 to 41 in the mark colours, and the second mark brings back the box's
  // own.
  EXPECT_EQ(m.Attr(37, 19), 0x74);
  EXPECT_EQ(m.Attr(41, 19), 0x74);
  EXPECT_EQ(m.Attr(42, 19), 0x5F);
  EXPECT_EQ(m.Char(48, 18), 0xBF);  // two columns wider than the visible text
}

TEST_F(DialogTest, NoWaitLeavesTheBoxAndReadsNoKey) {
  pc::SetTextAttr(0x1F);
  pc::ClearScreen();
  EXPECT_TRUE(MessageDialog(0, 12, "Restaurando ejercicio...|espere", "", "", true));
  EXPECT_EQ(m.KeyWaits(), 0);
  // Without a wait the chooser never runs, so the box's colours stay in force, not the
  // selection's.
  EXPECT_EQ(pc::TextAttr(), 0x5F);
  EXPECT_EQ(m.Char(26, 12), 0xDA);  // 38 - 24 div 2
  EXPECT_EQ(m.Char(53, 18), 0xD9);
  EXPECT_EQ(Cells(28, 13, 24), "Restaurando ejercicio...");
  EXPECT_EQ(Cells(37, 14, 6), "espere");
  EXPECT_EQ(Cells(28, 15, 24), std::string(24, '\xC4'));
  EXPECT_EQ(m.Attr(26, 19), 0x1F);
  EXPECT_EQ(m.Attr(27, 19), 0x08);
  EXPECT_EQ(m.Attr(54, 13), 0x08);
  EXPECT_EQ(m.Attr(54, 12), 0x1F);
}

TEST_F(DialogTest, SlotPlacesGetALeadingZero) {
  // A left column other than 0 is used as it is. The choice lands on column 5 + 2 = 7 and row 2 +
  // 4 = 6, both padded to two digits because a slot's place takes exactly four characters.
  EXPECT_TRUE(MessageDialog(5, 2, "abc", "Ok", "", true));  // g = (7 - 2) div 2 = 2
  EXPECT_EQ(Program().optionSlots[1].Str(), "0706Ok");
  EXPECT_TRUE(MessageDialog(3, 12, "abcdef", "ab", "cd", true));  // g = (10 - 4) div 3 = 2
  EXPECT_EQ(Program().optionSlots[1].Str(), "0516ab");
  EXPECT_EQ(Program().optionSlots[2].Str(), "0916cd");
}

TEST_F(DialogTest, BoxThatWouldNotFitIsMovedOntoTheScreen) {
  pc::SetTextAttr(0x07);
  pc::ClearScreen();
  pc::GotoXY(1, 1);
  pc::ConsoleWrite("top");
  // The box is 14 wide and 7 high and would reach column 83 and row 28. The shadow needs one more
  // column and row, so the box may end at column 79 and row 24 at most.
  EXPECT_TRUE(MessageDialog(70, 22, "0123456789", "Ok", "", true));
  // Moved left and up so that the box and its shadow fit: columns 66-79, rows 18-24.
  EXPECT_EQ(m.Char(66, 18), 0xDA);
  EXPECT_EQ(m.Char(79, 24), 0xD9);
  EXPECT_EQ(m.Attr(80, 25), 0x08);
  EXPECT_EQ(Cells(1, 1, 3), "top");

  pc::ClearScreen();
  // A line of 100 characters is cut to 75, which with 4 columns for frame and margins makes the
  // widest box that leaves column 80 to the shadow.
  EXPECT_TRUE(MessageDialog(0, 12, Text(std::string(100, 'x')), "Ok", "", true));
  EXPECT_EQ(m.Char(1, 12), 0xDA);
  EXPECT_EQ(m.Char(79, 12), 0xBF);
  EXPECT_EQ(Cells(3, 13, 75), std::string(75, 'x'));
  // The cut text stops short of the right edge and leaves the frame whole.
  EXPECT_EQ(m.Char(79, 13), 0xB3);
}

}  // namespace
}  // namespace tutor
