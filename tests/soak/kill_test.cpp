// Nothing lost: the real tutor, saving the exercise with F2 over and over,
// is killed with SIGKILL at random moments; "Paused.Dat" must then hold one
// byte, the old value or the new one, and nothing left behind may stand in
// the way of the next run, which restores the saved exercise with F3.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Keys that take the tutor through its welcome and the title screen of
// exercise 1 to the first blank (title screens take keys while they move),
// then `saves` times F2 and Enter on the confirmation.
std::string SavingScript(int saves) {
  std::string script;
  for (int i = 0; i < 6; ++i) script += "wait 300\nkey Enter\n";
  for (int i = 0; i < saves; ++i) script += "wait 100\nkey F2\nwait 100\nkey Enter\n";
  return script;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("GRAFOLIN_BIN_DIR");
    const char* course = std::getenv("GRAFOLIN_COURSE_DIR");
    if (bin == nullptr || course == nullptr || !fs::exists(fs::path(bin) / "tutor") ||
        !fs::exists(fs::path(course) / "GF_EXA.DAT")) {
      GTEST_SKIP() << "the tutor or the bundled course is not built";
    }
    tutor_ = fs::path(bin) / "tutor";
    std::string pattern = (fs::temp_directory_path() / "grafolin-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "course";
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(course)) {
      if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), dir_ / entry.path().filename());
        shipped_.insert(Upper(entry.path().filename().string()));
      }
    }
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  // Starts the tutor headless in the course copy; returns its process id.
  pid_t Start(const fs::path& script, const fs::path& dumps = {}) {
    const std::string display = "--display=headless";
    const std::string scriptOption = "--script=" + script.string();
    const std::string dumpOption = "--dump=" + dumps.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(120);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::vector<char*> argv = {const_cast<char*>(tutor_.c_str()), const_cast<char*>(display.c_str()),
                                 const_cast<char*>(scriptOption.c_str())};
      if (!dumps.empty()) argv.push_back(const_cast<char*>(dumpOption.c_str()));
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
    return status;
  }

  fs::path tutor_, root_, dir_;
  std::set<std::string> shipped_;  // upper-cased names of the course's files
};

TEST_F(KillTest, SavedExerciseSurvivesSigkillAtAnyMoment) {
  const fs::path script = root_ / "save.txt";
  WriteFile(script, SavingScript(4000));
  std::mt19937 rng(20240611);
  constexpr int kKills = 60;
  int sawOld = 0, sawNew = 0, leftovers = 0;
  for (int i = 0; i < kKills; ++i) {
    // The old value names an exercise other than the first; the tutor saves
    // exercise 1 (byte 0).
    const char old = static_cast<char>(1 + rng() % 11);
    WriteFile(dir_ / "Paused.Dat", std::string(1, old));
    const pid_t pid = Start(script);
    ASSERT_GT(pid, 0);
    // A third of the kills fall in the first 5 ms, before the first save
    // (the tutor reaches it in about 10 ms), the others anywhere in the run.
    const unsigned delay = i % 3 == 0 ? rng() % 5'000 : 20'000 + rng() % 600'000;
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(pid, SIGKILL);
    const int status = Wait(pid);
    // It ran until it was killed: it never ended on its own.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill " << i << ": status " << status;

    const std::string saved = ReadFile(dir_ / "Paused.Dat");
    ASSERT_EQ(saved.size(), 1u) << "kill " << i;
    EXPECT_TRUE(saved[0] == old || saved[0] == '\0') << "kill " << i << ": byte " << int(saved[0]);
    (saved[0] == old ? sawOld : sawNew)++;

    // A temporary file left by the kill must never pass for a file the tutor
    // opens (names are matched without regard to case).
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = Upper(entry.path().filename().string());
      if (name == "PAUSED.DAT" || shipped_.count(name) != 0) continue;
      ++leftovers;
      EXPECT_NE(name.rfind("PAUSED.DAT", 0), std::string::npos) << "unexpected file " << name;
      fs::remove(entry.path());
    }
  }
  // The moments spread over the run: before the first save and after it.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
  std::printf("kills: %d, the old byte %d times, the new one %d times, %d temporary files left\n", kKills, sawOld,
              sawNew, leftovers);

  // The next run restores the saved exercise: F3 at the first blank.
  WriteFile(dir_ / "Paused.Dat", std::string(1, '\x04'));
  std::string restore;
  for (int i = 0; i < 6; ++i) restore += "wait 300\nkey Enter\n";
  restore += "wait 100\nkey F3\n";
  for (int i = 0; i < 2; ++i) restore += "wait 300\nkey Enter\n";
  restore += "wait 100\nkeys x\n";
  WriteFile(script, restore);
  const fs::path dumps = root_ / "dumps";
  fs::create_directories(dumps);
  const int status = Wait(Start(script, dumps));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  std::string last;
  for (const auto& entry : fs::directory_iterator(dumps)) {
    if (entry.path().extension() == ".txt" && entry.path().filename().string() > last) {
      last = entry.path().filename().string();
    }
  }
  ASSERT_FALSE(last.empty());
  EXPECT_NE(ReadFile(dumps / last).find("Ejercicio # 5 "), std::string::npos) << ReadFile(dumps / last);
}

}  // namespace
