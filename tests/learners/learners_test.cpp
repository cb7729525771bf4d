// Named learners on the real tutor, run headless in the built course with its
// state folder in a temporary folder: separate saved exercises and records,
// one whole line a grade even under SIGKILL, the report in text and CSV,
// starting at an exercise, the right spelling in the review, the rules that
// come back when due (headless, and once in a terminal under tmux), and the
// command lines that are refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "record/review_log.h"
#include "record/rule_record.h"
#include "tests/built_tutor.h"
#include "tools/coursec/pages.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecordSize = 553;

using testsupport::ReadFile;
using testsupport::WriteFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One exercise of the built course: the solution and rule codes of its
// blanks, and how many blanks each page shows.
struct Exercise {
  std::string solution;
  std::string codes;
  std::vector<int> blanksOfPage;               // page 1 at index 0
  std::string Code(std::size_t blank) const {  // of blank k, from 0, trimmed
    std::string code = codes.substr(blank * 3, 3);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    while (!code.empty() && code.front() == ' ') code.erase(0, 1);
    return code;
  }
};

Exercise LoadExercise(const fs::path& course, int index) {
  const std::string catalogue = ReadFile(course / "GF_EXA.DAT");
  const std::string record = catalogue.substr(kRecordSize * static_cast<std::size_t>(index), kRecordSize);
  Exercise e;
  e.solution = record.substr(42, static_cast<unsigned char>(record[41]));
  e.codes = record.substr(298, static_cast<unsigned char>(record[297]));
  std::vector<std::string> paragraphs;
  int section = 0;
  std::istringstream in(ReadFile(course / "GF_EJER.TXT"));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "\xFE") {
      if (section++ == index) break;
    } else if (section == index) {
      paragraphs.push_back(line);
    }
  }
  const coursec::SectionLayout layout = coursec::LayOutSection(paragraphs);
  e.blanksOfPage.assign(static_cast<std::size_t>(layout.pages), 0);
  for (const coursec::ShownRow& row : layout.rows) {
    for (const coursec::ShownCell& cell : row.cells) {
      e.blanksOfPage[static_cast<std::size_t>(row.page - 1)] += index < 8 ? cell.ch == '_' : cell.highlighted;
    }
  }
  return e;
}

// A key script whose every event waits until the tutor blocks for a key, so
// the title screens run their course.
class Script {
 public:
  Script& Key(const char* name) {
    text_ += "wait 100000000\nkey " + std::string(name) + "\n";
    return *this;
  }
  Script& Letter(char c) {
    text_ += "wait 100000000\nkeys " + std::string(1, c) + "\n";
    return *this;
  }
  // The blanks of a b/v exercise's pages, each right unless `wrong` says so;
  // no correction after a page.
  Script& AnswerPages(const Exercise& e, std::size_t pages, const std::vector<bool>& wrong = {}) {
    std::size_t k = 0;
    for (std::size_t p = 0; p < pages && p < e.blanksOfPage.size(); ++p) {
      for (int b = 0; b < e.blanksOfPage[p]; ++b, ++k) {
        const char right = static_cast<char>(std::tolower(static_cast<unsigned char>(e.solution[k])));
        Letter(k < wrong.size() && wrong[k] ? (right == 'b' ? 'v' : 'b') : right);
      }
      Key("Esc");
    }
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

struct Result {
  int status = -1;  // the exit status, or 1000 + the signal that ended it
  std::string out, err;
};

class LearnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::BuiltTutor built;
    ASSERT_TRUE(testsupport::FindBuiltTutor(built));
    tutor_ = built.tutor;
    course_ = built.course;
    root_ = testsupport::MakeTempFolder("learners");
    ASSERT_FALSE(root_.empty());
    state_ = root_ / "state";
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  fs::path Learner(const std::string& name) const { return state_ / "grafolin" / "learners" / name; }

  // Starts the tutor in the built course (a build tree: no folder of its own
  // unless a learner is named) or in cwd_, headless with `script` unless it
  // is empty.
  pid_t Start(std::vector<std::string> args, const std::string& script, const fs::path& dumps = {}) {
    const fs::path scriptFile = root_ / ("script-" + std::to_string(++runs_) + ".txt");
    if (!script.empty()) {
      WriteFile(scriptFile, script);
      args.insert(args.begin(), {"--display=headless", "--script=" + scriptFile.string()});
    }
    if (!dumps.empty()) {
      fs::create_directories(dumps);
      args.push_back("--dump=" + dumps.string());
    }
    const std::string out = (root_ / "out").string(), err = (root_ / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir((cwd_.empty() ? course_ : cwd_).c_str()) != 0) ::_exit(120);
      ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
      for (const auto& [name, value] : env_) {
        if (value.empty()) {
          ::unsetenv(name.c_str());
        } else {
          ::setenv(name.c_str(), value.c_str(), 1);
        }
      }
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      std::vector<char*> argv = {const_cast<char*>(tutor_.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(tutor_.c_str(), argv.data());
      ::_exit(121);
    }
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  Result Tutor(std::vector<std::string> args, const std::string& script = "", const fs::path& dumps = {}) {
    Result r;
    r.status = Wait(Start(std::move(args), script, dumps));
    r.out = ReadFile(root_ / "out");
    r.err = ReadFile(root_ / "err");
    return r;
  }

  // The last screen dump of a run: 25 rows of text, then 25 of attributes.
  static std::vector<std::string> LastDump(const fs::path& dumps) {
    std::string last;
    for (const auto& entry : fs::directory_iterator(dumps)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".txt" && name > last) last = name;
    }
    return last.empty() ? std::vector<std::string>{} : Lines(ReadFile(dumps / last));
  }

  fs::path tutor_, course_, root_, state_;
  fs::path cwd_;                                          // where the tutor starts; empty: the built course
  std::vector<std::pair<std::string, std::string>> env_;  // set in the tutor's environment ("": unset)
  int runs_ = 0;
};

const std::regex kGradeLine(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,(\d+),(\d+),(\d+),(\d+),(\d+),([0-9a-z? ]*))");

TEST_F(LearnersTest, TwoLearnersKeepTheirOwnSavedExerciseAndRecord) {
  const Exercise first = LoadExercise(course_, 0), second = LoadExercise(course_, 1);
  // Ana saves exercise 1 and answers it all right; Bob starts at exercise 2,
  // saves it, and gets its first two blanks wrong.
  Script ana, bob;
  ana.Key("Enter").Key("F2").Key("Enter").AnswerPages(first, first.blanksOfPage.size());
  bob.Key("Enter").Key("F2").Key("Enter").AnswerPages(second, second.blanksOfPage.size(), {true, true});
  EXPECT_EQ(Tutor({"--learner=Ana"}, ana.Text()).status, pc::kExitScriptEnded);
  EXPECT_EQ(Tutor({"--learner=Bob", "--exercise=2"}, bob.Text()).status, pc::kExitScriptEnded);

  EXPECT_EQ(ReadFile(Learner("Ana") / "Paused.Dat"), std::string(1, '\0'));
  EXPECT_EQ(ReadFile(Learner("Bob") / "Paused.Dat"), std::string(1, '\1'));
  EXPECT_FALSE(fs::exists(course_ / "Grades.csv"));

  struct Expected {
    std::string learner;
    int exercise, errors;
    std::size_t blanks;
    std::string rules;
  };
  const Expected cases[] = {
      {"Ana", 1, 0, first.solution.size(), ""},
      {"Bob", 2, 2, second.solution.size(), second.Code(0) + " " + second.Code(1)},
  };
  for (const Expected& c : cases) {
    const std::string record = ReadFile(Learner(c.learner) / "Grades.csv");
    ASSERT_EQ(Lines(record).size(), 1u) << c.learner << ":\n" << record;
    ASSERT_EQ(record.back(), '\n');
    std::smatch m;
    const std::string line = Lines(record)[0];
    ASSERT_TRUE(std::regex_match(line, m, kGradeLine)) << line;
    EXPECT_EQ(std::stoi(m[1]), c.exercise) << line;
    const int total = static_cast<int>(c.blanks);
    EXPECT_EQ(std::stoi(m[2]), 100 * (total - c.errors) / total) << line;
    EXPECT_EQ(std::stoi(m[3]), c.errors) << line;
    EXPECT_EQ(std::stoi(m[4]), total) << line;
    EXPECT_GT(std::stoi(m[5]), 0) << line << ": seconds of the attempt";
    EXPECT_EQ(m[6].str(), c.rules) << line;
  }

  // Another grade of Ana's appends one line and leaves the first as it was.
  const std::string before = ReadFile(Learner("Ana") / "Grades.csv");
  Script again;
  again.Key("Enter").AnswerPages(first, first.blanksOfPage.size(), {true});
  Tutor({"--learner=Ana"}, again.Text());
  const std::string after = ReadFile(Learner("Ana") / "Grades.csv");
  ASSERT_EQ(after.rfind(before, 0), 0u) << after;
  EXPECT_TRUE(std::regex_match(Lines(after.substr(before.size()))[0], kGradeLine)) << after;
  EXPECT_EQ(Lines(after).size(), 2u) << after;
}

// Every attempt of exercise 1 ends after its first page (F2, Esc), all
// wrong, so it is graded, reviewed without rules and repeated: a line each.
std::string RepeatingScript(const Exercise& e, int attempts) {
  Script s;
  s.Key("Enter");
  std::vector<bool> wrong(e.solution.size(), true);
  for (int i = 0; i < attempts; ++i) {
    s.Key("F2").Key("Esc").AnswerPages(e, 1, wrong);
    s.Key("Esc");    // the result message: the errors without rules
    s.Key("Enter");  // the picture
    s.Key("Enter");  // the page of the review
  }
  return s.Text();
}

TEST_F(LearnersTest, SigkillDuringTheAppendsNeverBreaksAnEarlierLine) {
  const Exercise e = LoadExercise(course_, 0);
  const std::string script = RepeatingScript(e, 1000);
  const int total = static_cast<int>(e.solution.size());
  ASSERT_LE(100 * (total - e.blanksOfPage[0]) / total, 85) << "the attempts would not be repeated";
  // A first run makes the folder and its first line; how long that takes
  // sets the span of the kills.
  const auto started = std::chrono::steady_clock::now();
  const pid_t first = Start({"--learner=Kill"}, script);
  for (int i = 0; i < 30'000 && ReadFile(Learner("Kill") / "Grades.csv").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(ReadFile(Learner("Kill") / "Grades.csv").empty()) << "no grade within a minute";
  const auto firstLine =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ::kill(first, SIGKILL);
  Wait(first);
  const auto span = static_cast<unsigned>(firstLine.count());
  std::mt19937 rng(20261220);
  constexpr int kKills = 30;
  int grew = 0;
  for (int i = 0; i < kKills; ++i) {
    const std::string before = ReadFile(Learner("Kill") / "Grades.csv");
    const pid_t pid = Start({"--learner=Kill"}, script);
    ASSERT_GT(pid, 0);
    // Every other run is killed only after it has appended a line, so the
    // kills fall before, between and during appends however loaded the
    // machine is.
    for (int t = 0;
         i % 2 == 1 && t < 30'000 && ReadFile(Learner("Kill") / "Grades.csv").size() == before.size(); ++t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (span + 1)));
    ::kill(pid, SIGKILL);
    EXPECT_EQ(Wait(pid), 1000 + SIGKILL) << "kill " << i << ": it ended on its own";
    const std::string after = ReadFile(Learner("Kill") / "Grades.csv");
    ASSERT_EQ(after.rfind(before, 0), 0u) << "kill " << i << ": an earlier line changed";
    grew += after.size() > before.size();
    // Every line is whole: ended, and a grade line.
    ASSERT_TRUE(after.empty() || after.back() == '\n') << "kill " << i;
    for (const std::string& line : Lines(after)) ASSERT_TRUE(std::regex_match(line, kGradeLine)) << line;
  }
  EXPECT_GE(grew, kKills / 2);
  const std::size_t lines = Lines(ReadFile(Learner("Kill") / "Grades.csv")).size();
  std::printf("first line after %u us; kills: %d, %d of them after a new line, %zu lines in all\n", span,
              kKills, grew, lines);
  const Result report = Tutor({"--report", "--learner=Kill", "--format=csv"});
  EXPECT_EQ(report.err, "");
  EXPECT_NE(report.out.find("\nKill,1,1," + std::to_string(lines) + ","), std::string::npos) << report.out;
}

// The statement of a rule card as the report shows it: marks out, UTF-8.
std::string Statement(const fs::path& course, int record) {
  const std::string rules = ReadFile(course / "REGLAS.DAT");
  const std::string bytes = rules.substr(static_cast<std::size_t>(record - 1) * 512, 512);
  std::string plain;
  for (const char c : bytes.substr(1, static_cast<unsigned char>(bytes[0]))) {
    const char put = static_cast<unsigned char>(c) == 0xFA ? ' ' : c;
    if (static_cast<unsigned char>(c) == 0xFD || (put == ' ' && (plain.empty() || plain.back() == ' ')))
      continue;
    plain += put;
  }
  return plain;
}

TEST_F(LearnersTest, TheReportOfSeveralLearnersInTextAndCsv) {
  fs::create_directories(Learner("Ana"));
  fs::create_directories(Learner("Bob"));
  fs::create_directories(Learner("Carla Ruiz"));
  fs::create_directories(Learner("no.learner"));  // no name a learner is given
  WriteFile(Learner("Ana") / "Grades.csv",
            "2026-12-01T10:00:00,1,70,6,20,300,12 12 17 12 20 18c\n"
            "2026-12-01T10:10:00,1,95,1,20,240,12\n"
            "2026-12-02T09:00:00,3,88,2,17,3700,17 19\n"
            "2026-12-02T09:10:00,1,90,2,20,200,17 12\n");
  WriteFile(Learner("Bob") / "Grades.csv", "2026-12-03T08:00:00,2,100,0,30,50,\n");

  const Result text = Tutor({"--report"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.err, "");
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_GE(lines.size(), 12u) << text.out;
  const std::vector<std::string> table = {
      "Ana: 2 ejercicios, 4 intentos, 1 h 14 min",
      "  Ejercicio  Intentos  Última  Mejor      Tiempo  Última calificación",
      "          1         3      90     95      12 min  ██████████████████████▌",
      "          3         1      88     88  1 h 01 min  ██████████████████████",
      "  Reglas más falladas (veces, regla):",
  };
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(lines[i], table[i]) << text.out;
  // The rules most often missed, each with the start of its card's statement.
  const struct {
    const char* count;
    const char* code;
    int record;
  } missed[] = {{"5", "12", 12}, {"3", "17", 17}, {"1", "18c", 20}, {"1", "19", 22}, {"1", "20", 27}};
  for (std::size_t i = 0; i < std::size(missed); ++i) {
    const std::string& line = lines[5 + i];
    std::string start = "      " + std::string(missed[i].count) + "  " + missed[i].code;
    start.resize(16, ' ');
    EXPECT_EQ(line.substr(0, 16), start) << line;
    const std::string statement = Statement(course_, missed[i].record);
    const std::string shown = statement.size() <= 63 ? statement : statement.substr(0, 60) + "...";
    EXPECT_EQ(line.substr(16), pc::Utf8FromCp437(shown)) << line;
  }
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], "Bob: 1 ejercicio, 1 intento, 50 s");
  EXPECT_EQ(lines[13], "          2         1     100    100        50 s  █████████████████████████");
  EXPECT_EQ(lines[15], "Carla Ruiz: sin calificaciones anotadas");
  EXPECT_EQ(lines.size(), 16u) << text.out;
  for (const std::string& line : lines) {
    EXPECT_LE(pc::UnicodeFromCp437(pc::Cp437FromUtf8(line)).size(), 79u) << line;
  }

  const Result csv = Tutor({"--report", "--format=csv"});
  EXPECT_EQ(csv.status, 0);
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 4u) << csv.out;
  EXPECT_EQ(rows[0], "learner,course,exercise,attempts,last_grade,best_grade,seconds,missed_rules");
  auto quoted = [](std::string s) {
    std::string out;
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out;
  };
  auto title = [&](int record) { return quoted(pc::Utf8FromCp437(Statement(course_, record))); };
  EXPECT_EQ(rows[1], "Ana,1,1,3,90,95,740,\"12 (5): " + title(12) + "; 17 (2): " + title(17) +
                         "; 18c (1): " + title(20) + "; 20 (1): " + title(27) + "\"");
  EXPECT_EQ(rows[2].substr(0, 24), "Ana,1,3,1,88,88,3700,\"17");
  EXPECT_EQ(rows[3], "Bob,1,2,1,100,100,50,");

  // One learner alone.
  const Result bob = Tutor({"--report", "--learner=Bob", "--format=csv"});
  EXPECT_EQ(Lines(bob.out).size(), 2u) << bob.out;
}

TEST_F(LearnersTest, ABrokenLastLineIsSkippedWithAWarningAndTheNextGradeStaysWhole) {
  const std::string whole = "2026-12-01T10:00:00,1,95,1,20,240,12\n";
  fs::create_directories(Learner("Dora"));
  WriteFile(Learner("Dora") / "Grades.csv", whole + whole + "2026-12-01T10:20:00,1,9");
  Result report = Tutor({"--report", "--format=csv"});
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.err, "tutor: Dora/Grades.csv line 3: cut short, skipped\n");
  EXPECT_NE(report.out.find("\nDora,1,1,2,95,95,480,"), std::string::npos) << report.out;

  // The next grade ends the broken line first, so it stays whole itself.
  const Exercise e = LoadExercise(course_, 0);
  Script s;
  s.Key("Enter").AnswerPages(e, e.blanksOfPage.size());
  Tutor({"--learner=Dora"}, s.Text());
  const std::vector<std::string> lines = Lines(ReadFile(Learner("Dora") / "Grades.csv"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "2026-12-01T10:20:00,1,9");
  EXPECT_TRUE(std::regex_match(lines[3], kGradeLine)) << lines[3];
  report = Tutor({"--report", "--format=csv"});
  EXPECT_EQ(report.err, "tutor: Dora/Grades.csv line 3: not a grade line, skipped\n");
  EXPECT_NE(report.out.find("\nDora,1,1,3,100,100,"), std::string::npos) << report.out;
}

TEST_F(LearnersTest, ExerciseSevenOpensAfterTheWelcome) {
  const fs::path dumps = root_ / "dumps";
  Script s;
  s.Key("Enter");
  EXPECT_EQ(Tutor({"--exercise=7"}, s.Text(), dumps).status, pc::kExitScriptEnded);
  const std::vector<std::string> screen = LastDump(dumps);
  ASSERT_GE(screen.size(), 25u);
  EXPECT_NE(screen[2].find("Ejercicio # 7 correspondiente al uso de:  G J "), std::string::npos) << screen[2];
}

TEST_F(LearnersTest, ShowAnswersPutsTheRightSpellingInTheMarkColours) {
  // The first blank of exercise 1 is the v of "vivía": the learner writes b.
  const Exercise e = LoadExercise(course_, 0);
  ASSERT_EQ(e.solution[0], 'v');
  struct Case {
    bool show;
    const char* word;
  };
  for (const Case c : {Case{true, "vivía"}, Case{false, "vibía"}}) {
    Script s;
    s.Key("Enter").AnswerPages(e, e.blanksOfPage.size(), {true});
    s.Key("Enter");  // the result message, rules wanted
    s.Key("Enter");  // "Sin Reglas"
    s.Key("Enter");  // the picture; then the review of page 1
    const fs::path dumps = root_ / (c.show ? "shown" : "plain");
    std::vector<std::string> args = {"--learner=Eva"};
    if (c.show) args.push_back("--show-answers");
    EXPECT_EQ(Tutor(args, s.Text(), dumps).status, pc::kExitScriptEnded);
    const std::vector<std::string> screen = LastDump(dumps);
    ASSERT_GE(screen.size(), 50u);
    EXPECT_EQ(screen[24].substr(0, 40), "Presione cualquier tecla para pasar a la") << c.word;
    // Row 6 holds the word; its letters are red on light grey.
    const std::u32string row = pc::UnicodeFromCp437(pc::Cp437FromUtf8(screen[5]));
    const std::u32string word = pc::UnicodeFromCp437(pc::Cp437FromUtf8(c.word));
    const std::size_t at = row.find(word);
    ASSERT_NE(at, std::u32string::npos) << c.word << " in " << screen[5];
    EXPECT_EQ(screen[25 + 5].substr(at * 2, 10), "7474747474") << c.word;
  }
}

TEST_F(LearnersTest, ALearnerStartedOutsideACourseGetsTheBuiltCourse) {
  // A build tree's tutor started in a folder that holds no course finds the
  // course built beside its bin folder; nothing of the folder it was started
  // in is linked into the learner's.
  cwd_ = root_ / "elsewhere";
  fs::create_directories(cwd_);
  WriteFile(cwd_ / "notes.txt", "private");
  const Result r = Tutor({"--learner=Zoe"}, "key Enter\n");
  EXPECT_EQ(r.status, pc::kExitScriptEnded);
  ASSERT_TRUE(fs::is_directory(Learner("Zoe")));
  EXPECT_TRUE(fs::is_symlink(Learner("Zoe") / "GF_EXA.DAT"));
  EXPECT_FALSE(fs::exists(Learner("Zoe") / "notes.txt"));
}

TEST_F(LearnersTest, BadNamesAndNumbersAreRefused) {
  struct Case {
    std::string option, message;
  };
  const Case cases[] = {
      {"--learner=../Ana", "letters, digits, spaces"},
      {"--learner=Ana/Bob", "letters, digits, spaces"},
      {"--learner=..", "letters, digits, spaces"},
      {"--learner=", "needs a value"},
      {"--learner= Ana", "begin or end with a space"},
      {"--learner=" + std::string(33, 'a'), "at most 32 characters"},
      {"--learner=Ana×2", "letters, digits, spaces"},
      {"--exercise=0", "a number from 1 to 12, not '0'"},
      {"--exercise=13", "a number from 1 to 12, not '13'"},
      {"--exercise=7b", "a number from 1 to 12, not '7b'"},
      {"--exercise=-1", "a number from 1 to 12, not '-1'"},
      {"--format=xml", "takes text|csv"},
  };
  for (const Case& c : cases) {
    const Result r = Tutor({c.option}, "keys x\n");
    EXPECT_EQ(r.status, 64) << c.option;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.option << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(state_ / "grafolin" / "learners")) << "a refused name made a folder";
  // A Spanish name of 32 characters, spaces and signs is a learner's.
  const std::string name = "Begoña Núñez-Ibáñez_2 de Güemes";
  EXPECT_EQ(Tutor({"--learner=" + name}, "keys x\n").status, pc::kExitScriptEnded);
  EXPECT_TRUE(fs::is_directory(Learner(name)));
}

// The folders in the learners' folder.
std::vector<std::string> Folders(const fs::path& learners) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(learners))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(LearnersTest, OneLearnerWhateverTheCaseOrTheFormOfTheName) {
  const Exercise e = LoadExercise(course_, 0);
  Script s;
  s.Key("Enter").AnswerPages(e, e.blanksOfPage.size());
  const std::string decomposed = "Jose\xCC\x81", composed = "Jos\xC3\xA9";
  // Each group is one learner, in the folder of the name first written.
  struct Case {
    std::vector<std::string> names;
    std::string folder;
  } cases[] = {{{"Ana", "ana", "ANA"}, "Ana"},
               {{decomposed, "JOS\xC3\x89", composed, "jose\xCC\x81"}, composed}};
  for (const Case& c : cases) {
    for (const std::string& name : c.names) {
      EXPECT_EQ(Tutor({"--learner=" + name}, s.Text()).status, pc::kExitScriptEnded) << name;
    }
    const std::vector<std::string> lines = Lines(ReadFile(Learner(c.folder) / "Grades.csv"));
    EXPECT_EQ(lines.size(), c.names.size()) << c.folder << ": a grade of each run";
  }
  EXPECT_EQ(Folders(state_ / "grafolin" / "learners"), (std::vector<std::string>{"Ana", composed}));

  // Folders made apart before names were matched keep working: the first of
  // them takes the learner's grades, and the report counts both as one.
  fs::create_directories(Learner("bob"));
  fs::create_directories(Learner("Bob"));
  WriteFile(Learner("bob") / "Grades.csv", "2026-12-01T10:00:00,2,60,0,30,50,\n");
  EXPECT_EQ(Tutor({"--learner=BOB"}, s.Text()).status, pc::kExitScriptEnded);
  EXPECT_EQ(Lines(ReadFile(Learner("Bob") / "Grades.csv")).size(), 1u);
  const Result csv = Tutor({"--report", "--format=csv"});
  EXPECT_EQ(csv.err, "");
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 5u) << csv.out;
  EXPECT_EQ(rows[1].substr(0, 10), "Ana,1,1,3,") << csv.out;
  EXPECT_EQ(rows[2].substr(0, 10), "Bob,1,1,1,") << csv.out;
  EXPECT_EQ(rows[3], "Bob,1,2,1,60,60,50,") << csv.out;
  EXPECT_EQ(rows[4].substr(0, composed.size() + 7), composed + ",1,1,4,") << csv.out;
  const Result one = Tutor({"--report", "--format=csv", "--learner=jos\xC3\xA9"});
  EXPECT_EQ(Lines(one.out).size(), 2u) << one.out;
}

TEST_F(LearnersTest, MisleadingNamesAndHomesAreRefusedClearly) {
  struct Case {
    std::string name, message;
  } cases[] = {
      {"An\xFF", "must be UTF-8 text, not 'An\\xFF'"},
      {"\x1B]0;x\x07", "not '\\x1B]0;x\\x07' (U+001B)"},
      {"x\xCC\x81", "not 'x\xCC\x81' (U+0301)"},
  };
  for (const Case& c : cases) {
    const Result r = Tutor({"--learner=" + c.name}, "keys x\n");
    EXPECT_EQ(r.status, 64) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find_first_of(std::string("\xFF\x1B\x07", 3)), std::string::npos)
        << "raw bytes: " << r.err;
  }
  // A relative HOME is no place for a learner's files.
  env_ = {{"XDG_STATE_HOME", ""}, {"HOME", "relative/home"}};
  const Result r = Tutor({"--learner=Ana"}, "keys x\n");
  EXPECT_EQ(r.status, 73);
  EXPECT_NE(r.err.find("HOME must be an absolute folder, not 'relative/home'"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(course_ / "relative")) << "nothing made under the working folder";
}

TEST_F(LearnersTest, ARecordThatCannotBeReadOrIsHugeAndEmptyLeavesTheOthersReported) {
  const std::string line = "2026-12-01T10:00:00,1,95,1,20,240,12\n";
  for (const char* name : {"Ana", "Bea", "Cai", "Dan"}) fs::create_directories(Learner(name));
  WriteFile(Learner("Ana") / "Grades.csv", line);
  // Bea's record is 10 MB of empty lines; Cai's is a FIFO nobody writes to.
  {
    std::ofstream empty(Learner("Bea") / "Grades.csv", std::ios::binary);
    const std::string chunk(1 << 20, '\n');
    for (int i = 0; i < 10; ++i) empty << chunk;
  }
  ASSERT_EQ(::mkfifo((Learner("Cai") / "Grades.csv").c_str(), 0600), 0);
  WriteFile(Learner("Dan") / "Grades.csv", line + line);
  const Result r = Tutor({"--report", "--format=csv"});
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> rows = Lines(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  EXPECT_EQ(rows[1].substr(0, 14), "Ana,1,1,1,95,9");
  EXPECT_EQ(rows[2].substr(0, 14), "Dan,1,1,2,95,9");
  const std::vector<std::string> warnings = Lines(r.err);
  ASSERT_EQ(warnings.size(), 7u) << r.err;
  EXPECT_EQ(warnings[0], "tutor: Bea/Grades.csv line 1: not a grade line, skipped");
  EXPECT_EQ(warnings[5],
            "tutor: Bea/Grades.csv: " + std::to_string(10 * (1 << 20) - 5) + " more lines skipped");
  EXPECT_EQ(warnings[6], "tutor: Cai/Grades.csv: cannot be read, skipped");
}

// The tutor run in a pseudo-terminal of `rows` rows: all it wrote there.
std::string InTerminal(const fs::path& tutor, const fs::path& cwd, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env, int rows, int& status) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(120);
    for (const auto& [name, value] : env) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    std::vector<std::string> all = {tutor.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(tutor.c_str(), argv.data());
    ::_exit(121);
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: the terminal's last process has ended
    }
  }
  ::close(master);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
  return out;
}

TEST_F(LearnersTest, TheReportPagesOnATerminalWhenLongerThanTheScreen) {
  for (const char* name : {"Ana", "Bob", "Eva"}) {
    fs::create_directories(Learner(name));
    WriteFile(Learner(name) / "Grades.csv", "2026-12-01T10:00:00,1,95,1,20,240,12\n");
  }
  // A warning on the same terminal goes into the pager with the report.
  WriteFile(Learner("Bob") / "Grades.csv", "2026-12-01T10:00:00,1,95,1,20,240,12\nbroken\n");
  // A pager that keeps what it was given and says how it was started.
  const fs::path bin = root_ / "bin", paged = root_ / "paged.txt";
  fs::create_directories(bin);
  WriteFile(bin / "less", "#!/bin/sh\necho \"less $*\" > " + (root_ / "less-args").string() + "\ncat > " +
                              paged.string() + "\n");
  fs::permissions(bin / "less", fs::perms::owner_all);
  const std::string path = bin.string() + ":/usr/bin:/bin";
  const std::vector<std::pair<std::string, std::string>> base = {
      {"XDG_STATE_HOME", state_.string()}, {"PATH", path}, {"TERM", "xterm"}};
  const Result whole = Tutor({"--report"});
  ASSERT_EQ(whole.status, 0);
  const std::size_t lines = Lines(whole.out).size() + Lines(whole.err).size();
  ASSERT_GT(lines, 12u);
  struct Case {
    const char* what;
    int rows;
    std::string pager;  // "" : $PAGER unset
    bool paged;
  } cases[] = {
      {"longer than the screen, less -R", static_cast<int>(lines) - 2, "", true},
      {"longer than the screen, $PAGER", 10, "cat > " + paged.string(), true},
      {"as long as the screen less its prompt's row", static_cast<int>(lines) + 1, "", false},
      {"a screen of 24 rows", 24, "", false},
  };
  for (const Case& c : cases) {
    fs::remove(paged);
    fs::remove(root_ / "less-args");
    auto env = base;
    env.emplace_back("PAGER", c.pager);
    int status = -1;
    const std::string shown = InTerminal(tutor_, course_, {"--report"}, env, c.rows, status);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(fs::exists(paged), c.paged) << c.what << ":\n" << shown;
    if (c.paged) {
      EXPECT_EQ(ReadFile(paged).find(whole.err), whole.out.find("\nBob:"))
          << c.what << ": " << ReadFile(paged);
      std::string report = ReadFile(paged);
      report.erase(report.find(whole.err), whole.err.size());
      EXPECT_EQ(report, whole.out) << c.what;
      EXPECT_EQ(shown.find("Ana:"), std::string::npos) << c.what << ": written past the pager";
      EXPECT_EQ(fs::exists(root_ / "less-args"), c.pager.empty()) << c.what;
      if (c.pager.empty()) {
        EXPECT_EQ(ReadFile(root_ / "less-args"), "less -R\n");
      }
    } else {
      EXPECT_NE(shown.find("Eva:"), std::string::npos) << c.what << ":\n" << shown;
    }
  }
  // A pager left before the end ends the report quietly; a pipe is never paged.
  auto env = base;
  env.emplace_back("PAGER", "head -c 10 >/dev/null");
  for (int i = 0; i < 30; ++i) fs::create_directories(Learner("Alumno " + std::to_string(i)));
  int status = -1;
  InTerminal(tutor_, course_, {"--report"}, env, 5, status);
  EXPECT_EQ(status, 0) << "a pager quit early";
  env_ = {{"PAGER", "cat > " + paged.string()}};
  fs::remove(paged);
  EXPECT_EQ(Tutor({"--report"}).status, 0);
  EXPECT_FALSE(fs::exists(paged)) << "paged into a file";
}

// A $PAGER whose program is not installed would drop the report unseen: it
// is passed over for less -R, or without less the report is written as it is.
TEST_F(LearnersTest, AReportPagerThatIsNotInstalledIsPassedOver) {
  for (int i = 0; i < 30; ++i) fs::create_directories(Learner("Alumno " + std::to_string(i)));
  const fs::path bin = root_ / "bin", none = root_ / "no-programs", paged = root_ / "paged.txt";
  fs::create_directories(bin);
  fs::create_directories(none);
  WriteFile(bin / "less", "#!/bin/sh\n/bin/cat > " + paged.string() + "\n");
  fs::permissions(bin / "less", fs::perms::owner_all);
  struct Case {
    std::string pager, path;
    bool viaLess;
  } cases[] = {
      {(root_ / "no-such-pager").string(), bin.string(), true},
      {"no-such-pager -R", bin.string(), true},
      {"no-such-pager", none.string(), false},
  };
  for (const Case& c : cases) {
    fs::remove(paged);
    int status = -1;
    const std::string shown = InTerminal(
        tutor_, course_, {"--report"},
        {{"XDG_STATE_HOME", state_.string()}, {"PATH", c.path}, {"TERM", "xterm"}, {"PAGER", c.pager}}, 5,
        status);
    EXPECT_EQ(status, 0) << c.pager;
    const std::string report = c.viaLess ? ReadFile(paged) : shown;
    EXPECT_NE(report.find("Alumno 9: sin calificaciones"), std::string::npos) << c.pager << ":\n" << report;
  }
}

TEST_F(LearnersTest, TheReportSaysTheCourseOfEachLine) {
  fs::create_directories(Learner("Ana") / "course2");
  fs::create_directories(Learner("Bob") / "course2");
  WriteFile(Learner("Ana") / "Grades.csv", "2026-12-01T10:00:00,1,95,1,20,240,12\n");
  WriteFile(Learner("Ana") / "course2" / "Grades.csv", "2026-12-02T10:00:00,3,80,2,10,60,4 4\n");
  WriteFile(Learner("Bob") / "course2" / "Grades.csv", "2026-12-02T11:00:00,1,100,0,10,30,\n");
  const Result csv = Tutor({"--report", "--format=csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 4u) << csv.out;
  EXPECT_EQ(rows[1].substr(0, 14), "Ana,1,1,1,95,9");
  EXPECT_EQ(rows[2], "Ana,2,3,1,80,80,60,4 (2)") << "course 2's codes, without the first course's titles";
  EXPECT_EQ(rows[3], "Bob,2,1,1,100,100,30,");
  const Result text = Tutor({"--report"});
  EXPECT_NE(text.out.find("\nAna (curso 2): 1 ejercicio, 1 intento, 1 min\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Bob: sin calificaciones anotadas\n\nBob (curso 2): 1 ejercicio"),
            std::string::npos)
      << text.out;
  // Named on the command line, a folder with only the second course's record is a learner's.
  const Result bob = Tutor({"--report", "--format=csv", Learner("Bob").string()});
  EXPECT_EQ(bob.out,
            "learner,course,exercise,attempts,last_grade,best_grade,seconds,missed_rules\n"
            "Bob,2,1,1,100,100,30,\n");
}

TEST_F(LearnersTest, TheReportMergesFoldersAndFilesFromSeveralComputers) {
  // A USB stick with the learners' folder of one computer, a learner's
  // folder of another and a record file of a third; copies hold some lines
  // twice, and the clocks put them out of order.
  const fs::path usb = root_ / "usb";
  const std::string a1 = "2026-12-01T10:00:00,1,90,1,20,100,12\n",
                    a2 = "2026-12-02T10:00:00,1,40,3,20,100,12 12 17\n",
                    a3 = "2026-12-03T10:00:00,1,50,2,20,100,17 19\n",
                    b1 = "2026-12-01T11:00:00,2,100,0,30,50,\n";
  fs::create_directories(usb / "pc1" / "learners" / "Ana");
  fs::create_directories(usb / "pc1" / "learners" / "Bob");
  fs::create_directories(usb / "pc2" / "ana");
  fs::create_directories(usb / "pc3" / "ANA");
  WriteFile(usb / "pc1" / "learners" / "Ana" / "Grades.csv", a1 + a3);
  WriteFile(usb / "pc1" / "learners" / "Bob" / "Grades.csv", b1);
  WriteFile(usb / "pc2" / "ana" / "Grades.csv", a2 + a1);
  WriteFile(usb / "pc3" / "ANA" / "Grades.csv", a3 + "2026-12-03T10:0");
  const Result r = Tutor({"--report", "--format=csv", (usb / "pc1" / "learners").string(),
                          (usb / "pc2" / "ana").string(), (usb / "pc3" / "ANA" / "Grades.csv").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "tutor: " + (usb / "pc3" / "ANA" / "Grades.csv").string() + " line 2: cut short, skipped\n");
  const std::vector<std::string> rows = Lines(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  // Three attempts once each, the last the latest by date: 90, 40, 50.
  EXPECT_EQ(rows[1].substr(0, rows[1].find(",\"")), "Ana,1,1,3,50,90,300") << rows[1];
  EXPECT_EQ(rows[2], "Bob,1,2,1,100,100,50,");

  // A path that is no folder or file is said; the others are reported.
  const Result missing = Tutor({"--report", (usb / "pc9").string(), (usb / "pc2").string()});
  EXPECT_EQ(missing.status, 66);
  EXPECT_EQ(missing.err, "tutor: " + (usb / "pc9").string() + ": no such file or folder, skipped\n");
  EXPECT_EQ(missing.out.substr(0, 4), "ana:") << missing.out;
  // Without --report a path is refused.
  EXPECT_EQ(Tutor({(usb / "pc2").string()}, "keys x\n").status, 64);
}

TEST_F(LearnersTest, TheReportSaysEachLearnersRulesFromTheirReviewLog) {
  fs::create_directories(Learner("Ana"));
  fs::create_directories(Learner("Bob"));
  WriteFile(Learner("Ana") / "Grades.csv", "2027-01-04T10:00:00,1,95,1,20,240,19e\n");
  // Ana misses 19e on the 4th and again when it falls due; Bob knows it.
  WriteFile(Learner("Ana") / "Reviews.csv",
            "2027-01-04T10:00:00,1,19e,1\n2027-01-04T10:00:00,1,12,3\n2027-01-05T10:00:00,1,19e,1\n"
            "2027-01-06T10:0");
  WriteFile(Learner("Bob") / "Reviews.csv", "2027-01-04T10:00:00,1,19e,3\n");
  const Result text = Tutor({"--report", "--date=2027-01-06"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.err, "tutor: Ana/Reviews.csv line 4: cut short, skipped\n");
  EXPECT_NE(text.out.find("  Reglas repasadas: 2, sabidas 1, para repasar 1\n  Más olvidadas: 19e (1 vez)\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(
      text.out.find("Bob: sin calificaciones anotadas\n  Reglas repasadas: 1, sabidas 1, para repasar 0\n"),
      std::string::npos)
      << text.out;

  const Result csv = Tutor({"--report", "--format=csv", "--rules", "--date=2027-01-06"});
  EXPECT_EQ(csv.status, 0);
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 4u) << csv.out;
  EXPECT_EQ(
      rows[0],
      "learner,course,rule,title,reviews,lapses,last_review,stability_days,difficulty,recall_today,due");
  EXPECT_EQ(rows[1].substr(0, 9), "Ana,1,12,") << rows[1];
  EXPECT_NE(rows[1].find(pc::Utf8FromCp437(Statement(course_, 12))), std::string::npos) << "the card's title";
  EXPECT_EQ(rows[2].substr(0, 10), "Ana,1,19e,") << rows[2];
  EXPECT_NE(rows[2].find(",2,1,2027-01-05,"), std::string::npos) << rows[2];
  // Bob's 19e is his own: one review, good, due three days later.
  EXPECT_NE(rows[3].find(",1,0,2027-01-04,3.26,4.88,"), std::string::npos) << rows[3];
  EXPECT_EQ(rows[3].substr(rows[3].size() - 10), "2027-01-07") << rows[3];
  // --rules is the CSV's.
  EXPECT_EQ(Tutor({"--report", "--rules"}).status, 64);
  EXPECT_EQ(Tutor({"--report", "--date=2027-02-30"}).status, 64);
}

// The answer key of the practice of rule `code` ("19e"): the first line of
// its section of GF_PRAC.TXT, the sections parted by empty lines.
std::string PracticeKey(const fs::path& course, const std::string& code) {
  const int section = record::RecordOfRuleCode(code);
  std::istringstream in(ReadFile(course / "GF_PRAC.TXT"));
  int at = 1;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      ++at;
    } else if (at == section) {
      return line;
    }
  }
  return "";
}

// The review log's schedule of one learner's rules.
record::RuleSchedule ScheduleOf(const fs::path& folder) {
  record::FileWarnings warnings("Reviews.csv");
  return record::ReadSchedule(ReadFile(folder / "Reviews.csv"), warnings);
}

long DueDay(const record::RuleSchedule& schedule, const std::string& rule) {
  const auto found = schedule.Rules().find({1, rule});
  return found == schedule.Rules().end() ? -1 : record::DayNumber(found->second.due);
}

bool Shows(const std::vector<std::string>& screen, const std::string& text) {
  return std::any_of(screen.begin(), screen.begin() + std::min<std::size_t>(25, screen.size()),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

TEST_F(LearnersTest, ARuleMissedComesBackOnTheDayItFallsDueAndMovesByThePractice) {
  const Exercise e = LoadExercise(course_, 0);
  ASSERT_EQ(e.solution[0], 'v');  // "vivía", written "vibía"
  const std::string rule = e.Code(0);
  const std::string key = PracticeKey(course_, rule);
  ASSERT_FALSE(key.empty()) << rule;
  record::Date day1;
  ASSERT_TRUE(record::ParseDate("2027-01-04", day1));
  const auto date = [&](long days) {
    return "--date=" + record::FormatDate(record::DateOfDay(record::DayNumber(day1) + days));
  };

  // Day 1: Ana and Bob write "vibía" and every other blank right.
  Script first;
  first.Key("Enter").AnswerPages(e, e.blanksOfPage.size(), {true});
  for (const char* name : {"Ana", "Bob"}) {
    EXPECT_EQ(Tutor({"--learner=" + std::string(name), date(0)}, first.Text()).status, pc::kExitScriptEnded);
    const record::RuleSchedule schedule = ScheduleOf(Learner(name));
    ASSERT_EQ(DueDay(schedule, rule), record::DayNumber(day1) + 1) << name << ": again, due the next day";
    EXPECT_EQ(schedule.Rules().at({1, rule}).lapses, 0);
    for (const auto& [id, state] : schedule.Rules()) {
      if (id.second != rule) {
        EXPECT_GT(record::DayNumber(state.due), record::DayNumber(day1) + 1) << id.second;
      }
    }
  }
  EXPECT_FALSE(fs::exists(course_ / "Reviews.csv"));

  // Started again that day, the tutor goes straight to the exercise.
  Script welcome;
  welcome.Key("Enter");
  const fs::path sameDay = root_ / "same-day";
  EXPECT_EQ(Tutor({"--learner=Ana", date(0)}, welcome.Text(), sameDay).status, pc::kExitScriptEnded);
  std::vector<std::string> screen = LastDump(sameDay);
  EXPECT_TRUE(Shows(screen, "Ejercicio # 1 correspondiente")) << screen[2];
  EXPECT_FALSE(Shows(screen, "para repasar"));

  // The next day the rule is offered; its card, then its practice: Ana
  // answers it right, Bob wrong.
  struct Case {
    const char* learner;
    bool right;
  };
  for (const Case c : {Case{"Ana", true}, Case{"Bob", false}}) {
    const fs::path offer = root_ / (std::string(c.learner) + "-offer");
    EXPECT_EQ(Tutor({"--learner=" + std::string(c.learner), date(1)}, welcome.Text(), offer).status,
              pc::kExitScriptEnded);
    screen = LastDump(offer);
    EXPECT_TRUE(Shows(screen, "Tiene 1 regla para repasar")) << c.learner;

    Script review = welcome;
    review.Key("Enter");  // "Repasar"
    const fs::path card = root_ / (std::string(c.learner) + "-card");
    EXPECT_EQ(Tutor({"--learner=" + std::string(c.learner), date(1)}, review.Text(), card).status,
              pc::kExitScriptEnded);
    screen = LastDump(card);
    EXPECT_TRUE(Shows(screen, "Regla # " + rule)) << c.learner;
    EXPECT_TRUE(Shows(screen, "Repaso : regla 1 de 1")) << c.learner;
    EXPECT_TRUE(Shows(screen, "realizar una pr")) << c.learner;

    review.Key("Enter");  // into the practice
    for (const char k : key) {
      const char right = static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
      review.Letter(c.right ? right : (right == 'b' ? 'v' : 'b'));
    }
    review.Key("Enter");                           // the practice's result
    if (!c.right) review.Key("Enter").Key("Esc");  // the errors shown, the card left
    review.Key("Enter");                           // the title of exercise 1
    const fs::path after = root_ / (std::string(c.learner) + "-after");
    EXPECT_EQ(Tutor({"--learner=" + std::string(c.learner), date(1)}, review.Text(), after).status,
              pc::kExitScriptEnded);
    screen = LastDump(after);
    EXPECT_TRUE(Shows(screen, "Ejercicio # 1 correspondiente")) << c.learner << ": on to the exercises";

    const record::RuleSchedule schedule = ScheduleOf(Learner(c.learner));
    const long next = DueDay(schedule, rule) - (record::DayNumber(day1) + 1);
    if (c.right) {
      EXPECT_GT(next, 1) << "further ahead than the first interval";
    } else {
      EXPECT_EQ(next, 1) << "sooner";
      EXPECT_EQ(schedule.Rules().at({1, rule}).lapses, 1);
    }
  }
  // Each learner's log holds only their own reviews: day 1's, then one practice.
  const auto lines = [&](const char* name) { return Lines(ReadFile(Learner(name) / "Reviews.csv")); };
  ASSERT_EQ(lines("Ana").size(), lines("Bob").size());
  EXPECT_EQ(lines("Ana").back().substr(lines("Ana").back().size() - rule.size() - 2), rule + ",3");
  EXPECT_EQ(lines("Bob").back().substr(lines("Bob").back().size() - rule.size() - 2), rule + ",1");

  // On the third day only Bob's rule is due again.
  for (const Case c : {Case{"Ana", true}, Case{"Bob", false}}) {
    const fs::path third = root_ / (std::string(c.learner) + "-third");
    EXPECT_EQ(Tutor({"--learner=" + std::string(c.learner), date(2)}, welcome.Text(), third).status,
              pc::kExitScriptEnded);
    EXPECT_EQ(Shows(LastDump(third), "Tiene 1 regla para repasar"), !c.right) << c.learner;
  }
}

TEST_F(LearnersTest, TheReviewOfTheRulesDueItsWarningItsEscAndItsOption) {
  const Exercise e = LoadExercise(course_, 0);
  const std::string rule = e.Code(0), other = e.Code(1);
  ASSERT_NE(rule, other);
  const std::string key = PracticeKey(course_, other);
  // Two rules due on the 5th, `other` missed a day earlier; a line cut short by a crash.
  const std::string log =
      "2027-01-03T10:00:00,1," + other + ",1\n2027-01-04T10:00:00,1," + rule + ",1\n2027-01-04T10:0";
  for (const char* name : {"Ana", "Bob", "Cai", "Dan"}) {
    fs::create_directories(Learner(name));
    WriteFile(Learner(name) / "Reviews.csv", log);
  }
  Script welcome;
  welcome.Key("Enter");
  struct Case {
    const char* learner;
    bool review;       // --review
    std::string keys;  // after the welcome, or from the start with --review
    std::string shown;
    std::string added;  // what the log gains
  };
  std::string wrongKeys, rightKeys;
  for (const char k : key) {
    const char right = static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
    rightKeys += right;
    wrongKeys += right == 'b' ? 'v' : 'b';
  }
  const Case cases[] = {
      // The warning, then the offer of both rules.
      {"Ana", false, "", "Reviews.csv no se tiene en cuenta", ""},
      {"Ana", false, "E", "Tiene 2 reglas para repasar", ""},
      // The most overdue first; Esc on its card leaves the review for the exercises.
      {"Ana", false, "EE", "Repaso : regla 1 de 2", ""},
      {"Ana", false, "EEX", "Ejercicio # 1 correspondiente", ""},
      {"Bob", false, "E>E", "Ejercicio # 1 correspondiente", ""},  // "Ejercicios"
      // --review: the warning, then the first card at once.
      {"Cai", true, "E", "Regla # " + other, ""},
      // A practice wrong, then right on the card shown again: hard.
      {"Dan", true, "EE" + wrongKeys + "EEE" + rightKeys + "E", "Repaso : regla 2 de 2", other + ",2"},
  };
  for (const Case& c : cases) {
    Script s;
    if (!c.review) s.Key("Enter");
    for (const char k : c.keys) {
      if (k == 'E') {
        s.Key("Enter");
      } else if (k == 'X') {
        s.Key("Esc");
      } else if (k == '>') {
        s.Key("Right");
      } else {
        s.Letter(k);
      }
    }
    std::vector<std::string> args = {"--learner=" + std::string(c.learner), "--date=2027-01-05"};
    if (c.review) args.push_back("--review");
    const fs::path dumps = root_ / (std::string(c.learner) + "-" + std::to_string(runs_));
    EXPECT_EQ(Tutor(args, s.Text(), dumps).status, pc::kExitScriptEnded) << c.learner << " " << c.keys;
    const std::vector<std::string> screen = LastDump(dumps);
    EXPECT_TRUE(Shows(screen, c.shown)) << c.learner << " " << c.keys << ": " << c.shown;
    const std::string now = ReadFile(Learner(c.learner) / "Reviews.csv");
    ASSERT_EQ(now.rfind(log, 0), 0u) << now;
    const std::string added = now.substr(log.size());
    if (c.added.empty()) {
      EXPECT_EQ(added, "") << c.learner << " " << c.keys;
    } else {
      // The cut line ended first, so the review stands whole on its own.
      EXPECT_TRUE(
          std::regex_match(added, std::regex("\n2027-01-05T\\d\\d:\\d\\d:\\d\\d,1," + c.added + "\n")))
          << added;
    }
  }
  // With nothing due, --review says so and goes on to the exercises.
  fs::create_directories(Learner("Eva"));
  WriteFile(Learner("Eva") / "Reviews.csv", "2027-01-04T10:00:00,1," + rule + ",3\n");
  const fs::path none = root_ / "none";
  EXPECT_EQ(Tutor({"--learner=Eva", "--date=2027-01-05", "--review"}, "wait 100000000\n", none).status,
            pc::kExitScriptEnded);
  EXPECT_TRUE(Shows(LastDump(none), "No tiene reglas para repasar hoy"));

  // Every rule of exercise 1 due: all are counted, ten reviewed at a time.
  std::set<std::string> rules;
  for (std::size_t b = 0; b < e.solution.size(); ++b) rules.insert(e.Code(b));
  ASSERT_GT(rules.size(), 10u);
  std::string many;
  for (const std::string& r : rules) many += "2027-01-04T10:00:00,1," + r + ",1\n";
  fs::create_directories(Learner("Fer"));
  WriteFile(Learner("Fer") / "Reviews.csv", many);
  Script twice = welcome;
  twice.Key("Enter");
  const fs::path lots = root_ / "lots";
  EXPECT_EQ(Tutor({"--learner=Fer", "--date=2027-01-05"}, twice.Text(), lots).status, pc::kExitScriptEnded);
  const std::vector<std::string> dumps = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(lots)) {
      if (entry.path().extension() == ".txt") names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }();
  ASSERT_GE(dumps.size(), 2u);
  EXPECT_TRUE(
      Shows(Lines(ReadFile(dumps[dumps.size() - 2])), "Tiene " + std::to_string(rules.size()) + " reglas"));
  EXPECT_TRUE(Shows(LastDump(lots), "Repaso : regla 1 de 10"));
}

// The terminal front end offers the same review: the tutor in tmux on the
// machine's clock (the virtual clock's date is the headless front end's), a
// learner's rule missed a month before.
TEST_F(LearnersTest, TheTerminalOffersTheRulesDueAndEscLeavesThemForTheExercises) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string rule = LoadExercise(course_, 0).Code(0);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const long today = record::DayNumber({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
  const std::string log = record::FormatDate(record::DateOfDay(today - 30)) + "T10:00:00,1," + rule + ",1\n";
  fs::create_directories(Learner("Ana"));
  WriteFile(Learner("Ana") / "Reviews.csv", log);
  const std::string tmux = "tmux -L grafolin-learners-" + std::to_string(::getpid()) + " ";
  const auto run = [&](const std::string& args) {
    return std::system((tmux + args + " >/dev/null 2>&1").c_str());
  };
  const auto pane = [&] {
    const fs::path file = root_ / "pane.txt";
    (void)std::system((tmux + "capture-pane -p > '" + file.string() + "' 2>/dev/null").c_str());
    return ReadFile(file);
  };
  // Enter, again and again, until the pane shows `text` (a key pressed while
  // a title screen is drawn is dropped); at most 40 s.
  const auto enterUntil = [&](const std::string& text) {
    for (int tries = 0; tries < 100; ++tries) {
      run("send-keys Enter");
      for (int waited = 0; waited < 400; waited += 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (pane().find(text) != std::string::npos) return true;
      }
    }
    return false;
  };
  const auto waitFor = [&](const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  ASSERT_EQ(run("new-session -d -x 80 -y 25 \"cd '" + course_.string() + "' && env XDG_STATE_HOME='" +
                state_.string() + "' TERM=tmux-256color '" + tutor_.string() +
                "' --display=terminal --graphics=symbols --learner=Ana\""),
            0);
  run("set-option -g status off");
  EXPECT_TRUE(enterUntil("Tiene 1 regla para repasar")) << pane();
  // Enter takes the review: the rule's card.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run("send-keys Enter");
  EXPECT_TRUE(waitFor("Repaso : regla 1 de 1")) << pane();
  run("send-keys Escape");
  EXPECT_TRUE(waitFor("Conteste el siguiente ejercicio")) << pane();
  run("kill-server");
  EXPECT_EQ(ReadFile(Learner("Ana") / "Reviews.csv"), log);
}

}  // namespace
