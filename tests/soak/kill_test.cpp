// Nothing lost: the real tutor, saving the exercise with F2 over and over,
// is killed with SIGKILL at random moments; "Paused.Dat" must then hold one
// byte, the old value or the new one, and nothing left behind may stand in
// the way of the next run, which restores the saved exercise with F3.
// The script holds saves for several times the latest kill at the speed the
// disk shows in a first timed run, so the tutor is still saving when it is
// killed, on a slow disk as on a tmpfs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

#include "tests/built_tutor.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::WriteFile;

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
    testsupport::BuiltTutor built;
    ASSERT_TRUE(testsupport::FindBuiltTutor(built));
    tutor_ = built.tutor;
    const fs::path course = built.course;
    root_ = testsupport::MakeTempFolder("kill");
    ASSERT_FALSE(root_.empty());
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

  // Seconds from start to end of a run of the script in `path`.
  double TimedRun(const fs::path& path) {
    const auto start = std::chrono::steady_clock::now();
    Wait(Start(path));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // How long the tutor takes to reach its first save, and enough saves to
  // last `factor` times `latest` (never fewer than 4000), timed on this disk.
  struct Timing {
    std::chrono::microseconds firstSave;
    int saves;
  };
  Timing TimeSaves(std::chrono::microseconds latest, double factor) {
    constexpr int kTimed = 500;
    const fs::path script = root_ / "timing.txt";
    WriteFile(script, SavingScript(0));
    const double none = TimedRun(script);
    WriteFile(script, SavingScript(kTimed));
    const double some = TimedRun(script);
    const double perSave = std::max((some - none) / kTimed, 1e-6);
    const double wanted = factor * std::chrono::duration<double>(latest).count() / perSave;
    return {std::chrono::microseconds(static_cast<long>(none * 1e6)),
            static_cast<int>(std::clamp(wanted, 4000.0, 2e6))};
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
  constexpr auto kLatestKill = std::chrono::microseconds(620'000);
  const Timing timing = TimeSaves(kLatestKill, 8);
  const fs::path script = root_ / "save.txt";
  WriteFile(script, SavingScript(timing.saves));
  // Every other kill comes around the first save, the rest any time after.
  const long early = std::clamp<long>(2 * timing.firstSave.count(), 1000, kLatestKill.count() / 2);
  std::printf("%d saves in the script, the first after %ld us\n", timing.saves,
              long(timing.firstSave.count()));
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
    const long at = i % 2 == 0 ? rng() % early : early + rng() % (kLatestKill.count() - early);
    std::this_thread::sleep_for(std::chrono::microseconds(at));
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
  std::printf("kills: %d, the old byte %d times, the new one %d times, %d temporary files left\n", kKills,
              sawOld, sawNew, leftovers);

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
