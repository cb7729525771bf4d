// The real tutor on the bundled course: headless runs of key scripts read
// back through their screen dumps, and the terminal front end in tmux.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "tests/built_tutor.h"
#include "tutor/rules/layout.h"

namespace coursetest {
namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;

// The first exercise of the bundled course: its answers and how many of its
// blanks each page holds, laid out as the course lays out its pages.
struct FirstExercise {
  std::string solution;
  std::string ruleCodes;
  std::vector<int> blanksPerPage;
};

FirstExercise ReadFirstExercise(const fs::path& course) {
  FirstExercise e;
  const std::string catalogue = ReadFile(course / "GF_EXA.DAT");
  if (catalogue.size() < 553) return e;
  e.solution = catalogue.substr(42, static_cast<unsigned char>(catalogue[41]));
  e.ruleCodes = catalogue.substr(298, static_cast<unsigned char>(catalogue[297]));
  std::istringstream texts(ReadFile(course / "GF_EJER.TXT"));
  int row = 6;
  e.blanksPerPage.push_back(0);
  for (std::string line; std::getline(texts, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "\xFE") break;
    tutor::Text rest(line);
    while (!rest.Empty()) {
      if (row == 21) {
        e.blanksPerPage.push_back(0);
        row = 6;
      }
      const tutor::Text piece = tutor::BreakLine(rest, 71);
      for (std::size_t i = 0; i < piece.Length(); ++i) e.blanksPerPage.back() += piece[i] == '_';
      ++row;
    }
  }
  if (row == 21) e.blanksPerPage.push_back(0);  // the closing line opens an empty page
  return e;
}

class TutorBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::BuiltTutor built;
    ASSERT_TRUE(testsupport::FindBuiltTutor(built));
    tutor_ = built.tutor;
    const fs::path course = built.course;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    work_ = fs::temp_directory_path() / ("grafolin-tutor-" + std::string(info->test_suite_name()) + "-" +
                                         info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_ / "dumps");
    fs::copy(course, work_ / "course", fs::copy_options::recursive);
    exercise_ = ReadFirstExercise(work_ / "course");
    ASSERT_FALSE(exercise_.solution.empty());
  }
  void TearDown() override {
    if (!work_.empty()) fs::remove_all(work_);
  }

  // Runs the tutor headless on the script; its exit status.
  int RunHeadless(const std::string& script) {
    std::ofstream(work_ / "keys.txt") << script;
    const std::string command = "cd '" + (work_ / "course").string() + "' && '" + tutor_.string() +
                                "' --display=headless --script='" + (work_ / "keys.txt").string() +
                                "' --dump='" + (work_ / "dumps").string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The text rows (UTF-8) of every dump, in order.
  std::vector<std::vector<std::string>> Dumps() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(work_ / "dumps")) {
      if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::string>> dumps;
    for (const fs::path& f : files) {
      std::istringstream in(ReadFile(f));
      std::vector<std::string> rows;
      for (std::string line; rows.size() < 25 && std::getline(in, line);) rows.push_back(line);
      dumps.push_back(rows);
    }
    return dumps;
  }

  // Keys while a title screen turns, then while its letters scatter.
  static std::string TitleKeys() { return "wait 50\nkey Enter\nwait 50\nkey Enter\n"; }
  // A key for a blank: never due at a poll, so no flush drops it.
  static std::string Answer(char c) { return "wait 100000000\nkeys " + std::string(1, c) + "\n"; }
  static std::string Key(const char* name) { return "wait 100000000\nkey " + std::string(name) + "\n"; }

  // The welcome, the title of exercise 1, and the answers of its pages up
  // to page `pages`, "No" to every correction offer but the last.
  std::string Exercise1(std::size_t pages, bool firstWrong) const {
    std::string script = TitleKeys() + "key Enter\n" + TitleKeys();
    std::size_t blank = 0;
    for (std::size_t p = 0; p < pages; ++p) {
      for (int i = 0; i < exercise_.blanksPerPage[p]; ++i, ++blank) {
        char c = exercise_.solution[blank];
        if (blank == 0 && firstWrong) c = (c == 'b' || c == 'B') ? 'v' : 'b';
        script += Answer(c);
      }
      if (p + 1 < pages) script += Key("Right") + Key("Enter");
    }
    return script;
  }

  fs::path tutor_;
  fs::path work_;
  FirstExercise exercise_;
};

TEST_F(TutorBinaryTest, FirstPageOfExerciseOne) {
  EXPECT_EQ(RunHeadless(Exercise1(1, false)), pc::kExitScriptEnded);
  const auto dumps = Dumps();
  ASSERT_FALSE(dumps.empty());
  const auto& last = dumps.back();
  EXPECT_NE(last[2].find("Ejercicio # 1 correspondiente al uso de:  B V"), std::string::npos) << last[2];
  EXPECT_NE(last[23].find(" F2 Graba "), std::string::npos);
  EXPECT_NE(last[12].find("¿ Desea corregir alguna palabra ?"), std::string::npos) << last[12];
  // Every blank of the page holds its answer: no "_" is left on the text rows
  // outside the dialog.
  for (int row = 6; row <= 11; ++row) {
    EXPECT_EQ(last[static_cast<std::size_t>(row - 1)].find('_'), std::string::npos) << last[row - 1];
  }
}

// Exercise 9 (accents), restored with F3: its circles stop revolving by
// themselves, the first Enter ends the scattering and the second comes a
// moment after the page appears. The first blank still waits for its
// answer, and the accent typed after a look at the page goes there.
TEST_F(TutorBinaryTest, TheTitlesSecondEnterDoesNotAnswerTheFirstAccentBlank) {
  std::ofstream(work_ / "course" / "Paused.Dat", std::ios::binary) << '\x08';
  std::string script = Exercise1(0, false) + Key("F3");
  script += "wait 5000\nkey Enter\nwait 200\nkey Enter\n";
  script += "wait 2000\nkeys '\n";
  EXPECT_EQ(RunHeadless(script), pc::kExitScriptEnded);
  // The cursor line of each dump taken on exercise 9's page: where the
  // blank that waited was.
  std::vector<std::string> cursors;
  for (const auto& entry : fs::directory_iterator(work_ / "dumps")) {
    if (entry.path().extension() != ".txt") continue;
    const std::string dump = ReadFile(entry.path());
    if (dump.find("Ejercicio # 9") == std::string::npos || dump.find("graphics 0") == std::string::npos)
      continue;
    cursors.push_back(entry.path().filename().string() + " " + dump.substr(dump.rfind("cursor ")));
  }
  std::sort(cursors.begin(), cursors.end());
  ASSERT_GE(cursors.size(), 2u);
  // Every wait before the accent was at the first blank; the accent moved on.
  const std::string first = cursors.front().substr(cursors.front().find(' '));
  for (std::size_t i = 0; i + 1 < cursors.size(); ++i) {
    EXPECT_EQ(cursors[i].substr(cursors[i].find(' ')), first) << cursors[i];
  }
  EXPECT_NE(cursors.back().substr(cursors.back().find(' ')), first) << cursors.back();
}

// Exercise 9 typed as on a Spanish keyboard: "á" at the e of "abuelo" is no
// answer there and is not shown; "é" is the accent key; "x" at the next
// blank is refused and not shown.
TEST_F(TutorBinaryTest, AnAccentedLetterIsTheAccentKeyAtItsVowel) {
  std::ofstream(work_ / "course" / "Paused.Dat", std::ios::binary) << '\x08';
  std::string script = Exercise1(0, false) + Key("F3") + TitleKeys();
  script += "wait 2000\nkeys á\nwait 100\nkeys é\nwait 100\nkeys x\n";
  EXPECT_EQ(RunHeadless(script), pc::kExitScriptEnded);
  std::vector<std::string> rows;  // the page's first text row at each wait on it
  for (const auto& d : Dumps()) {
    if (d[2].find("Ejercicio # 9") != std::string::npos && d[5].find("Mi abu") != std::string::npos) {
      rows.push_back(d[5]);
    }
  }
  ASSERT_GE(rows.size(), 2u);
  EXPECT_NE(rows.front().find("Mi abuelo fue"), std::string::npos) << rows.front();
  for (const std::string& row : rows) EXPECT_EQ(row.find("abuálo"), std::string::npos) << row;
  // The "x" refused at the e of "fue" is not shown either.
  EXPECT_NE(rows.back().find("Mi abuélo fue"), std::string::npos) << rows.back();
}

TEST_F(TutorBinaryTest, AnErrorItsReviewAndItsRuleCard) {
  const std::size_t pages = exercise_.blanksPerPage.size();
  std::string script = Exercise1(pages, true);
  script += Key("Right") + Key("Enter");  // no correction of the last page
  script += Key("Enter");                 // the result message
  script += Key("Right") + Key("Enter");  // "Con Reglas"
  script += Key("Enter");                 // the praise picture
  script += Key("Enter");                 // the prompt for the rule
  script += Key("Esc");                   // the rule card
  EXPECT_EQ(RunHeadless(script), pc::kExitScriptEnded);
  const auto dumps = Dumps();
  ASSERT_GE(dumps.size(), 3u);
  bool sawCard = false;
  bool sawMessage = false;
  std::string code = exercise_.ruleCodes.substr(0, 3);
  while (!code.empty() && code.back() == ' ') code.pop_back();
  while (!code.empty() && code.front() == ' ') code.erase(0, 1);
  for (const auto& d : dumps) {
    sawCard = sawCard || d[5].find("Regla # " + code) != std::string::npos;
    sawMessage =
        sawMessage || d[12].find("Usted ha cometido 1 falta de un total de " +
                                 std::to_string(exercise_.solution.size()) + ".") != std::string::npos;
  }
  EXPECT_TRUE(sawMessage);
  EXPECT_TRUE(sawCard) << "Regla # " << code;
  // The learner may choose: the grade is above 85.
  EXPECT_NE(dumps.back()[12].find("Ya que su calificación supera al 85"), std::string::npos)
      << dumps.back()[12];
}

TEST_F(TutorBinaryTest, TheRuleCardLeadsToItsPractice) {
  const std::size_t pages = exercise_.blanksPerPage.size();
  std::string script = Exercise1(pages, true);
  script += Key("Right") + Key("Enter");  // no correction of the last page
  script += Key("Enter");                 // the result message
  script += Key("Right") + Key("Enter");  // "Con Reglas"
  script += Key("Enter");                 // the praise picture
  script += Key("Enter");                 // the prompt for the rule
  script += Key("Enter");                 // the rule card: its practice
  EXPECT_EQ(RunHeadless(script), pc::kExitScriptEnded);
  const auto dumps = Dumps();
  ASSERT_FALSE(dumps.empty());
  EXPECT_NE(dumps.back()[5].find("│" + std::string(25, ' ') + "Práctica de la regla "), std::string::npos)
      << dumps.back()[5];
}

TEST_F(TutorBinaryTest, EscAndYesEndTheRun) {
  const std::string script = TitleKeys() + "key Enter\n" + TitleKeys() + Key("Esc") + Key("Enter");
  EXPECT_EQ(RunHeadless(script), 0);  // the goodbye, not a script that ran out
  const auto dumps = Dumps();
  ASSERT_FALSE(dumps.empty());
  EXPECT_NE(dumps.back()[12].find("¿ Desea abandonar el ejercicio ?"), std::string::npos);
}

// The terminal front end in tmux: the first page of exercise 1, and a whole
// exercise with one error, its review and its rule card.
class TutorTerminalTest : public TutorBinaryTest {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    TutorBinaryTest::SetUp();
    if (IsSkipped()) return;
    socket_ = "grafolin-course-" + std::to_string(::getpid());
    Tmux("new-session -d -x 80 -y 25 \"cd '" + (work_ / "course").string() + "' && env TERM=tmux-256color '" +
         tutor_.string() + "' --display=terminal --graphics=symbols\"");
    Tmux("set-option -g status off");
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
    TutorBinaryTest::TearDown();
  }
  int Tmux(const std::string& args) const {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  std::string Pane() const {
    const std::string file = (work_ / "pane.txt").string();
    std::system(("tmux -L " + socket_ + " capture-pane -p > '" + file + "' 2>/dev/null").c_str());
    return ReadFile(file);
  }
  // Waits until the pane shows the text, at most 20 s.
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void Send(const std::string& keys) const {
    Tmux("send-keys " + keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // Presses Enter, again and again, until the pane shows the text: graphic
  // screens show as block symbols, and a key pressed while one is still being
  // drawn is dropped by its flush. At most 40 s.
  bool EnterUntil(const std::string& text, int pauseMs) const {
    for (int tries = 0; tries < 40000 / pauseMs; ++tries) {
      Tmux("send-keys Enter");
      for (int waited = 0; waited < pauseMs; waited += 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (Pane().find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  void AnswerPage(std::size_t page, std::size_t& blank, bool firstWrong) const {
    for (int i = 0; i < exercise_.blanksPerPage[page]; ++i, ++blank) {
      char c = exercise_.solution[blank];
      if (blank == 0 && firstWrong) c = (c == 'b' || c == 'B') ? 'v' : 'b';
      Tmux(std::string("send-keys -l ") + c);
    }
    ASSERT_TRUE(WaitFor("Desea corregir alguna palabra")) << Pane();
  }
  // The welcome, the instructions and the title, until the first page shows
  // its blanks (the header is drawn before the title screen, so it alone
  // does not mean the page is there): extra Enter keys on the way are
  // refused at the first blank. A learner looks at the page before the first
  // answer: a letter typed within a moment of the title is not taken.
  void StartExercise1() const {
    ASSERT_TRUE(EnterUntil("Ejercicio # 1", 400)) << Pane();
    ASSERT_TRUE(EnterUntil("_", 400)) << Pane();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }

  std::string socket_;
};

TEST_F(TutorTerminalTest, FirstPageOfExerciseOne) {
  ASSERT_NO_FATAL_FAILURE(StartExercise1());
  EXPECT_NE(Pane().find(" F2 Graba"), std::string::npos) << Pane();
  std::size_t blank = 0;
  ASSERT_NO_FATAL_FAILURE(AnswerPage(0, blank, false));
}

TEST_F(TutorTerminalTest, AnErrorItsReviewAndItsRuleCard) {
  ASSERT_NO_FATAL_FAILURE(StartExercise1());
  std::size_t blank = 0;
  for (std::size_t p = 0; p < exercise_.blanksPerPage.size(); ++p) {
    ASSERT_NO_FATAL_FAILURE(AnswerPage(p, blank, true));
    Send("Right");
    Send("Enter");
  }
  ASSERT_TRUE(WaitFor("Usted ha cometido 1 falta")) << Pane();
  Send("Enter");
  ASSERT_TRUE(WaitFor("Con Reglas")) << Pane();
  Send("Right");
  Send("Enter");
  // The praise picture; the rule prompt takes the next key.
  ASSERT_TRUE(EnterUntil("repasar la regla correspondiente", 3000)) << Pane();
  Send("Enter");
  ASSERT_TRUE(WaitFor("Regla # ")) << Pane();
  Send("Escape");
  ASSERT_TRUE(WaitFor("Ya que su calificac")) << Pane();
}

}  // namespace
}  // namespace coursetest
