// Rule cards: rule codes and the ladder to their records, the card's layout,
// its keys, and the cards for codes and records that do not exist.
#include "tutor/rules/rulecard.h"

#include <gtest/gtest.h>

#include "course_fixture.h"

namespace coursetest {
namespace {

// In these cases plain numbers up to 17 are their own record. Lettered rules take further records
// and push later rules down: 19 is record 22, 19e is four further at 26, and 20 follows at 27.
// Record 0 means the code names no rule.
TEST(RuleCodeTest, CodesToRecordsThroughTheLadder) {
  struct Case {
    // \xFE stands for the digits 10, which keeps "105b" within three characters. The literals
    // below are split after it because a following 3, 5 or 9 would be read as part of the hex
    // escape.
    std::string code;  // three characters, as the catalogue holds them
    const char* shown;
    int record;
  };
  const Case cases[] = {
      {"12 ", "12", 12},
      {"17 ", "17", 17},
      {"18c", "18c", 20},
      {"19 ", "19", 22},
      {"19e", "19e", 26},
      {"20 ", "20", 27},
      {"\xFE"
       "3 ",
       "103", 127},
      {"\xFE"
       "5b",
       "105b", 130},
      {"\xFE"
       "9 ",
       "109", 135},
      {" 7 ", "7", 7},
      // codes that name no rule
      {"   ", "", 0},
      {"ab ", "ab", 0},
      {"c  ", "c", 0},
  };
  for (const Case& c : cases) {
    const tutor::RuleCode code = tutor::ReadRuleCode(tutor::Text(c.code), 1);
    EXPECT_EQ(code.shown.Str(), c.shown) << c.code;
    EXPECT_EQ(code.RecordNumber(), c.record) << c.code;
  }
}

TEST(RuleCodeTest, EachBlankHasThreeCharacters) {
  // Blank 2 takes characters 4 to 6, "18c". Blank 4 would start at the tenth of nine characters,
  // which gives record 0 instead of a failure.
  const tutor::Text codes(" 1 18c 2 ");
  EXPECT_EQ(tutor::ReadRuleCode(codes, 2).shown.Str(), "18c");
  EXPECT_EQ(tutor::ReadRuleCode(codes, 3).RecordNumber(), 2);
  EXPECT_EQ(tutor::ReadRuleCode(codes, 4).RecordNumber(), 0);  // past the codes
}

class RuleCardTest : public CourseTest {
 protected:
  RuleCardTest() {
    // In a rule's second string \xFE divides the examples from the words to watch; rule 7 has no
    // such words. \xFA breaks lines, so record 20 has a statement of 14 lines.
    folder.WriteRules({{12, {"Se escriben con b los verbos en -bir.", "escribir, recibir\xFEhervir, servir"}},
                       {7, {"Regla sin palabras.", "uno, dos"}},
                       {20,
                        {std::string("1\xFA"
                                     "2\xFA"
                                     "3\xFA"
                                     "4\xFA"
                                     "5\xFA"
                                     "6\xFA"
                                     "7\xFA"
                                     "8\xFA"
                                     "9\xFA"
                                     "10\xFA"
                                     "11\xFA"
                                     "12\xFA"
                                     "13\xFA"
                                     "14"),
                         "nunca visto"}}},
                      30);
    folder.WritePractices({{12, {"b", "su_ir"}}}, 30);
    folder.WriteHelp();
    course.exerciseIndex = 0;
    course.record.letters = "b|v";
    // Blanks 1 to 4 get the codes 7, 12, 109 and 18c; the tests pick a card by its blank number.
    course.record.ruleCodes =
        " 7 12 \xFE"
        "9 18c";
  }
  // True when the card returned by itself, false when the queued keys ran out while it or its
  // practice still waited. The screen then stays as it was for the row checks.
  bool Card(int blank, bool practice) {
    return RunUntilKeysEnd([&] { course.RuleCard(blank, practice); });
  }
};

TEST_F(RuleCardTest, LayoutWithExamplesAndWordsToWatch) {
  EXPECT_FALSE(Card(2, true));
  EXPECT_EQ(Row(6), std::string(34, ' ') + "Regla # 12");
  EXPECT_EQ(Row(8), "     Se escriben con b los verbos en -bir.");
  EXPECT_EQ(Row(10), "     Ejemplos:");
  EXPECT_EQ(Row(11), "        escribir, recibir");
  EXPECT_EQ(Row(13), "     Cuidado con las palabras:");
  EXPECT_EQ(Row(14), "        hervir, servir");
  EXPECT_EQ(Row(25), "Presione cualquier tecla para realizar una práctica de esta regla");
  EXPECT_EQ(machine.Attr(6, 8), 0x1F);
}

TEST_F(RuleCardTest, CardWithoutWordsToWatch) {
  EXPECT_FALSE(Card(1, false));
  EXPECT_EQ(Row(10), "     Ejemplos:");
  EXPECT_EQ(Row(11), "        uno, dos");
  // Covers rows 13 and 14, where rule 12 has its second heading and words.
  for (int row = 12; row <= 21; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(Row(25), "Presione cualquier tecla para continuar");
}

TEST_F(RuleCardTest, LongStatementPushesTheExamplesOut) {
  // Thirteen lines fill rows 8 to 20. The fourteenth would fall on row 21 and is cut; the heading
  // stands at row 22 and its examples are left out.
  EXPECT_FALSE(Card(4, false));  // 18c: record 20
  EXPECT_EQ(Row(8), "     1");
  EXPECT_EQ(Row(20), "     13");
  EXPECT_EQ(Row(22), "     Ejemplos:");
  EXPECT_EQ(Row(23), "");
  EXPECT_EQ(Row(21).find("14"), std::string::npos);
}

TEST_F(RuleCardTest, CodesAndRecordsThatDoNotExist) {
  struct Case {
    std::string codes;
    const char* title;
  };
  // A code without a record number is titled "?", while 47 keeps its number although its record is
  // not found.
  const Case cases[] = {{"   ", "Regla # ?"}, {"xy ", "Regla # ?"}, {"47 ", "Regla # 47"}};
  for (const Case& c : cases) {
    course.record.ruleCodes = std::string_view(c.codes);
    EXPECT_FALSE(Card(1, true)) << c.codes;
    EXPECT_NE(Row(6).find(c.title), std::string::npos) << Row(6);
    EXPECT_EQ(Row(8), "     Esta regla no se encuentra en el archivo de reglas.");
    // No practice is offered for a rule that is not there.
    EXPECT_EQ(Row(25), "Presione cualquier tecla para continuar");
    // Enter ends this card. Were a practice on offer, Enter would start it and Card would return
    // false.
    Enter();
    EXPECT_TRUE(Card(1, true)) << c.codes;
  }
}

TEST_F(RuleCardTest, KeysOfTheCard) {
  struct Case {
    std::vector<std::string> keys;
    bool practice;
    bool ends;         // the card returns with these keys
    const char* row6;  // what row 6 shows afterwards (or when the keys ran out)
  };
  // An extended key is a zero byte and a scan code. Without the length 2 the string would end at
  // the zero.
  const std::string f1("\0;", 2);
  const Case cases[] = {
      {{"\x1b"}, true, true, "Regla # 12"},
      {{"\r"}, true, false, "Práctica de la regla"},
      {{f1, "\x1b"}, true, false, "Práctica de la regla"},  // help, then the practice
      {{"x"}, false, true, "Regla # 12"},
      {{f1, "\x1b"}, false, true, "Regla # 12"},
  };
  for (const Case& c : cases) {
    for (const std::string& k : c.keys) machine.Keys(k, kAtBlock);
    // In the cases that do not end, the keys ran out inside the practice, so row 6 carries the
    // practice's title.
    EXPECT_EQ(Card(2, c.practice), c.ends) << c.keys.front().size() << c.practice;
    EXPECT_NE(Row(6).find(c.row6), std::string::npos) << Row(6);
  }
}

TEST_F(RuleCardTest, AFinishedPracticeEndsTheCardOrShowsItAgain) {
  // Enter on the card, "b" in the practice, then Enter on the success
  // message ends the card; Esc there shows the card again.
  for (const bool again : {false, true}) {
    Enter();
    Type("b");
    Type(again ? "\x1b" : "\r");
    // After Esc the card waits for a key that is not queued, so Card returns false.
    EXPECT_EQ(Card(2, true), !again);
    if (again) {
      EXPECT_NE(Row(6).find("Regla # 12"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace coursetest
