// The kinds of blank of a course: the list GF_TIPOS.TXT read line by line,
// the first course's kinds without it, a wrong list reported, and the answer
// step following the kind the list gives.
#include "tutor/course/kinds.h"

#include <gtest/gtest.h>

#include "tests/course/course_fixture.h"

namespace {

using coursetest::CourseTest;
using coursetest::Cp;
using coursetest::Exercise;
using tutor::BlankKind;

TEST(KindsTest, TheListGivesEachNamedExerciseItsKind) {
  struct Case {
    const char* text;
    int badLine;   // 0: read
    int exercise;  // from 1, checked when read
    BlankKind kind;
  };
  const Case cases[] = {
      {"01 letters b|v\r\n09 accents\r\n11 capitals\r\n12 punctuation\r\n", 0, 1, BlankKind::kLetters},
      {"01 capitals\n", 0, 1, BlankKind::kCapitals},
      {"03 letters c|z|s\n", 0, 3, BlankKind::kLetters},  // a group of three
      {"\n  \n03 accents", 0, 3, BlankKind::kAccents},    // blank lines, no newline at the end
      {"05 letters r|rr\n", 0, 9, BlankKind::kAccents},   // exercise 9 keeps its own kind
      {"", 0, 12, BlankKind::kPunctuation},
      {"01 letters\n", 1, 0, {}},      // letters need their items
      {"01 accents b|v\n", 1, 0, {}},  // items only for letters
      {"01 letters b||v\n", 1, 0, {}},
      {"01 letters |b\n", 1, 0, {}},
      {"02 letters b|v extra\n", 1, 0, {}},
      {"01 accents\n13 accents\n", 2, 0, {}},  // no exercise 13
      {"00 accents\n", 1, 0, {}},
      {"1 accents\n", 1, 0, {}},
      {"01 accents\n01 capitals\n", 2, 0, {}},  // named twice
      {"01 hnone\n", 0, 1, BlankKind::kHNone},
      {"07 forms\n", 0, 7, BlankKind::kForms},
      {"11 punctuation2\n", 0, 11, BlankKind::kPunctuation2},
      {"01 hnone h\n", 1, 0, {}},  // items only for letters
      {"01 hache\n", 1, 0, {}},    // not a kind of this tutor
      {"01 ACCENTS\n", 1, 0, {}},
  };
  for (const Case& c : cases) {
    tutor::ExerciseKinds kinds = tutor::FirstCourseKinds();
    EXPECT_EQ(tutor::ParseExerciseKinds(c.text, kinds), c.badLine) << c.text;
    if (c.badLine == 0) {
      EXPECT_EQ(kinds[static_cast<std::size_t>(c.exercise - 1)], c.kind) << c.text;
    }
  }
}

TEST(KindsTest, TheFirstCourseKindsFollowTheExerciseNumber) {
  const tutor::ExerciseKinds kinds = tutor::FirstCourseKinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const BlankKind expected = i < 8     ? BlankKind::kLetters
                               : i < 10  ? BlankKind::kAccents
                               : i == 10 ? BlankKind::kCapitals
                                         : BlankKind::kPunctuation;
    EXPECT_EQ(kinds[i], expected) << i;
  }
}

class KindsFolderTest : public CourseTest {};

TEST_F(KindsFolderTest, AFolderWithoutTheListHasTheFirstCoursesKinds) {
  tutor::ExerciseKinds kinds{};
  ASSERT_TRUE(tutor::LoadExerciseKinds(kinds));
  EXPECT_EQ(kinds, tutor::FirstCourseKinds());
}

TEST_F(KindsFolderTest, AWrongListIsReportedWithItsLine) {
  folder.Write("GF_TIPOS.TXT", "01 letters b|v\r\n02 sometimes\r\n");
  tutor::ExerciseKinds kinds{};
  // The dialog waits for its "Ok".
  bool loaded = true;
  ASSERT_FALSE(RunUntilKeysEnd([&] { loaded = tutor::LoadExerciseKinds(kinds); }));
  EXPECT_NE(machine.TextRow(13).find("Problema GF_TIPOS.TXT: línea 2 no válida"), std::string::npos)
      << machine.TextRow(13);
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] { loaded = tutor::LoadExerciseKinds(kinds); }));
  EXPECT_FALSE(loaded);
}

TEST_F(KindsFolderTest, TheListDecidesHowExerciseOneIsAnswered) {
  // Exercise 1 as a capitals exercise: its blanks are the marked letters,
  // found by colour, and "+" makes a capital.
  folder.Write("GF_TIPOS.TXT", "01 capitals\r\n");
  ASSERT_TRUE(tutor::LoadExerciseKinds(course.kinds));
  ShowPage(0, Exercise{"+", "+ ", ""},
           {"\xFD"
            "m\xFD"
            "adrid \xFD"
            "m\xFD"
            "esa"});
  Type("+");
  Enter();
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(Cells(6, 6, 11), "Madrid mesa");
  EXPECT_EQ(course.position.AnswerOf(1), '+');
  EXPECT_EQ(course.position.AnswerOf(2), ' ');
  EXPECT_EQ(course.errors.Size(), 0u);
}

}  // namespace
