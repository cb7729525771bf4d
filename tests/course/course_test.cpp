// The course as a whole on a small course folder: the catalogue and texts,
// the header, the pages of a section, leaving, restoring, and whole runs.
#include <gtest/gtest.h>

#include "course_fixture.h"

namespace coursetest {
namespace {

using tutor::AttemptOutcome;

// One blank an exercise, each answered right by `answer`.
struct SmallExercise {
  Exercise exercise;
  std::string text;
  std::string answer;
};

std::vector<SmallExercise> SmallCourse() {
  std::vector<SmallExercise> course;
  for (int r = 0; r < 8; ++r)
    course.push_back({{"b|v", "b", " 1 "},
                      "Ha_\xA1"
                      "a una vez",
                      "b"});
  course.push_back({{"'|^", "'", "71 "},
                    "caf\xFD"
                    "e\xFD",
                    "'"});
  course.push_back({{"'|^", "'", "72 "},
                    "caf\xFD"
                    "e\xFD",
                    "'"});
  course.push_back({{"+", "+", "98 "},
                    "\xFD"
                    "a\xFDna",
                    "+"});
  course.push_back({{"?|!|.|,", ".",
                     "\xFE"
                     "8 "},
                    "fin\xFD_\xFD",
                    "."});
  return course;
}

class CourseRunTest : public CourseTest {
 protected:
  CourseRunTest() {
    if (!graphics) return;
    const auto small = SmallCourse();
    std::vector<Exercise> exercises;
    std::vector<std::vector<std::string>> texts;
    for (const auto& e : small) {
      exercises.push_back(e.exercise);
      texts.push_back({e.text});
    }
    folder.WriteCatalogue(exercises);
    folder.WriteTexts(texts);
    folder.WriteBackground();
    folder.WriteRules({{1, {"Regla uno.", "haber"}}}, 140);
    folder.WritePractices({{1, {"b", "_e"}}}, 140);
    folder.WriteHelp();
  }

  // The title screens end on two Enter keys pressed while they animate.
  void Title() {
    machine.Enter(50);
    machine.Enter(50);
  }
  void Welcome() {
    Title();
    Enter();  // the instructions
  }
  void NoCorrection() {
    Right();
    Enter();
  }
  // Title, the one answer, no correction, the key after the grade of 100 and
  // the one that ends the stage-end picture.
  void Perfect(const std::string& answer) {
    Title();
    Type(answer);
    NoCorrection();
    Type("x");
    Type("y");
  }
  void PerfectFrom(std::size_t first, std::size_t last) {
    const auto small = SmallCourse();
    for (std::size_t r = first; r <= last; ++r) Perfect(small[r].answer);
  }
  bool Run() {
    return RunUntilKeysEnd([&] { course.Run(); });
  }
  // Opens the catalogue and reads record r, as the course does before an attempt.
  void Begin(std::uint8_t r) {
    ASSERT_EQ(course.catalogue.Open("GF_EXA.DAT", tutor::kExerciseRecordSize), pc::kOk);
    course.exerciseIndex = r;
    course.ReadExerciseRecord(r);
  }
  std::string Header() const { return Row(3); }
};

#define NEEDS_GRAPHICS() \
  if (!graphics) GTEST_SKIP() << "no bundled course folder"

TEST_F(CourseRunTest, RecordsAndSections) {
  std::vector<Exercise> exercises;
  std::vector<std::vector<std::string>> texts;
  for (int r = 0; r < 12; ++r) {
    exercises.push_back({std::string(1, static_cast<char>('a' + r)), "b", " 1 "});
    texts.push_back({"", "s" + std::to_string(r + 1), "more"});
  }
  folder.WriteCatalogue(exercises);
  folder.WriteTexts(texts);
  ASSERT_EQ(course.catalogue.Open("GF_EXA.DAT", tutor::kExerciseRecordSize), pc::kOk);
  course.ReadExerciseRecord(3);  // from byte 1659
  EXPECT_EQ(course.record.letters.Str(), "d");
  for (const std::uint8_t r : {0, 11}) {
    ASSERT_EQ(course.exerciseText.Open("GF_EJER.TXT"), pc::kOk);
    course.FindExerciseSection(r);
    EXPECT_EQ(course.ReadSectionLine().Str(), "");
    EXPECT_EQ(course.ReadSectionLine().Str(), "s" + std::to_string(r + 1));
    course.exerciseText.Close();
  }
  // Past the last section, and at the end of a section left open, the
  // section ends.
  folder.WriteTexts({{"uno"}, {"dos"}}, false);
  ASSERT_EQ(course.exerciseText.Open("GF_EJER.TXT"), pc::kOk);
  course.FindExerciseSection(5);
  EXPECT_EQ(course.ReadSectionLine().Str(), "\xFE");
  course.exerciseText.Close();
  ASSERT_EQ(course.exerciseText.Open("GF_EJER.TXT"), pc::kOk);
  course.FindExerciseSection(1);
  EXPECT_EQ(course.ReadSectionLine().Str(), "dos");
  EXPECT_EQ(course.ReadSectionLine().Str(), "\xFE");
}

TEST_F(CourseRunTest, HeaderAndFirstPage) {
  NEEDS_GRAPHICS();
  Welcome();
  Title();
  EXPECT_FALSE(Run());  // at the first blank
  const std::string header = " Ejercicio # 1 correspondiente al uso de: " + std::string(" B V ") + " ";
  // Centred with its two marks counted: from column 40 - 50 div 2.
  EXPECT_EQ(Cells(15, 3, 48), header);
  EXPECT_EQ(machine.Attr(15, 3), 0x5F);
  for (int c = 57; c <= 61; ++c) EXPECT_EQ(machine.Attr(c, 3), 0x74) << c;
  EXPECT_EQ(machine.Attr(62, 3), 0x5F);
  EXPECT_EQ(Cells(2, 24, 10), " F2 Graba ");
  EXPECT_EQ(machine.Attr(2, 24), 0x70);
  EXPECT_EQ(AreaText(6), Cp("Ha_ía una vez"));
  EXPECT_EQ(machine.Attr(78, 10), 0x08);  // the drop shadow
  EXPECT_EQ(machine.machine().cursorColumn, 8);
  EXPECT_EQ(machine.machine().cursorRow, 6);
  EXPECT_EQ(machine.machine().cursorStart, 1);
}

TEST_F(CourseRunTest, ASectionOfTwentyRowsTakesTwoPages) {
  NEEDS_GRAPHICS();
  folder.WriteTexts({std::vector<std::string>(20, "_")});
  folder.WriteCatalogue({{"b|v", std::string(20, 'b'), std::string(60, ' ')}});
  Begin(0);
  Title();
  Type(std::string(15, 'b'));
  NoCorrection();
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.Attempt(); }));  // at the first blank of page 2
  EXPECT_EQ(course.pages.Count(), 2);
  for (int row = 6; row <= 10; ++row) EXPECT_EQ(AreaText(row), "_") << row;
  EXPECT_EQ(AreaText(11), "");
  ASSERT_GE(course.pages.Stored(), 1u);
  // Page 1 was kept with its 15 answers.
  EXPECT_EQ(course.pages.Page(1)[(20 - 1) * 160 + 5 * 2], 'b');
  EXPECT_EQ(course.pages.Page(1)[(21 - 1) * 160 + 5 * 2], ' ');
}

// A page answered without errors still closes with its mark, so a correction
// pass on page 2 finds page 2's blanks and checks them against their own
// answers, not against page 1's.
TEST_F(CourseRunTest, ACorrectionOnPageTwoAfterAFaultlessPageOneChecksPageTwo) {
  NEEDS_GRAPHICS();
  folder.WriteTexts({std::vector<std::string>(20, "_")});
  folder.WriteCatalogue({{"b|v", std::string(15, 'v') + std::string(5, 'b'), std::string(60, ' ')}});
  Begin(0);
  Title();
  Type(std::string(15, 'v'));  // page 1, all right
  NoCorrection();
  Type("vbbbb");  // page 2: blank 16 wrong
  Enter();        // correct: " Sí "
  Type("b");      // blank 16 put right
  // Blanks 17 to 20 kept.
  for (int i = 0; i < 4; ++i) Enter();
  NoCorrection();
  Type("x");  // after the grade of 100
  Type("y");  // the stage-end picture
  AttemptOutcome outcome{};
  ASSERT_TRUE(RunUntilKeysEnd([&] { outcome = course.Attempt(); }));
  EXPECT_EQ(outcome, AttemptOutcome::kFinished);
  EXPECT_EQ(course.errors.ErrorCount(), 0);
  EXPECT_EQ(course.grade, 100);
}

TEST_F(CourseRunTest, ASectionEndingOnRowTwentyOpensAnEmptyPage) {
  NEEDS_GRAPHICS();
  folder.WriteTexts({std::vector<std::string>(15, "_")});
  folder.WriteCatalogue({{"b|v", std::string(15, 'b'), std::string(45, ' ')}});
  Begin(0);
  Title();
  Type(std::string(15, 'b'));
  NoCorrection();
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.Attempt(); }));  // the offer on the empty page
  EXPECT_EQ(course.pages.Count(), 2);
  EXPECT_EQ(AreaText(6), "");
  EXPECT_NE(Row(13).find("¿ Desea corregir alguna palabra ?"), std::string::npos);
}

TEST_F(CourseRunTest, LongSectionsKeepAllTheirPages) {
  NEEDS_GRAPHICS();
  folder.WriteTexts({std::vector<std::string>(47, "_")});
  folder.WriteCatalogue({{"b|v", std::string(47, 'b'), std::string(141, ' ')}});
  Begin(0);
  Title();
  for (int page = 0; page < 4; ++page) {
    Type(std::string(page < 3 ? 15 : 2, 'b'));
    NoCorrection();
  }
  Type("x");  // after the grade of 100
  Type("y");  // the stage-end picture
  AttemptOutcome outcome{};
  ASSERT_TRUE(RunUntilKeysEnd([&] { outcome = course.Attempt(); }));
  EXPECT_EQ(outcome, AttemptOutcome::kFinished);
  EXPECT_EQ(course.pages.Count(), 4);
  EXPECT_EQ(course.pages.Stored(), 4u);
  EXPECT_EQ(course.grade, 100);
}

TEST_F(CourseRunTest, AnOpenSectionEndsAtTheEndOfTheFile) {
  NEEDS_GRAPHICS();
  folder.WriteTexts({{"Ha_\xA1"
                      "a"}},
                    false);
  Begin(0);
  Perfect("b");
  AttemptOutcome outcome{};
  ASSERT_TRUE(RunUntilKeysEnd([&] { outcome = course.Attempt(); }));
  EXPECT_EQ(outcome, AttemptOutcome::kFinished);
}

TEST_F(CourseRunTest, TheTitleKeyDoesNotAnswerTheFirstColourBlank) {
  NEEDS_GRAPHICS();
  Begin(8);
  Perfect("'");
  AttemptOutcome outcome{};
  ASSERT_TRUE(RunUntilKeysEnd([&] { outcome = course.Attempt(); }));
  EXPECT_EQ(outcome, AttemptOutcome::kFinished);
  EXPECT_EQ(course.position.AnswerOf(1), '\'');
  EXPECT_EQ(machine.PendingEvents(), 0u);
}

// "Presione <Enter> 2 veces" on the welcome: two presses, whenever they come,
// lead to the instructions and never past them. The circles stop revolving by
// themselves after about 1.5 s.
TEST_F(CourseRunTest, TwoPressesEndTheWelcomeAndShowTheInstructions) {
  NEEDS_GRAPHICS();
  struct Case {
    unsigned firstMs, gapMs;
  };
  const Case cases[] = {{100, 0},    {100, 50},    {1400, 200},  {3000, 0},
                        {3000, 100}, {3000, 4000}, {20000, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstMs << " + " << c.gapMs);
    tutor::ResetProgram();
    const std::uint64_t start = machine.NowMs();
    machine.Enter(c.firstMs);
    machine.Enter(c.gapMs);
    Type("x");  // the key the instructions wait for
    ASSERT_TRUE(RunUntilKeysEnd([&] { course.Welcome(); }));
    EXPECT_EQ(machine.PendingEvents(), 0u);
    // The instructions wait from the second press on; the virtual clock then
    // moves on to the key given for a wait.
    EXPECT_NEAR(static_cast<double>(machine.NowMs()) - static_cast<double>(start) - coursetest::kAtBlock,
                c.firstMs + c.gapMs, 50);
    tutor::FlushKeyboard();
  }
}

// The same on an exercise's title screen: the page appears at the second
// press, and the next key, whenever it comes, answers the first blank.
TEST_F(CourseRunTest, TheSecondTitleKeyEndsTheTitleAndIsNoAnswer) {
  NEEDS_GRAPHICS();
  struct Case {
    unsigned firstMs, gapMs;
  };
  const Case cases[] = {{100, 0}, {100, 50}, {5000, 1}, {5000, 200}, {5000, 600}, {5000, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstMs << " + " << c.gapMs);
    Begin(8);
    machine.Enter(c.firstMs);
    machine.Enter(c.gapMs);
    Type("'");
    NoCorrection();
    Type("x");
    Type("y");
    RunUntilKeysEnd([&] { course.Attempt(); });
    EXPECT_EQ(course.position.AnswerOf(1), '\'');
  }
}

TEST_F(CourseRunTest, F2ThenEscGradesWhatWasShown) {
  NEEDS_GRAPHICS();
  // Two pages; the learner leaves the save confirmation with Esc on page 1.
  folder.WriteTexts({std::vector<std::string>(16, "_")});
  folder.WriteCatalogue({{"b|v", std::string(16, 'b'), std::string(48, ' ')}});
  Begin(0);
  Title();
  Press(pc::scan::F2);
  Esc();
  Type(std::string(14, 'b') + "v");  // one wrong answer on page 1
  NoCorrection();
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.Attempt(); }));  // the result message
  EXPECT_EQ(folder.Read("Paused.Dat"), std::string(1, '\0'));
  EXPECT_EQ(course.pages.Count(), 1);
  // The blank never shown counts as right: 15 of 16.
  EXPECT_EQ(course.grade, 93);
  EXPECT_NE(Row(13).find("Usted ha cometido 1 falta de un total de 16."), std::string::npos);
}

TEST_F(CourseRunTest, EscAndYesLeavesTheCourse) {
  NEEDS_GRAPHICS();
  Welcome();
  Title();
  Esc();
  Enter();  // " Sí "
  ASSERT_TRUE(Run());
  EXPECT_EQ(course.progress.Phase(), tutor::AttemptPhase::kLeft);
  EXPECT_EQ(machine.PendingEvents(), 0u);
}

TEST_F(CourseRunTest, AWholeCourse) {
  NEEDS_GRAPHICS();
  Welcome();
  PerfectFrom(0, 11);
  ASSERT_TRUE(Run());
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_FALSE(course.catalogue.IsOpen());
  EXPECT_EQ(machine.machine().textAttr, 0x1F);
}

TEST_F(CourseRunTest, RestoringJumpsAndTheCourseGoesOnFromThere) {
  NEEDS_GRAPHICS();
  folder.Write("Paused.Dat", std::string(1, '\x02'));
  Welcome();
  Title();
  Press(pc::scan::F3);  // from exercise 1 to exercise 3
  PerfectFrom(2, 5);    // exercises 3 to 6
  Title();
  Press(pc::scan::F3);  // from exercise 7 back to exercise 3
  Perfect("b");         // exercise 3 again
  Title();              // exercise 4
  EXPECT_FALSE(Run());
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_NE(Header().find("Ejercicio # 4 "), std::string::npos) << Header();
  EXPECT_EQ(course.exerciseIndex, 3);
}

TEST_F(CourseRunTest, AnErrorItsReviewAndItsRuleCard) {
  NEEDS_GRAPHICS();
  Welcome();
  Title();
  Type("v");  // wrong: the grade is 0
  NoCorrection();
  Enter();    // the result message
  Type("p");  // the advice picture
  Type("r");  // the rule prompt
  Esc();      // the rule card, without practice
  Title();    // the exercise again
  EXPECT_FALSE(Run());
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_NE(Header().find("Ejercicio # 1 "), std::string::npos);
  EXPECT_EQ(AreaText(6), Cp("Ha_ía una vez"));
  EXPECT_EQ(course.errors.Size(), 0u);
}

// The bundled exercise 12, answered by a learner who reads the screen: each
// blank gets the key of the answer key, or a comma at the first blank where
// no sign belongs; every page is left without correction.
class BundledPunctuationTest : public CourseRunTest {
 protected:
  void AnswerEveryBlank(bool commaWhereNoSign) {
    const std::filesystem::path bundled = std::getenv("GRAFOLIN_COURSE_DIR");
    for (const char* name : {"GF_EXA.DAT", "GF_EJER.TXT"}) {
      std::filesystem::copy_file(bundled / name, std::filesystem::path(folder.Path()) / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    Begin(11);
    const std::string key = course.record.solution.Str();
    const std::size_t firstNoSign = key.find(' ');
    ASSERT_NE(firstNoSign, std::string::npos);
    int answered = 0;  // the blank last given its key
    int pagesLeft = 0;
    machine.FeedKeys([&](pc::testing::TestMachine& m) {
      if (Row(13).find("¿ Desea corregir alguna palabra ?") != std::string::npos) {
        ++pagesLeft;
        m.Extended(pc::scan::Right, kAtBlock);
        m.Keys("\r", kAtBlock);
        return;
      }
      const int blank = course.position.Blank();
      if (blank < 1 || blank == answered || static_cast<std::size_t>(blank) > key.size()) return;
      answered = blank;
      const bool wrong = commaWhereNoSign && static_cast<std::size_t>(blank) == firstNoSign + 1;
      m.Keys(std::string(1, wrong ? ',' : key[static_cast<std::size_t>(blank) - 1]), kAtBlock);
    });
    Title();
    EXPECT_FALSE(RunUntilKeysEnd([&] { course.Attempt(); }));  // at the result
    EXPECT_EQ(answered, static_cast<int>(key.size()));
    EXPECT_EQ(pagesLeft, course.pages.Count());
  }
};

TEST_F(BundledPunctuationTest, ItsOwnKeyEarnsFullMarks) {
  NEEDS_GRAPHICS();
  AnswerEveryBlank(false);
  EXPECT_EQ(course.errorCount, 0);
  EXPECT_EQ(course.grade, 100);
}

TEST_F(BundledPunctuationTest, ACommaWhereNoSignBelongsIsAnError) {
  NEEDS_GRAPHICS();
  AnswerEveryBlank(true);
  EXPECT_EQ(course.errorCount, 1);
  EXPECT_LT(course.grade, 100);
}

}  // namespace
}  // namespace coursetest
