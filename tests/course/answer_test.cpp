// Answer entry and the answer step on a page in the exercise area: accepted
// and refused keys, stepping back, double letters, accents, capitals and signs.
#include <gtest/gtest.h>

#include "course_fixture.h"

namespace coursetest {
namespace {

using tutor::ErrorEntry;

const Exercise kBV{"b|v", "bv", " 1  2 "};

class AnswerTest : public CourseTest {};

TEST_F(AnswerTest, KeysAtABlankOfBV) {
  struct Case {
    std::string keys;  // what is typed (extended keys as 0, scan code)
    bool accepted;
    char shown;  // the blank's character afterwards
  };
  const Case cases[] = {
      {"b", true, 'b'},
      {"B", true, 'B'},
      {"v", true, 'v'},
      {"V", true, 'V'},
      {" ", true, ' '},
      {"x", false, 'x'},
      {"\r", false, '_'},
      {std::string("\0M", 2), false, '_'},  // Right
      {std::string("\0P", 2), false, '_'},  // Down
      {std::string("\0G", 2), false, '_'},  // Home
      {std::string("\0R", 2), false, '_'},  // Ins
  };
  for (const Case& c : cases) {
    ShowPage(0, kBV, {"_a"});
    course.position.Reset();
    machine.Keys(c.keys, kAtBlock);
    const bool returned = RunUntilKeysEnd([&] { course.AnswerPass(); });
    EXPECT_EQ(returned, c.accepted) << "key " << int(static_cast<unsigned char>(c.keys.back()));
    EXPECT_EQ(machine.Char(6, 6), static_cast<std::uint8_t>(c.shown)) << c.keys;
    EXPECT_EQ(machine.Attr(6, 6), c.accepted || c.shown != '_' ? 0x74 : 0x1F) << c.keys;
    if (c.accepted) {
      EXPECT_EQ(course.position.AnswerOf(1), static_cast<std::uint8_t>(c.keys[0]));
    }
  }
}

TEST_F(AnswerTest, EscAsksBeforeLeaving) {
  struct Case {
    std::vector<std::string> dialogKeys;
    bool leaves;
  };
  const Case cases[] = {{{"\r"}, true}, {{std::string("\0M", 2), "\r"}, false}, {{"\x1b"}, false}};
  for (const Case& c : cases) {
    ShowPage(0, kBV, {"_"});
    course.progress.Start();
    Esc();
    for (const std::string& k : c.dialogKeys) machine.Keys(k, kAtBlock);
    if (!c.leaves) Type("b");
    ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
    EXPECT_EQ(course.progress.Phase() == tutor::AttemptPhase::kLeft, c.leaves);
    EXPECT_EQ(machine.Char(6, 6), c.leaves ? '_' : 'b');
  }
}

TEST_F(AnswerTest, EscShowsTheLeaveQuestion) {
  ShowPage(0, kBV, {"_"});
  Esc();
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_NE(machine.TextRow(13).find("¿ Desea abandonar el ejercicio ?"), std::string::npos);
  EXPECT_NE(machine.TextRow(16).find(" Sí "), std::string::npos);
}

TEST_F(AnswerTest, SteppingBackCrossesRowsAndWithdrawsTheError) {
  // Blank 1 in column 76 of row 8, blank 2 in column 6 of row 9.
  ShowPage(0, kBV, {"", "", std::string(70, 'a') + "_", "_"});
  Left();     // at the first blank: nothing to go back to
  Type("v");  // wrong
  Left();     // from blank 2 back to blank 1
  Type("b");  // now right
  Type("v");
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(machine.Char(76, 8), 'b');
  EXPECT_EQ(machine.Char(6, 9), 'v');
  EXPECT_EQ(course.position.Blank(), 2);
  EXPECT_EQ(course.errors.Size(), 0u);
}

TEST_F(AnswerTest, SteppingBackShowsTheBlankAgainAndKeepsEarlierErrors) {
  ShowPage(0, Exercise{"b|v", "bvb", ""}, {"_ _ _"});
  Type("v");  // blank 1 wrong
  Type("v");  // blank 2 right
  Left();     // back to blank 2: blank 3 shows "_" again
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Cells(6, 6, 5), "v v _");
  EXPECT_EQ(machine.Attr(10, 6), 0x1F);
  EXPECT_EQ(course.position.Column(), 8);
  EXPECT_EQ(course.position.Blank(), 2);
  ASSERT_EQ(course.errors.Size(), 1u);
  EXPECT_EQ(course.errors[0], (ErrorEntry{false, 6, 6, 1}));
}

TEST_F(AnswerTest, DoubleRMovesTheRowOnlyWhenTheWidthChanges) {
  // The row reaches column 76, whose character a shift to the right loses.
  const std::string row = "pe_o ca_o " + std::string(60, 'x') + "Z";
  ASSERT_EQ(row.size(), 71u);
  ShowPage(4, Exercise{"r|rr", "\xFCr", ""}, {row});
  const auto chooseR = [&] {
    Type("r");
    Enter();
  };
  const auto chooseRR = [&] {
    Type("r");
    Right();
    Enter();
  };
  chooseRR();  // "perro", the row moves right
  Left();
  chooseR();  // back to "pero", the row moves back
  Left();
  chooseRR();
  Left();
  chooseRR();  // "rr" again: nothing moves
  chooseR();   // blank 2
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Cells(6, 6, 10), "perro caro");
  EXPECT_EQ(machine.Attr(8, 6), 0x74);
  EXPECT_EQ(machine.Attr(9, 6), 0x1F);  // the second r is paper
  EXPECT_EQ(machine.Char(76, 6), 'x');  // the lost last cell
  EXPECT_EQ(course.position.AnswerOf(1), 0xFC);
  EXPECT_EQ(course.errors.Size(), 0u);
  EXPECT_EQ(Row(25), "");
}

TEST_F(AnswerTest, ShiftingBackLeavesThePaperInTheLastCell) {
  ShowPage(4, Exercise{"r|rr", "r", ""}, {"_" + std::string(70, 'x')});
  tutor::ShiftLineRight(6, 6);
  tutor::ShiftLineLeft(6, 6);
  EXPECT_EQ(machine.Char(6, 6), '_');
  EXPECT_EQ(machine.Char(75, 6), 'x');
  EXPECT_EQ(machine.Char(76, 6), ' ');
  EXPECT_EQ(machine.Attr(76, 6), 0x1F);
}

TEST_F(AnswerTest, ErreQuestionOnThePromptRow) {
  ShowPage(4, Exercise{"r|rr", "r", ""}, {"pe_o"});
  Type("r");
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Row(25).rfind("¿ Es erre o doble erre ?:", 0), 0u);
  EXPECT_EQ(Cells(30, 25, 2), "r ");
  EXPECT_EQ(Cells(35, 25, 2), "rr");
}

TEST_F(AnswerTest, LShowsTheDoubleLetter) {
  ShowPage(2, Exercise{"ll|y", "ly", ""}, {"ca_e _a"});
  Type("l");
  Type("y");
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Cells(6, 6, 8), "calle ya");
  EXPECT_EQ(machine.Attr(8, 6), 0x74);
  EXPECT_EQ(machine.Attr(9, 6), 0x1F);
  EXPECT_EQ(course.errors.Size(), 0u);
}

TEST_F(AnswerTest, AccentKeysAndTheirConfirmation) {
  // é (accent), a (none), ü (diaeresis).
  ShowPage(8, Exercise{"'|^", "' ^", ""},
           {"caf\xFD"
            "e\xFD \xFD"
            "a\xFDrbol ping\xFDu\xFDino"});
  Type("'");
  Enter();
  Type("^");
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Cells(6, 6, 19), Cp("café arbol pingüino"));
  EXPECT_EQ(course.position.AnswerOf(1), '\'');
  EXPECT_EQ(course.position.AnswerOf(2), ' ');
  EXPECT_EQ(course.position.AnswerOf(3), '^');
  EXPECT_EQ(course.errors.Size(), 0u);

  // A correction pass confirmed with Enter keeps every answer, ü included.
  Enter();  // " Sí "
  Enter();
  Enter();
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] {
    ASSERT_TRUE(course.OfferCorrection());
    course.AnswerPass();
  }));
  EXPECT_EQ(Cells(6, 6, 19), Cp("café arbol pingüino"));
  EXPECT_EQ(course.position.AnswerOf(3), '^');
  EXPECT_EQ(course.errors.Size(), 0u);
}

// A Spanish keyboard types "é" where the exercise asks for "'" then e: in
// exercises 9 and 10 an accented vowel typed at a blank of that vowel is the
// accent key, "ü" at a u the diaeresis key, and a key that is no answer of the
// blank is never shown in it.
TEST_F(AnswerTest, AccentedLettersAsASpanishKeyboardTypesThem) {
  struct Case {
    std::string typed;  // UTF-8, the keys at the blank of "piedra"'s e
    bool accepted;
    std::uint8_t answer;
    std::string shown;  // the word while the blank waits or once answered
  };
  const Case cases[] = {
      {"é", true, '\'', "piédra"},  {"É", true, '\'', "piédra"}, {"'", true, '\'', "piédra"},
      {"á", false, ' ', "piedra"},  {"ü", false, ' ', "piedra"}, {"x", false, ' ', "piedra"},
      {"áé", true, '\'', "piédra"},
  };
  for (const std::uint8_t index : {std::uint8_t{8}, std::uint8_t{9}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << int(index) << " " << c.typed);
      ShowPage(index, Exercise{"'|^", "'", ""},
               {"pi\xFD"
                "e\xFD"
                "dra"});
      TypeUtf8(c.typed);
      EXPECT_EQ(RunUntilKeysEnd([&] { course.AnswerPass(); }), c.accepted);
      EXPECT_EQ(Cp(c.shown), Cells(6, 6, 6));
      EXPECT_EQ(machine.Attr(8, 6), 0x74);
      EXPECT_EQ(course.position.AnswerOf(1), c.answer);
      EXPECT_EQ(course.errors.Size(), 0u);
    }
    // "ü" at a u is the diaeresis.
    ShowPage(index, Exercise{"'|^", "^", ""},
             {"ping\xFD"
              "u\xFD"
              "ino"});
    TypeUtf8("ü");
    ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
    EXPECT_EQ(Cells(6, 6, 8), Cp("pingüino"));
    EXPECT_EQ(course.position.AnswerOf(1), '^');
  }
}

TEST_F(AnswerTest, CapitalKeys) {
  ShowPage(10, Exercise{"+", "++ ", ""},
           {"\xFD"
            "a\xFDna \xFDM\xFD"
            "adrid \xFDm\xFD"
            "esa"});
  Type("+");
  Enter();
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Cells(6, 6, 15), "Ana Madrid mesa");
  EXPECT_EQ(course.position.AnswerOf(1), '+');
  EXPECT_EQ(course.position.AnswerOf(2), '+');
  EXPECT_EQ(course.position.AnswerOf(3), ' ');
  EXPECT_EQ(course.errors.Size(), 0u);
}

TEST_F(AnswerTest, ARefusedKeyGivesWayToTheLetterWhenSteppingBack) {
  // "x" is refused at blank 2 and stays shown there; stepping back from it
  // must not leave it as the letter the blank's answer is formed from.
  struct Case {
    std::uint8_t index;
    Exercise exercise;
    std::string page;
    std::string first, second;  // the answers of blanks 1 and 2
    std::string shown;
  };
  const Case cases[] = {
      {8,
       {"'|^", "' ", ""},
       "caf\xFD"
       "e\xFD \xFD"
       "a\xFDrbol",
       "'",
       "\r",
       Cp("café arbol")},
      {10,
       {"+", "++", ""},
       "\xFD"
       "m\xFD"
       "adrid y \xFD"
       "p\xFD"
       "aris",
       "+",
       "+",
       "Madrid y Paris"},
  };
  for (const Case& c : cases) {
    ShowPage(c.index, c.exercise, {c.page});
    course.position.Reset();
    Type(c.first);
    Type("x");
    Left();
    Enter();  // blank 1 confirmed
    Type(c.second);
    ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); })) << int(c.index);
    EXPECT_EQ(AreaText(6), c.shown) << int(c.index);
    EXPECT_EQ(course.errors.Size(), 0u) << int(c.index);
  }
}

TEST_F(AnswerTest, QuestionMarksOpenAndClose) {
  ShowPage(11, Exercise{"?|!|.|,", "??", ""}, {"\xFD_\xFDQu\x82 tal\xFD_\xFD"});
  Type("?");
  Type("?");
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Cells(6, 6, 9), Cp("¿Qué tal?"));
  EXPECT_EQ(course.position.AnswerOf(1), '?');
  EXPECT_EQ(course.position.AnswerOf(2), '?');
  EXPECT_FALSE(course.openMark);
  EXPECT_EQ(course.errors.Size(), 0u);
}

TEST_F(AnswerTest, FullStopCapitalisesTheNextPlainLetter) {
  ShowPage(11, Exercise{"?|!|.|,", ".", ""}, {"fin\xFD_\xFD", "\xA0rbol casa"});
  Type(".");
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Cells(6, 6, 4), "fin.");
  EXPECT_EQ(Cells(6, 7, 10), "\xA0Rbol casa");
  EXPECT_EQ(machine.Attr(7, 7), 0x1F);
}

// A blank of exercise 12 where no sign belongs: the space bar (or Enter,
// which leaves it as it is) is right and a sign is an error; in a correction
// pass the space bar takes a wrong comma back and Enter keeps it.
TEST_F(AnswerTest, NoSignIsAnAnswerOfThePunctuationExercise) {
  struct Case {
    std::string first, correction;  // the keys of each pass ("" for none)
    std::string shown;              // the row afterwards
    std::size_t errors;
  };
  const Case cases[] = {
      {" ", "", "yo  bajamos", 0},  {"\r", "", "yo  bajamos", 0},  {",", "", "yo, bajamos", 1},
      {",", " ", "yo  bajamos", 0}, {",", "\r", "yo, bajamos", 1}, {" ", ",", "yo, bajamos", 1},
  };
  for (const Case& c : cases) {
    ShowPage(11, Exercise{"?|!|.|,", " ", ""}, {"yo\xFD_\xFD bajamos"});
    course.position.Reset();
    course.errors.Clear();
    Type(c.first);
    if (!c.correction.empty()) {
      Enter();  // "Sí": correct a word
      Type(c.correction);
    }
    Right();  // "No": the page is done
    Enter();
    ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPage(); })) << c.first << c.correction;
    EXPECT_EQ(Cells(6, 6, 11), c.shown) << c.first << c.correction;
    EXPECT_EQ(course.errors.Size(), c.errors) << c.first << c.correction;
  }
}

TEST_F(AnswerTest, EveryKeyClicksAndThePassEndsWithTuneOne) {
  ShowPage(0, kBV, {"_ _"});
  Type("x");  // refused
  Right();    // no function
  Type("b");
  Type("v");
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(NewSounds(), "k k k k 1");
}

TEST_F(AnswerTest, WrongAnswersAreRecordedWithTheirCells) {
  // More blanks than the solution has answers: the extra one counts as wrong.
  ShowPage(0, Exercise{"b|v", "bV", ""}, {"_ _", "  _"});
  Type("B");
  Type("v");  // "V" in the solution: the case of a-z does not matter
  Type("b");
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  ASSERT_EQ(course.errors.Size(), 1u);
  EXPECT_EQ(course.errors[0], (ErrorEntry{false, 8, 7, 3}));
}

}  // namespace
}  // namespace coursetest
