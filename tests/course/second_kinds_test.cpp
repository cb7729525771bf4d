// The second course's kinds of blank in the answer step: an h or none, a
// form chosen on the prompt row and written into the text, and the signs of
// the second punctuation (pairs in turn, the ellipsis, an abbreviation's
// full stop), in the first pass, a correction pass and the review's answers.
#include <gtest/gtest.h>

#include "tests/course/course_fixture.h"
#include "tutor/course/kinds.h"

namespace {

using coursetest::CourseTest;
using coursetest::Cp;
using coursetest::Exercise;
using tutor::BlankKind;

constexpr std::uint8_t kMark = 0x74;  // red on light grey

class SecondKindsTest : public CourseTest {
 protected:
  // Exercise 1 of the kind `kind` on a page of `rows`.
  void Show(BlankKind kind, const Exercise& e, const std::vector<std::string>& rows) {
    course.kinds[0] = kind;
    ShowPage(0, e, rows);
    course.errors.Clear();
  }
  void UseForms(const char* text) {
    int badLine = 0;
    ASSERT_TRUE(course.forms.Parse(text, badLine)) << badLine;
  }
  bool Marked(int column, int row) const { return machine.Attr(column, row) == kMark; }
  // The columns of row 6 in the mark colours.
  std::vector<int> MarkedColumns() const {
    std::vector<int> columns;
    for (int c = tutor::kAreaLeft; c <= tutor::kAreaRight; ++c) {
      if (Marked(c, 6)) columns.push_back(c);
    }
    return columns;
  }
};

// Codes of the groups below: 0x21 + 4 * group + form.
constexpr char kPorque = 0x21, kPorQue = 0x22, kSino = 0x25, kSiNo = 0x26;
const char* const kForms = "porque|por qu\x82|porqu\x82|por que\r\nsino|si no\r\n";

TEST_F(SecondKindsTest, AChosenFormIsWrittenIntoTheTextAndMovesItsRow) {
  UseForms(kForms);
  Show(BlankKind::kForms, Exercise{"formas", {kPorQue, kSino}, ""}, {"Dime _ lloras, _ te callas."});
  Right();  // "por qué"
  Enter();
  // The second blank offers its own group, from its first form.
  ASSERT_FALSE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(course.position.AnswerOf(1), kPorQue);
  EXPECT_EQ(AreaText(6), Cp("Dime por qué lloras, _ te callas."));
  EXPECT_NE(Row(25).find(" sino   si no "), std::string::npos) << Row(25);
  EXPECT_TRUE(Marked(10, 25));  // "sino" marked: the choice starts at the first form

  Show(BlankKind::kForms, Exercise{"formas", {kPorQue, kSino}, ""}, {"Dime _ lloras, _ te callas."});
  Right();
  Enter();
  Enter();  // "sino"
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(AreaText(6), Cp("Dime por qué lloras, sino te callas."));
  // One marked cell a blank: the first of its form.
  EXPECT_EQ(MarkedColumns(), (std::vector<int>{11, 27}));
  EXPECT_EQ(course.errors.Size(), 0u);
}

TEST_F(SecondKindsTest, ACorrectionPassChangesAFormAndTheRowFollows) {
  UseForms(kForms);
  Show(BlankKind::kForms, Exercise{"formas", {kPorQue, kSiNo}, ""}, {"Dime _ lloras, _ te callas."});
  Enter();  // "porque": wrong
  Right();  // "si no"
  Enter();
  Enter();  // correct: " Sí "
  Right();  // the pass starts at the answer given, "porque": on to "por qué"
  Enter();
  Enter();  // "si no" kept
  Right();  // " No "
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPage(); }));
  EXPECT_EQ(AreaText(6), Cp("Dime por qué lloras, si no te callas."));
  EXPECT_EQ(MarkedColumns(), (std::vector<int>{11, 27}));
  EXPECT_EQ(course.position.AnswerOf(1), kPorQue);
  EXPECT_EQ(course.errors.ErrorCount(), 0);
}

TEST_F(SecondKindsTest, TheReviewWritesTheRightFormOverTheWrongOne) {
  UseForms(kForms);
  Show(BlankKind::kForms, Exercise{"formas", {kPorQue, kSino}, ""}, {"Dime _ lloras, _ te callas."});
  Enter();  // "porque"
  Enter();  // "sino"
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(course.ShowSolution(11, 6, 1), 1);
  EXPECT_EQ(AreaText(6), Cp("Dime por qué lloras, sino te callas."));
  EXPECT_EQ(course.ShowSolution(27, 6, 2), 0);
  EXPECT_EQ(MarkedColumns(), (std::vector<int>{11, 27}));
}

TEST_F(SecondKindsTest, AnHOrNoneClosesTheBlankUpAndOpensItAgain) {
  Show(BlankKind::kHNone, Exercise{"h", "h h", ""}, {"mi _ermano _ira _emos"});
  Type("h");
  Enter();    // none: "ira" closes up, its "i" marked in the blank's place
  Type(" ");  // none again, with the space bar
  Enter();    // correct: " Sí "
  Enter();    // Enter is "none" in every pass: "hermano" loses its h
  Type("h");  // "ira" given its h back: wrong
  Type("h");  // "emos" opened again
  Right();    // " No "
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPage(); }));
  EXPECT_EQ(AreaText(6), "mi ermano hira hemos");
  EXPECT_EQ(MarkedColumns(), (std::vector<int>{9, 16, 21}));
  EXPECT_EQ(course.position.AnswerOf(1), ' ');
  EXPECT_EQ(course.errors.ErrorCount(), 2);  // blanks 1 and 2
  // The review puts both right: the h back into "hermano", none in "ira".
  EXPECT_EQ(course.ShowSolution(9, 6, 1), 1);
  EXPECT_EQ(course.ShowSolution(17, 6, 2), -1);
  EXPECT_EQ(AreaText(6), "mi hermano ira hemos");
  EXPECT_EQ(MarkedColumns(), (std::vector<int>{9, 17, 21}));
}

TEST_F(SecondKindsTest, TheSignsOfAPairOpenAndCloseInTurn) {
  // « » and ( ) each follow their own turn, and ¿ ? theirs, so «¿...?» nests.
  Show(BlankKind::kPunctuation2, Exercise{":|;|\xAE|\xAF|(|)|.", "\"??\"((((", ""},
       {"\xFD__\xFD"
        "Vienes\xFD__\xFD \xFD_\xFD"
        "dijo\xFD_\xFD \xFD_\xFD"
        "hoy\xFD_\xFD"});
  Type("\"??\"");
  Type("()");  // ")" is the parentheses' key too
  Type("((");
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(AreaText(6), Cp("«¿Vienes?» (dijo) (hoy)"));
  EXPECT_EQ(course.errors.Size(), 0u);
}

TEST_F(SecondKindsTest, AnAbbreviationsFullStopBringsNoCapitalAndTheEllipsisTakesThreeCells) {
  const std::string solution = {static_cast<char>(tutor::kAbbreviationStop),
                                static_cast<char>(tutor::kEllipsis), '.'};
  Show(BlankKind::kPunctuation2, Exercise{".|,|:", solution, ""},
       {"el Sr\xFD_\xFD de la casa espera\xFD_\xFD y calla\xFD_\xFD luego"});
  Type(".");
  Enter();  // ".": after "Sr" it ends the abbreviation
  Type(".");
  Right();  // "..."
  Enter();
  Type(".");
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(AreaText(6), "el Sr. de la casa espera... y calla. Luego");
  EXPECT_EQ(course.position.AnswerOf(1), tutor::kAbbreviationStop);
  EXPECT_EQ(course.errors.Size(), 0u);
  // Only the first cell of the ellipsis is marked: the pass found three blanks.
  EXPECT_EQ(MarkedColumns(), (std::vector<int>{11, 30, 41}));
}

TEST_F(SecondKindsTest, TheFormGroupsAreReadAndAWrongLineIsRefused) {
  struct Case {
    const char* text;
    bool read;
    int badLine;
  };
  const Case cases[] = {
      {"porque|por qu\x82\r\nsino|si no\r\n", true, 0},
      {"a|b|c|d\n", true, 0},
      {"solo\n", false, 1},            // one form is no choice
      {"a|b\na|b|c|d|e\n", false, 2},  // five
      {"a||b\n", false, 1},
      {"a|_b\n", false, 1},
  };
  for (const Case& c : cases) {
    tutor::FormGroups groups;
    int badLine = -1;
    EXPECT_EQ(groups.Parse(c.text, badLine), c.read) << c.text;
    if (!c.read) {
      EXPECT_EQ(badLine, c.badLine) << c.text;
    }
  }
  tutor::FormGroups groups;
  int badLine = 0;
  ASSERT_TRUE(groups.Parse(kForms, badLine));
  EXPECT_EQ(groups.Form(kSiNo).Str(), "si no");
  EXPECT_EQ(groups.GroupOf(kPorque).size(), 4u);
  EXPECT_TRUE(groups.GroupOf(0x29).empty());  // group 2 is not there
}

}  // namespace

namespace {

class SecondKindsPracticeTest : public SecondKindsTest {
 protected:
  SecondKindsPracticeTest() {
    folder.WritePractices(
        {
            {1, {"h h", "mi _ermano _ira _emos"}},
            {2, {std::string{kPorQue, kSino}, "Dime _ lloras, _ te callas."}},
            {3,
             {"\"\"((",
              "\xFD_\xFD"
              "hola\xFD_\xFD \xFD_\xFD"
              "dijo\xFD_\xFD"}},
        },
        3);
    folder.WriteHelp();
    UseForms(kForms);
  }
  bool Practise(BlankKind kind, int record, const char* letters) {
    course.kinds[0] = kind;
    course.exerciseIndex = 0;
    course.record.letters = letters;
    return RunUntilKeysEnd([&] { static_cast<void>(course.RulePractice(record)); });
  }
};

TEST_F(SecondKindsPracticeTest, ThePracticesAnswerAsTheirExercisesDo) {
  struct Case {
    BlankKind kind;
    int record;
    const char* letters;
    std::vector<std::string> keys;  // "R": the right arrow
    std::string shown;              // row 8, code page 437
  };
  const Case cases[] = {
      {BlankKind::kHNone, 1, "h", {"h", "\r", "h"}, "mi hermano ira hemos"},
      {BlankKind::kForms, 2, "formas", {"R", "\r", "\r"}, Cp("Dime por qué lloras, sino te callas.")},
      {BlankKind::kPunctuation2, 3, ".|,", {"\"", "\"", "(", ")"}, Cp("«hola» (dijo)")},
  };
  for (const Case& c : cases) {
    for (const std::string& key : c.keys) {
      if (key == "R") {
        Right();
      } else {
        Type(key);
      }
    }
    EXPECT_FALSE(Practise(c.kind, c.record, c.letters)) << c.shown;
    EXPECT_EQ(AreaText(8), c.shown);
    EXPECT_NE(Row(13).find("Felicidades"), std::string::npos) << Row(13);
  }
}

}  // namespace
