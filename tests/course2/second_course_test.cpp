// The second course on the real tutor (--course=2, a named learner, headless
// with key scripts): the whole course answered right to the goodbye, each
// exercise graded 100, its kinds of blank seen on the screen as they are
// answered, and the grades of a fixed set of wrong answers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "tests/built_tutor.h"
#include "tools/coursec/replay.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A grade line's exercise, grade, errors and blanks.
struct Grade {
  int exercise = 0, grade = 0, errors = 0, blanks = 0;
};

std::vector<Grade> Grades(const std::string& text) {
  std::vector<Grade> grades;
  for (const std::string& line : Lines(text)) {
    std::istringstream fields(line);
    std::string when;
    Grade g;
    char comma = 0;
    std::getline(fields, when, ',');
    fields >> g.exercise >> comma >> g.grade >> comma >> g.errors >> comma >> g.blanks;
    grades.push_back(g);
  }
  return grades;
}

class SecondCourseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::BuiltTutor built;
    ASSERT_TRUE(testsupport::FindBuiltTutor(built));
    tutor_ = built.tutor;
    course_ = built.course.parent_path() / "course2";
    ASSERT_TRUE(fs::exists(course_ / "GF_TIPOS.TXT")) << course_;
    root_ = testsupport::MakeTempFolder("course2");
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  coursec::ReplayOptions Options() const {
    coursec::ReplayOptions options;
    options.kinds = ReadFile(course_ / "GF_TIPOS.TXT");
    return options;
  }

  // Runs the second course for learner Ana with the replay `options` give,
  // from exercise `options.first`; the exit status.
  int Run(const coursec::ReplayOptions& options) {
    std::string error;
    const auto replay = coursec::ReplayOf(ReadFile(course_ / "GF_EXA.DAT"), ReadFile(course_ / "GF_EJER.TXT"),
                                          options, &error);
    EXPECT_TRUE(replay) << error;
    if (!replay) return -1;
    WriteFile(root_ / "keys.txt", replay->script);
    const std::string command = "cd '" + root_.string() + "' && XDG_STATE_HOME='" +
                                (root_ / "state").string() + "' '" + tutor_.string() +
                                "' --course=2 --learner=Ana --exercise=" + std::to_string(options.first) +
                                " --display=headless --script=keys.txt --dump=dumps" + " >out.txt 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<Grade> Record() const {
    return Grades(ReadFile(root_ / "state" / "grafolin" / "learners" / "Ana" / "course2" / "Grades.csv"));
  }

  // The screen dumps of the run whose header names exercise `exercise`,
  // each 25 rows of text (UTF-8).
  std::vector<std::vector<std::string>> DumpsOf(int exercise) const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root_ / "dumps")) {
      if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    const std::string header = "Ejercicio # " + std::to_string(exercise) + " correspondiente";
    std::vector<std::vector<std::string>> dumps;
    for (const fs::path& file : files) {
      std::vector<std::string> lines = Lines(ReadFile(file));
      if (lines.size() >= 25 && lines[2].find(header) != std::string::npos) dumps.push_back(lines);
    }
    return dumps;
  }

  fs::path tutor_, course_, root_;
};

TEST_F(SecondCourseTest, TheWholeCourseAnsweredRightGoesToTheGoodbyeWithEveryGrade100) {
  // The script's last key ends the last stage's picture: the tutor says
  // goodbye and ends by itself (a script that ran out first ends it with
  // kExitScriptEnded).
  EXPECT_EQ(Run(Options()), 0) << ReadFile(root_ / "out.txt");
  const std::vector<Grade> grades = Record();
  ASSERT_EQ(grades.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(grades[static_cast<std::size_t>(i)].exercise, i + 1);
    EXPECT_EQ(grades[static_cast<std::size_t>(i)].grade, 100) << "exercise " << i + 1;
    EXPECT_EQ(grades[static_cast<std::size_t>(i)].errors, 0) << "exercise " << i + 1;
  }

  // What the answers wrote on the pages, as seen while the course ran.
  struct Seen {
    int exercise;
    const char* text;  // on one row of the header or the exercise area
  };
  const Seen seen[] = {
      {3, "al uso de:  C Z S "},  // letters in threes and twos, in the header
      {5, "al uso de:  X S "},
      {6, "al uso de:  M N "},
      {1, "mi hermano y yo hemos pasado"},         // an h written in
      {1, "Era la primera vez que"},               // "_Era": none, the blank closed up
      {7, "pregunto por qué está tan nervioso."},  // a form, the row moved on
      {7, "«Porque no me sé el papel."},
      {11, "(hace más de setenta años)"},  // pairs opening and closing in turn
      {11, "la palabra «locutor» viene"},
      {11, "partidos de fútbol..."},  // the ellipsis
      {12, "(Avda. de la"},           // an abbreviation's full stop: no capital
      {12, "núm. 25) o llamar al tel. 955"},
  };
  for (const Seen& s : seen) {
    bool found = false;
    for (const auto& dump : DumpsOf(s.exercise)) {
      for (int row = 2; row < 21 && !found; ++row)
        found = dump[static_cast<std::size_t>(row)].find(s.text) != std::string::npos;
      if (found) break;
    }
    EXPECT_TRUE(found) << "exercise " << s.exercise << ": " << s.text;
  }
}

TEST_F(SecondCourseTest, AFixedSetOfWrongAnswersGivesTheGradesWorkedOutByHand) {
  // The grade is the whole percentage of right blanks, rounded down:
  // 100 * (blanks - errors) / blanks.
  struct Case {
    int exercise;
    std::vector<std::size_t> wrong;  // blanks (from 0) answered wrong
    int blanks, grade;
    const char* byHand;
  };
  const Case cases[] = {
      // h where there is none and none where there is an h.
      {1, {0, 10, 20}, 52, 94, "3 wrong of 52: 100 * 49 / 52 = 94.2"},
      // The next form of each blank's group.
      {7, {0, 1, 2, 3, 4}, 50, 90, "5 wrong of 50: 100 * 45 / 50 = 90"},
      // A semicolon for each comma among blanks 1, 11 and 12.
      {11, {1, 11, 12}, 85, 96, "3 wrong of 85: 100 * 82 / 85 = 96.5"},
  };
  const std::vector<std::string> groups = Lines(ReadFile(course_ / "GF_FORM.TXT"));
  for (const Case& c : cases) {
    coursec::ReplayOptions options = Options();
    options.first = options.exercises = c.exercise;
    options.answer = [&](int, std::size_t blank, unsigned char right) -> unsigned char {
      if (std::find(c.wrong.begin(), c.wrong.end(), blank) == c.wrong.end()) return right;
      if (c.exercise == 1) return right == ' ' ? 'h' : ' ';
      if (c.exercise == 11) return right == ',' ? ';' : right;
      const std::size_t group = (right - 0x21) / 4;
      const std::size_t forms =
          static_cast<std::size_t>(std::count(groups[group].begin(), groups[group].end(), '|')) + 1;
      return static_cast<unsigned char>(0x21 + 4 * group + ((right - 0x21) % 4 + 1) % forms);
    };
    fs::remove_all(root_ / "state");
    fs::remove_all(root_ / "dumps");
    // The script ends at the review, after the grade is recorded.
    EXPECT_EQ(Run(options), pc::kExitScriptEnded) << c.exercise;
    const std::vector<Grade> grades = Record();
    ASSERT_EQ(grades.size(), 1u) << c.exercise;
    EXPECT_EQ(grades[0].exercise, c.exercise);
    EXPECT_EQ(grades[0].blanks, c.blanks) << c.exercise;
    EXPECT_EQ(grades[0].errors, static_cast<int>(c.wrong.size())) << c.exercise;
    EXPECT_EQ(grades[0].grade, c.grade) << c.byHand;
  }
}

}  // namespace
