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
    std::string pattern = (fs::temp_directory_path() / "grafolin-soak-XXXXXX").string();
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

// The stream: mostly the letters and signs the twelve exercises answer with,
// Enter (dialogs, the colour exercises), arrows and the function keys, now
// and then Esc (which with Enter after it leaves the course) and pairs that
// matter: F2 then Esc (finish the exercise with this page), Esc Esc (stay).
// Most keys come after a short pause, some in a burst (taken by polls and
// keyboard flushes, as a hasty learner's), some only when the tutor waits.
class KeyStream {
 public:
  explicit KeyStream(std::uint64_t seed) : rng_(static_cast<std::mt19937::result_type>(seed)) {}

  void AddTo(pc::testing::TestMachine& machine, std::uint64_t count) {
    static const std::string kAnswers = "bvlyrgjBVLYRGJ'^+?!.,";
    static const std::string kAccented = "\xA0\x82\xA1\xA2\xA3\xA4\x81\xA5\x90\xA8\xAD";
    static const std::uint8_t kMoves[] = {pc::scan::Left, pc::scan::Right, pc::scan::Up, pc::scan::Down,
                                          pc::scan::PgUp, pc::scan::PgDn};
    for (std::uint64_t n = 0; n < count;) {
      const int pick = Below(1000);
      std::string keys;
      if (pick < 380) {
        keys = kAnswers[Below(static_cast<int>(kAnswers.size()))];
      } else if (pick < 430) {
        keys = kAccented[Below(static_cast<int>(kAccented.size()))];
      } else if (pick < 470) {
        keys = static_cast<char>('a' + Below(26));
      } else if (pick < 670) {
        keys = "\r";
      } else if (pick < 720) {
        keys = " ";
      } else if (pick < 830) {
        keys = Ext(kMoves[Below(6)]);
      } else if (pick < 860) {
        keys = Ext(pc::scan::F1);
      } else if (pick < 890) {
        keys = Ext(pc::scan::F2);
      } else if (pick < 920) {
        keys = Ext(pc::scan::F3);
      } else if (pick < 935) {
        keys = "\x1b";
      } else if (pick < 950) {
        Add(machine, Ext(pc::scan::F2), n);
        keys = "\x1b";
      } else if (pick < 965) {
        Add(machine, "\x1b", n);
        keys = "\x1b";
      } else if (pick < 985) {
        keys = "\t";
      } else {
        keys = static_cast<char>(Below(32));
      }
      Add(machine, keys, n);
    }
  }

 private:
  static std::string Ext(std::uint8_t scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void Add(pc::testing::TestMachine& machine, const std::string& keys, std::uint64_t& n) {
    const int pace = Below(100);
    const unsigned afterMs = pace < 70 ? 300 + Below(1200) : pace < 90 ? Below(100) : 600'000;
    machine.Keys(keys, afterMs);
    ++n;
  }

  std::mt19937 rng_;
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
  KeyStream(seed).AddTo(machine, keys);

  // What the learner saw: the exercises whose page came up, and screens
  // with something outside the shown memory (the monochrome memory is never
  // shown in colour mode and must stay as the machine made it).
  std::set<int> exercisesSeen;
  int graphicWaits = 0;
  int strayWrites = 0;
  machine.OnKeyWait([&](const pc::Machine& m) {
    if (m.graphicsShown) ++graphicWaits;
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
    const std::size_t before = machine.PendingEvents();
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
    if (!ended && machine.PendingEvents() == before) {
      ADD_FAILURE() << "run " << runs << " took no key";
      ended = true;
    }
  }
  EXPECT_EQ(machine.PendingEvents(), 0u) << "keys left over";
  EXPECT_EQ(strayWrites, 0) << "screens with a byte written outside the shown memory";

  std::string seen;
  for (int e : exercisesSeen) seen += std::to_string(e) + " ";
  std::printf("soak: %llu keys (seed %llu): %d runs (%d ended by the learner), %d key waits, %d on graphic "
              "screens, %llu s of virtual time; exercises seen: %s\n",
              static_cast<unsigned long long>(keys), static_cast<unsigned long long>(seed), runs, finished,
              machine.KeyWaits(), graphicWaits, static_cast<unsigned long long>(machine.NowMs() / 1000),
              seen.c_str());
  // The stream is long enough to visit every exercise.
  if (keys >= 5000) EXPECT_EQ(exercisesSeen.size(), 12u) << "exercises seen: " << seen;
}

}  // namespace
