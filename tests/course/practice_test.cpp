// The rule practice: its text and answer key from GF_PRAC.TXT, answering with
// the exercise's keys, stepping back, double letters, accents, and results.
#include <gtest/gtest.h>

#include "course_fixture.h"

namespace coursetest {
namespace {

class PracticeTest : public CourseTest {
 protected:
  PracticeTest() {
    folder.WritePractices(
        {
            {2, {"bvb", "ha_lar, _ino, _eso"}},
            {3, {"\xFC", "pe_o ya"}},
            {4, {"l", "ca_e ya"}},
            {5,
             {"' ",
              "caf\xFD"
              "e\xFD \xFD"
              "a\xFDrbol"}},
            {6,
             {"  ",
              "caf\xFD"
              "e\xFD \xFD"
              "a\xFDrbol"}},
            // 15 rows of text, one blank each: only rows 8 to 20 are shown.
            {7,
             {std::string(13, 'b'),
              "_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_\xFA_"}},
            {8, {"bb", "_ _"}},
        },
        9);
    folder.WriteHelp();
    Use(0, "b|v");
  }
  void Use(std::uint8_t index, const char* letters) {
    course.exerciseIndex = index;
    course.record.letters = letters;
  }
  // Runs the practice of `record`; true when it returned, with its answer.
  bool Practise(int record, bool* answer = nullptr) {
    return RunUntilKeysEnd([&] {
      const bool a = course.RulePractice(record);
      if (answer) *answer = a;
    });
  }
};

TEST_F(PracticeTest, RightAnswersEndWithCongratulations) {
  Type("bvb");
  EXPECT_FALSE(Practise(2));
  EXPECT_EQ(Row(6), std::string(29, ' ') + "Práctica de la regla");
  EXPECT_EQ(Row(8), "     hablar, vino, beso");
  EXPECT_NE(Row(13).find("  ¡Felicidades! Lo ha hecho muy bien. "), std::string::npos);
  for (const bool esc : {false, true}) {
    Type("bvb");
    Type(esc ? "\x1b" : "\r");
    bool answer = false;
    ASSERT_TRUE(Practise(2, &answer));
    EXPECT_EQ(answer, !esc);  // Esc shows the card again
  }
}

TEST_F(PracticeTest, AWrongAnswerIsCountedAndItsWordBlinks) {
  Type("bbb");
  EXPECT_FALSE(Practise(2));
  EXPECT_NE(Row(13).find("Usted ha cometido 1 error en esta práctica"), std::string::npos);
  Type("bbb");
  Enter();
  EXPECT_FALSE(Practise(2));  // waits at the prompt below
  EXPECT_EQ(Row(25), " Presione cualquier tecla para volver a la regla");
  EXPECT_EQ(machine.Attr(14, 8), 0x74);  // "bino": the blank keeps its colours
  for (int c = 15; c <= 17; ++c) EXPECT_EQ(machine.Attr(c, 8), 0xF1) << c;
  EXPECT_EQ(machine.Attr(18, 8), 0x1F);  // the comma ends the word
  EXPECT_EQ(machine.Attr(9, 8), 0x1F);   // "hablar" was right
  Type("bbb");
  Enter();
  Type("x");
  bool answer = true;
  ASSERT_TRUE(Practise(2, &answer));
  EXPECT_FALSE(answer);  // Enter on the message: the card is shown again
  EXPECT_EQ(Row(25), "");
}

TEST_F(PracticeTest, ResultsPlayTheirTunesInOrder) {
  // Right: tunes 2, 3, one of 1 to 5 drawn at random, and 2 after the dialog.
  Type("bvb\r");
  ASSERT_TRUE(Practise(2));
  const std::string right = NewSounds();
  ASSERT_EQ(right.size(), 7u) << right;
  EXPECT_EQ(right.substr(0, 4), "2 3 ");
  EXPECT_GE(right[4], '1');
  EXPECT_LE(right[4], '5');
  EXPECT_EQ(right.substr(5), " 2");
  // Wrong: tune 4 twice, once more after the dialog, then the word's sweeps.
  Type("bbb\r");
  Type("x");  // the prompt to go back to the rule
  ASSERT_TRUE(Practise(2));
  EXPECT_EQ(NewSounds(), "4 4 4 w");
}

TEST_F(PracticeTest, RefusedKeysStayVisibleAndAreNotRecorded) {
  Type("x");
  EXPECT_FALSE(Practise(2));
  EXPECT_EQ(machine.Char(8, 8), 'x');
  Type("x ");  // the space bar is no letter of b|v either
  Type("bvb\r");
  ASSERT_TRUE(Practise(2));
  EXPECT_EQ(Row(8), "     hablar, vino, beso");
}

TEST_F(PracticeTest, SteppingBackWithdrawsTheError) {
  Left();      // at the first blank: nothing happens
  Type("bb");  // blank 2 wrong
  Left();      // back from blank 3 to blank 2
  Type("vb");
  Enter();
  bool answer = false;
  ASSERT_TRUE(Practise(2, &answer));
  EXPECT_TRUE(answer);  // no error: the congratulations, confirmed
  EXPECT_EQ(Row(8), "     hablar, vino, beso");
}

TEST_F(PracticeTest, DoubleLetters) {
  Use(4, "r|rr");
  Type("r");
  Right();
  Enter();  // "rr"
  Enter();  // congratulations
  ASSERT_TRUE(Practise(3));
  EXPECT_EQ(Row(8), "     perro ya");
  EXPECT_EQ(machine.Attr(8, 8), 0x74);
  EXPECT_EQ(machine.Attr(9, 8), 0x1F);

  Use(2, "ll|y");
  Type("l\r");
  ASSERT_TRUE(Practise(4));
  EXPECT_EQ(Row(8), "     calle ya");
}

TEST_F(PracticeTest, SteppingBackOntoADoubleLetterKeepsOneSecondLetter) {
  Use(4, "r|rr");
  folder.WritePractices({{1, {"\xFCr", "pe_o ca_o"}}}, 1);
  Type("r");
  Right();
  Enter();  // "perro"
  Left();   // back onto it
  Type("r");
  Right();
  Enter();  // "rr" again: no third r
  Type("r");
  Enter();  // blank 2: "r"
  Enter();
  ASSERT_TRUE(Practise(1));
  EXPECT_EQ(Row(8), "     perro caro");
}

TEST_F(PracticeTest, AccentKeys) {
  Use(8, "'|^");
  // "'" on e shows é; Enter answers "no accent".
  Type("'\r\r");
  ASSERT_TRUE(Practise(5));
  EXPECT_EQ(Row(8), "     café arbol");
  // Stepping back onto é and answering "none" shows e again.
  Type("'");
  Left();
  Type("\r\r\r");
  ASSERT_TRUE(Practise(6));
  EXPECT_EQ(Row(8), "     cafe arbol");
  // A refused key shown in a blank leaves it when stepping back from there.
  Type("'x");
  Left();
  Type("'\r\r");
  ASSERT_TRUE(Practise(5));
  EXPECT_EQ(Row(8), "     café arbol");
}

TEST_F(PracticeTest, AccentedLettersAsASpanishKeyboardTypesThem) {
  for (const std::uint8_t index : {std::uint8_t{8}, std::uint8_t{9}}) {
    SCOPED_TRACE(int(index));
    Use(index, "'|^");
    // "á" is no answer at an e: refused and not shown; "é" is the accent key.
    TypeUtf8("á");
    EXPECT_FALSE(Practise(5));
    EXPECT_EQ(Row(8), "     cafe arbol");
    TypeUtf8("é\r\r");
    bool answer = false;
    ASSERT_TRUE(Practise(5, &answer));
    EXPECT_EQ(Row(8), "     café arbol");
    EXPECT_TRUE(answer);  // no errors: the key "' " was met
  }
}

TEST_F(PracticeTest, TextBeyondRowTwentyIsNotShownAndDoesNotStall) {
  Type(std::string(13, 'b'));
  Enter();
  ASSERT_TRUE(Practise(7));
  for (int row = 8; row <= 20; ++row) EXPECT_EQ(Cells(6, row, 1), "b") << row;
  EXPECT_EQ(Row(21), "");
}

TEST_F(PracticeTest, TheErrorCountAgreesWithItsNumber) {
  const struct {
    const char* keys;
    const char* message;
  } cases[] = {{"bbb", "Usted ha cometido 1 error en esta práctica"},
               {"vbv", "Usted ha cometido 3 errores en esta práctica"}};
  for (const auto& c : cases) {
    Type(c.keys);
    EXPECT_FALSE(Practise(2));
    EXPECT_NE(Row(13).find(c.message), std::string::npos) << c.keys << ": " << Row(13);
    EXPECT_NE(Row(14).find("Presione <Enter> para indicárselos"), std::string::npos) << Row(14);
  }
}

TEST_F(PracticeTest, AShortAnswerKeyCountsTheMissingAnswersAsWrong) {
  folder.WritePractices({{1, {"b", "_ _"}}}, 1);
  Type("bb");
  EXPECT_FALSE(Practise(1));
  EXPECT_NE(Row(13).find("Usted ha cometido 1 error "), std::string::npos);
}

TEST_F(PracticeTest, EmptyPracticesSucceedAtOnce) {
  for (const int record : {1, 40}) {  // a rule without practice; a record past the file
    Enter();
    bool answer = false;
    ASSERT_TRUE(Practise(record, &answer)) << record;
    EXPECT_TRUE(answer);
  }
}

TEST_F(PracticeTest, EscAsksBeforeAborting) {
  Esc();
  Right();
  Enter();  // " No ": the same blank
  Type("bvb\r");
  bool answer = false;
  ASSERT_TRUE(Practise(2, &answer));
  EXPECT_TRUE(answer);

  Type("b");
  Esc();
  Enter();  // " Sí ": no further dialog
  answer = true;
  ASSERT_TRUE(Practise(2, &answer));
  EXPECT_FALSE(answer);  // back to the card
  EXPECT_EQ(Row(8), "     hablar, _ino, _eso");
}

}  // namespace
}  // namespace coursetest
