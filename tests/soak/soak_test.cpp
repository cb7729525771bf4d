// The soak: the whole tutor (file check, course, goodbye) run in-process on
// a headless machine in a copy of the bundled course, fed a seeded random
// stream of keys; each run that ends is followed by a new one until the keys
// are used up. Every key must be taken within a bound of virtual time, no
// run may end in a run-time error, and nothing may be written outside the
// shown screen. GRAFOLIN_SOAK_KEYS (default 5000) and GRAFOLIN_SOAK_SEED
// (default 1) set the length and the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "pc/pc.h"
#include "pc/testing.h"
#include "tutor/course/startup.h"
#include "tutor/program_state.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

class CourseCopy {
 public:
  explicit CourseCopy(const fs::path& from) {
    // In memory where there is such a folder: saving syncs the file to disk.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "grafolin-soak-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (const auto& entry : fs::directory_iterator(from)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
  }
  ~CourseCopy() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The learner: a seeded random choice of key each time the tutor has taken
// the last one, weighted by what the screen shows: on an exercise page
// mostly the letters and signs of that exercise (right or wrong), Enter
// (dialogs, the colour exercises), arrows and the function keys, accented
// and other letters; now and then Esc (which with Enter after it leaves the
// course) and the pairs that matter: F2 then Esc (the exercise ends with
// this page), Esc Esc (stay). On a graphic screen mostly Enter. Most keys
// come after a short pause, some in a burst (taken by polls and keyboard
// flushes, as a hasty learner's), some only when the tutor waits for them.
class Learner {
 public:
  Learner(std::uint64_t seed, std::uint64_t keys)
      : rng_(static_cast<std::mt19937::result_type>(seed)), left_(keys) {}

  std::uint64_t Left() const { return left_; }

  void Feed(pc::testing::TestMachine& machine) {
    if (left_ == 0) return;
    const pc::Machine& m = machine.machine();
    // The first key on a text screen after a graphic one comes after a look
    // at the page: the tutor takes a key pressed sooner for the title's own.
    reading_ = shownGraphics_ && !m.graphicsShown;
    shownGraphics_ = m.graphicsShown;
    if (m.graphicsShown) {
      Add(machine, Below(10) < 8 ? "\r" : std::string(1, static_cast<char>('a' + Below(26))));
      return;
    }
    const std::string prompt = machine.TextRow(pc::kRows);
    if (OnScreen(machine, "Use PgUp")) {  // the help viewer: paging, then Esc
      const int pick = Below(20);
      Add(machine, pick < 7 ? "\x1b" : pick < 17 ? Ext(pc::scan::PgDn - (pick % 2) * 8) : "x");
      return;
    }
    if (prompt.find("realizar una pr") != std::string::npos && Below(10) < 4) {
      Add(machine, "\x1b");  // enough of this rule's practice
      return;
    }
    static const std::string kAccented = "\xA0\x82\xA1\xA2\xA3\xA4\x81\xA5\x90\xA8\xAD";
    static const std::uint8_t kMoves[] = {pc::scan::Left, pc::scan::Right, pc::scan::Up,
                                          pc::scan::Down, pc::scan::PgUp,  pc::scan::PgDn};
    const std::string letters = ExerciseLetters(machine.TextRow(3));
    const int pick = Below(1000);
    if (pick < 600) {
      Add(machine, std::string(1, letters[Below(static_cast<int>(letters.size()))]));
    } else if (pick < 740) {
      Add(machine, "\r");
    } else if (pick < 770) {
      Add(machine, " ");
    } else if (pick < 810) {
      Add(machine, Ext(kMoves[Below(6)]));
    } else if (pick < 825) {
      Add(machine, Ext(pc::scan::F1));
    } else if (pick < 828) {
      Add(machine, Ext(pc::scan::F2));
    } else if (pick < 866) {
      Add(machine, Ext(pc::scan::F3));
    } else if (pick < 878) {
      Add(machine, "\x1b");
    } else if (pick < 884) {
      Add(machine, Ext(pc::scan::F2));
      Add(machine, "\x1b");
    } else if (pick < 892) {
      Add(machine, "\x1b");
      Add(machine, "\x1b");
    } else if (pick < 936) {
      Add(machine, std::string(1, kAccented[Below(static_cast<int>(kAccented.size()))]));
    } else if (pick < 976) {
      Add(machine, std::string(1, static_cast<char>(Below(2) ? 'a' + Below(26) : 'A' + Below(26))));
    } else if (pick < 988) {
      Add(machine, "\t");
    } else {
      Add(machine, std::string(1, static_cast<char>(1 + Below(31))));
    }
  }

 private:
  // The keys that answer the exercise the header names; all of them before
  // the first exercise page.
  static std::string ExerciseLetters(const std::string& header) {
    const std::size_t at = header.find("Ejercicio # ");
    const int number = at == std::string::npos ? 0 : std::atoi(header.c_str() + at + 12);
    switch (number) {
      case 1:
      case 2: return "bvBV";
      case 3:
      case 4: return "lyLY";
      case 5:
      case 6: return "rR";
      case 7:
      case 8: return "gjGJ";
      case 9:
      case 10: return "'^\r";
      case 11: return "+\r";
      case 12: return "?!.,";
      default: return "bvlyrgj'^+?!.,";
    }
  }

  static bool OnScreen(const pc::testing::TestMachine& machine, std::string_view text) {
    for (int row = 1; row <= pc::kRows; ++row) {
      if (machine.TextRow(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  static std::string Ext(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void Add(pc::testing::TestMachine& machine, const std::string& keys) {
    if (left_ == 0) return;
    const int pace = Below(100);
    unsigned afterMs = pace < 70 ? 300 + Below(1200) : pace < 90 ? Below(100) : 600'000;
    if (reading_) afterMs = std::max(afterMs, 1000u + static_cast<unsigned>(Below(2000)));
    machine.Keys(keys, afterMs);
    --left_;
  }

  std::mt19937 rng_;
  std::uint64_t left_;
  bool shownGraphics_ = false;
  bool reading_ = false;
};

TEST(Soak, RandomKeysThroughTheWholeCourse) {
  const char* courseDir = std::getenv("GRAFOLIN_COURSE_DIR");
  if (courseDir == nullptr || !fs::exists(fs::path(courseDir) / "GF_EXA.DAT")) {
    GTEST_SKIP() << "the bundled course is not built";
  }
  const std::uint64_t keys = EnvNumber("GRAFOLIN_SOAK_KEYS", 5000);
  const std::uint64_t seed = EnvNumber("GRAFOLIN_SOAK_SEED", 1);
  CourseCopy course(courseDir);
  std::mt19937 pausedRng(static_cast<std::mt19937::result_type>(seed * 7919));

  pc::testing::TestMachine machine("vga", course.Path().string());
  machine.ThrowOnExit();
  // A key waits two virtual minutes at most (a tune, a flash or a title
  // screen never takes that long); the title screens' own end (about 30 s
  // of scattering) is not cut short after the last key.
  machine.LimitKeyTime(120'000, 60'000);
  Learner learner(seed, keys);
  machine.FeedKeys([&learner](pc::testing::TestMachine& m) { learner.Feed(m); });

  // What the learner saw: the exercises whose page came up, and screens
  // with something outside the shown memory (the monochrome memory is never
  // shown in colour mode and must stay as the machine made it).
  std::set<int> exercisesSeen;
  int graphicWaits = 0;
  int strayWrites = 0;
  std::map<std::string, int> screensSeen;
  static const std::string kScreens[] = {"Evaluando", "Regla # ",    "Práctica de la regla",
                                         "Siguiente", "Restaurando", "exitosamente grabado",
                                         "Use PgUp"};
  const bool trace = std::getenv("GRAFOLIN_SOAK_TRACE") != nullptr;
  machine.OnKeyWait([&](const pc::Machine& m) {
    if (trace) {
      std::string a = machine.TextRow(12), b = machine.TextRow(25), c = machine.TextRow(3);
      std::printf("wait g%d |%s|%s|%s\n", m.graphicsShown ? 1 : 0, c.substr(0, 60).c_str(), a.c_str(),
                  b.c_str());
    }
    if (m.graphicsShown) ++graphicWaits;
    for (int row = 1; row <= pc::kRows; ++row) {
      const std::string text = machine.TextRow(row);
      for (const std::string& marker : kScreens) {
        if (text.find(marker) != std::string::npos) ++screensSeen[marker];
      }
    }
    const std::string header = machine.TextRow(3);
    if (const std::size_t at = header.find("Ejercicio # "); at != std::string::npos) {
      exercisesSeen.insert(std::atoi(header.c_str() + at + 12));
    }
    if (m.videoMode != 7) {
      for (std::size_t i = 0; i < pc::kScreenBytes; i += 2) {
        if (m.monoMemory[i] != ' ' || m.monoMemory[i + 1] != 0x07) {
          ++strayWrites;
          break;
        }
      }
    }
    EXPECT_TRUE(m.cursorColumn >= 1 && m.cursorColumn <= pc::kColumns && m.cursorRow >= 1 &&
                m.cursorRow <= pc::kRows)
        << "cursor at " << m.cursorColumn << "," << m.cursorRow;
  });

  int runs = 0;
  int finished = 0;
  bool ended = false;
  while (!ended) {
    // A learner who saved some exercise in an earlier session: F3 in the
    // stream takes the course there, so every exercise gets its turn.
    {
      std::ofstream saved(course.Path() / "Paused.Dat", std::ios::binary | std::ios::trunc);
      saved.put(static_cast<char>(pausedRng() % 12));
    }
    ++runs;
    const std::uint64_t before = learner.Left();
    tutor::ResetProgram();
    try {
      EXPECT_EQ(tutor::TutorMain(), 0);
      ++finished;
    } catch (const pc::testing::ScriptEnded&) {
      ended = true;
    } catch (const pc::testing::ProgramExited& exited) {
      ADD_FAILURE() << "run " << runs << " ended with " << (exited.runError ? "run-time error " : "exit ")
                    << exited.status;
      ended = true;
    } catch (const pc::testing::KeyTimeExceeded& hang) {
      ADD_FAILURE() << "run " << runs << ": keys left untaken for " << hang.waitingMs << " ms at "
                    << hang.atMs << " ms of virtual time";
      ended = true;
    }
    // Every run takes keys: a run that ends without one would go round forever.
    if (!ended && learner.Left() == before) {
      ADD_FAILURE() << "run " << runs << " took no key";
      ended = true;
    }
  }
  EXPECT_EQ(learner.Left(), 0u) << "keys left over";
  EXPECT_EQ(strayWrites, 0) << "screens with a byte written outside the shown memory";

  std::string seen;
  for (int e : exercisesSeen) seen += std::to_string(e) + " ";
  std::string screens;
  for (const auto& [marker, count] : screensSeen)
    screens += "\"" + marker + "\" " + std::to_string(count) + ", ";
  std::printf(
      "soak: %llu keys (seed %llu): %d runs (%d ended by the learner), %d key waits, %d on graphic "
      "screens, %llu s of virtual time; exercises seen: %s; key waits on: %s\n",
      static_cast<unsigned long long>(keys), static_cast<unsigned long long>(seed), runs, finished,
      machine.KeyWaits(), graphicWaits, static_cast<unsigned long long>(machine.NowMs() / 1000), seen.c_str(),
      screens.c_str());
  // The learner gets around: most exercises and a grade in the short soak,
  // every exercise, rule card and practice in a long one.
  if (keys >= 5000) {
    EXPECT_GE(exercisesSeen.size(), 10u) << "exercises seen: " << seen;
    EXPECT_GT(screensSeen["Evaluando"], 0);
  }
  if (keys >= 50000) {
    EXPECT_EQ(exercisesSeen.size(), 12u) << "exercises seen: " << seen;
    EXPECT_GT(screensSeen["Regla # "], 0);
    EXPECT_GT(screensSeen["Práctica de la regla"], 0);
  }
}

}  // namespace
