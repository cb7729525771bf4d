// The shared part of the fuzz targets: the working folder, the machine per
// input with its watchdog, key scripts and the course run from an exercise.
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "pc/pc.h"
#include "pc/testing.h"
#include "tutor/course/course_state.h"
#include "tutor/program_state.h"
#include "tutor/screen/screen.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// A key "at a block" is due so late that no poll of a title screen or a
// tune takes it; the program gets it when it blocks for a key.
constexpr unsigned kAtBlockMs = 600'000;
// The watchdog: keys untaken this long are a hang; after the last key this
// much virtual time ends the run even while the program only polls.
constexpr unsigned kKeyLimitMs = 120'000;
constexpr unsigned kGraceMs = 5'000;

// Binary mode here and in WriteBytes keeps CR LF pairs and control bytes as they are. A file that
// cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string CourseDir() {
  // A variable that is set but empty counts as unset, so the build's folder is used. With neither,
  // the result is empty and the Workspace constructor copies nothing.
  if (const char* dir = std::getenv("GRAFOLIN_COURSE_DIR"); dir != nullptr && *dir != '\0') return dir;
#ifdef GRAFOLIN_FUZZ_COURSE_DIR
  return GRAFOLIN_FUZZ_COURSE_DIR;
#else
  return {};
#endif
}

// The error_code form does not throw on file system errors; this runs from an atexit handler,
// where an escaping exception would terminate the process.
void RemoveFolder(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

}  // namespace

// ---------------------------------------------------------------- input

Input Split(const std::uint8_t* data, std::size_t size) {
  // `file` is a view into the fuzzer's buffer, so the targets copy it into a std::string for
  // Prepare. The bytes 41 42 07 give file "AB" and selector 7; empty input gives an empty file and
  // selector 0.
  Input in;
  if (size == 0) return in;
  in.selector = data[size - 1];
  in.file = std::string_view(reinterpret_cast<const char*>(data), size - 1);
  return in;
}

Input SplitTwo(const std::uint8_t* data, std::size_t size) {
  Input in = Split(data, size);
  // A one-byte input leaves nothing after Split, so selector2 stays 0. The bytes 41 42 07 give
  // selector 7, selector2 0x42 and file "A".
  if (!in.file.empty()) {
    in.selector2 = static_cast<std::uint8_t>(in.file.back());
    in.file.remove_suffix(1);
  }
  return in;
}

bool OpenCourseAt(tutor::Course& course, std::uint8_t index) {
  pc::SetVideoMode(3);
  // The catalogue has to be open before a record can be read from it. On failure the index is left
  // alone, but the video mode has already been set.
  if (course.catalogue.Open("GF_EXA.DAT", tutor::kExerciseRecordSize) != pc::kOk) return false;
  course.exerciseIndex = index;
  course.ReadExerciseRecord(index);
  tutor::LoadScreenFile("GF_PRES.SCR");
  return true;
}

std::string Ext(std::uint8_t scanCode) {
  // Built by count, because a "\0" literal would convert to an empty string and lose the zero that
  // marks an extended key.
  std::string bytes(1, '\0');
  bytes += static_cast<char>(scanCode);
  return bytes;
}

// ---------------------------------------------------------------- workspace

Workspace& Workspace::Get() {
  static Workspace* workspace = new Workspace();  // lives until the process ends
  return *workspace;
}

Workspace::Workspace() {
  // In memory where there is such a folder: F2 syncs the saved file to disk.
  std::error_code memory;
  const fs::path base =
      fs::is_directory("/dev/shm", memory) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "grafolin-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards. The name is
  // unique, which keeps fuzz processes running side by side out of each other's files.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("fuzz: mkdtemp");
    std::abort();
  }
  path_ = pattern;
  // atexit takes a plain function pointer, so the lambda can capture nothing and reads the path
  // from this static. It must be constructed before atexit is called: exit work runs in reverse
  // order, so the handler then runs before the string is destroyed.
  static std::string removeAtExit;
  removeAtExit = path_;
  std::atexit([] { RemoveFolder(removeAtExit); });

  const std::string course = CourseDir();
  std::error_code ec;
  if (!course.empty() && fs::is_directory(course, ec)) {
    for (const auto& entry : fs::directory_iterator(course)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      // Build files that sit beside the course data are not part of the course and stay out of the
      // copies.
      if (name == "Makefile" || entry.path().extension() == ".cmake" ||
          entry.path().extension() == ".stamp") {
        continue;
      }
      originals_[name] = ReadBytes(entry.path());
    }
  }
  // Only a warning: the run goes on with just the files that each Prepare call writes.
  if (originals_.empty()) {
    std::fprintf(stderr, "fuzz: no course files in \"%s\" (set GRAFOLIN_COURSE_DIR)\n", course.c_str());
  }
  for (const auto& [name, bytes] : originals_) WriteBytes(fs::path(path_) / name, bytes);
}

void Workspace::Prepare(const Files& files) {
  // Whatever the last run changed or made goes back to the course as shipped.
  for (const auto& entry : fs::directory_iterator(path_)) {
    // Names outside originals_ go, including files given to the last run that the course does not
    // have. That is why the next loop needs to handle course files only.
    if (originals_.count(entry.path().filename().string()) == 0) {
      std::error_code ec;
      fs::remove_all(entry.path(), ec);
    }
  }
  for (const std::string& name : touched_) {
    const auto it = originals_.find(name);
    // A course file replaced last time gets its own bytes back, unless this run replaces it again,
    // when the loop below writes it anyway.
    if (files.count(name) == 0 && it != originals_.end()) WriteBytes(fs::path(path_) / name, it->second);
  }
  // Cleared only after the restore above has used the old names; from here it collects this run's
  // names for the next call.
  touched_.clear();
  for (const auto& [name, bytes] : files) {
    WriteBytes(fs::path(path_) / name, bytes);
    touched_.push_back(name);
  }
}

// ---------------------------------------------------------------- scripts

Script& Script::AtBlock(std::string_view keys) {
  events_.push_back(Event{std::string(keys), kAtBlockMs});
  return *this;
}

Script& Script::Poll(std::string_view keys, unsigned ms) {
  events_.push_back(Event{std::string(keys), ms});
  return *this;
}

Script& Script::Extended(std::uint8_t scanCode) { return AtBlock(Ext(scanCode)); }

Script& Script::Each(std::string_view keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // An extended key stays one event.
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      AtBlock(keys.substr(i, 2));
      ++i;
    } else {
      AtBlock(keys.substr(i, 1));
    }
  }
  return *this;
}

Script& Script::Repeat(int times, const std::function<void(Script&)>& add) {
  for (int i = 0; i < times; ++i) add(*this);
  return *this;
}

std::string AnswerKeys(std::uint8_t index) {
  // The zero inside this string survives concatenation, and Script::Each keeps it with its scan
  // code: the keys for exercises 4 and 5 are 8 bytes but 7 events.
  const std::string right = Ext(pc::scan::Right);
  switch (index) {
    case 0:
    case 1: return "bvbx";
    case 2:
    case 3: return "lyly";
    case 4:
    case 5: return "r\rr" + right + "\rR\r";
    case 6:
    case 7: return "gjgj";
    case 8:
    case 9: return "'\r^'";
    case 10: return "+\r+ ";
    default: return "?.,!";
  }
}

// The order follows the course's screens, so a key added or dropped shifts what later keys answer.
// For a four-key exercise the script has 113 events, or 116 with restoreFirst, which adds F3 and a
// second title. The answers stay those of `index` even if the restored file names another
// exercise.
Script AttemptScript(std::uint8_t index, bool restoreFirst) {
  const std::string answers = AnswerKeys(index);
  Script s;
  const auto title = [](Script& t) { t.Poll("\r", 200).Poll("\r", 200); };
  title(s);
  if (restoreFirst) {
    s.Extended(pc::scan::F3);
    title(s);
  }
  s.Each(answers).Each(answers);
  s.Extended(pc::scan::F1)
      .Extended(pc::scan::PgDn)
      .Extended(pc::scan::Down)
      .Extended(pc::scan::Up)
      .AtBlock("\x1b");
  s.Each(answers);
  s.Extended(pc::scan::Left).Extended(pc::scan::Up).Each(answers);
  s.Extended(pc::scan::F2).AtBlock("\r");
  s.AtBlock("\x1b").AtBlock("\x1b");
  s.Repeat(8, [&](Script& t) { t.Each(answers); });
  // The grade, the review, the rule cards and their practices.
  s.Repeat(6, [&](Script& t) { t.AtBlock("\r").AtBlock("\r").Each(answers).AtBlock(" "); });
  s.Repeat(10, [](Script& t) { t.AtBlock("\r"); });
  return s;
}

std::string TinyExerciseTexts() {
  // Some literals are split after a hex escape because the escape takes every hex digit that
  // follows: "\xA1" joined to "a" would read as one number too big for a char.
  const std::vector<std::vector<std::string>> sections = {
      {"Ha_\xA1"
       "a una _ez un _arco = barco\xFA"
       "en el r\xA1o.",
       "_amos a _er."},
      {"La _aca _ebe agua.", "_uen _iaje."},
      {"La _u_ia ca_\xA2 en la ca_e.", "_o _ego."},
      {"El _a_o de la ca_e.", "Ma_o."},
      {"El pe_o co_e po_ la ca_e.", "_osa."},
      {"La gue_a es ca_a.", "Pe_o."},
      {"El _eneral _ugaba con _ente.", "_ira."},
      {"Co_e el _arro.", "Ro_o."},
      {"canci\xFDo\xFDn \xFD"
       "a\xFDrbol pin\xFDu\xFDino",
       "m\xFD"
       "a\xFDs"},
      {"\xFDo\xFDjo r\xFD"
       "a\xFDpido",
       "t\xFDu\xFD"},
      {"\xFDm\xFD"
       "adrid es la capital de \xFD"
       "e\xFDspa\xA4"
       "a",
       "\xFDj\xFDuan"},
      {"\xFD_\xFD"
       "D\xA2nde est\xA0s\xFD_\xFD Ya lleg\xA2\xFD_\xFD",
       "\xFD_\xFDHola\xFD_\xFD"},
  };
  std::string bytes;
  for (const auto& section : sections) {
    for (const std::string& paragraph : section) bytes += paragraph + "\r\n";
    // A line holding only FE closes each section, the last one too. Twelve sections of two
    // paragraphs make 36 lines.
    bytes += "\xFE\r\n";
  }
  return bytes;
}

// ---------------------------------------------------------------- runs

Outcome RunProgram(const Script& script, const std::function<void()>& body, const std::string& adapter) {
  pc::testing::TestMachine machine(adapter, Workspace::Get().Path());
  // Turns the program's exit and run-time errors into the ProgramExited exception caught below, so
  // one input cannot end the whole fuzzing process.
  machine.ThrowOnExit();
  machine.LimitKeyTime(kKeyLimitMs, kGraceMs);
  for (const Script::Event& event : script.Events()) machine.Keys(event.keys, event.afterMs);
  if (const char* v = std::getenv("GRAFOLIN_FUZZ_VERBOSE"); v != nullptr && std::string_view(v) == "2") {
    // The prompt row and the middle of the screen at every key wait.
    machine.OnKeyWait([&machine](const pc::Machine& m) {
      const auto trimmed = [&](int row) {
        std::string text = machine.TextRow(row);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
      };
      std::fprintf(stderr, "  wait %d g%d | %s | %s | %s\n", machine.KeyWaits(), m.graphicsShown ? 1 : 0,
                   trimmed(3).c_str(), trimmed(12).c_str(), trimmed(25).c_str());
    });
  }
  // The tutor's state outlives a run, since all inputs share one process. Without the reset a
  // result could depend on the inputs before it and not be reproducible alone.
  tutor::ResetProgram();
  Outcome outcome = Outcome::kReturned;
  int status = 0;
  try {
    body();
  } catch (const pc::testing::ScriptEnded&) {
    // The usual end for a body that still wants keys, not a failure.
    outcome = Outcome::kScriptEnded;
  } catch (const pc::testing::ProgramExited& exited) {
    outcome = exited.runError ? Outcome::kRunError : Outcome::kExited;
    status = exited.status;
  } catch (const pc::testing::KeyTimeExceeded& hang) {
    std::fprintf(stderr, "fuzz: hang: keys left untaken for %llu ms of virtual time (at %llu ms)\n",
                 static_cast<unsigned long long>(hang.waitingMs), static_cast<unsigned long long>(hang.atMs));
    // Aborting makes the fuzzer report the input as a crash and keep it.
    std::abort();
  }
  // The monochrome memory is never shown in colour mode: a byte written
  // there is a write outside the screen the program meant.
  const pc::Machine& m = machine.machine();
  // The machine outlives the try block, so runs cut short by an exception are checked too. Cells
  // are two bytes, character then attribute, and an untouched one is a space with 07. Mode 7 is
  // the monochrome text mode, where this memory is the screen, so the check is skipped if the run
  // ended in it.
  for (std::size_t i = 0; m.videoMode != 7 && i < pc::kScreenBytes; i += 2) {
    if (m.monoMemory[i] != ' ' || m.monoMemory[i + 1] != 0x07) {
      std::fprintf(stderr, "fuzz: a byte written outside the shown screen (monochrome memory %zu)\n", i);
      std::abort();
    }
  }
  // GRAFOLIN_FUZZ_VERBOSE tells how each run ended, to tune the scripts.
  if (std::getenv("GRAFOLIN_FUZZ_VERBOSE") != nullptr) {
    // Indexed by the Outcome value, so the names must keep the order of that enum.
    static constexpr const char* kNames[] = {"returned", "script ended", "exit", "run-time error"};
    std::fprintf(stderr, "fuzz: %s %d after %d key waits, %llu ms, %zu of %zu events left\n",
                 kNames[static_cast<int>(outcome)], status, machine.KeyWaits(),
                 static_cast<unsigned long long>(machine.NowMs()), machine.PendingEvents(),
                 script.Events().size());
  }
  return outcome;
}

void RunExercises(std::uint8_t first, int attempts) {
  // The screen as start-up leaves it for the course.
  pc::SetVideoMode(2);
  tutor::PaperScheme(1);
  pc::ClearScreen();
  pc::SetVideoMode(3);
  tutor::Course course;
  if (const int rc = course.catalogue.Open("GF_EXA.DAT", tutor::kExerciseRecordSize); rc != pc::kOk) {
    // Surfaces as ProgramExited, so this function relies on running inside RunProgram.
    pc::RunError(rc);
  }
  course.exerciseIndex = first;
  // Repeats use up attempts too. From exercise 4 with three attempts, finishing 4, repeating 5 and
  // then finishing 5 stops with the index at 6.
  for (int a = 0; a < attempts && course.exerciseIndex < tutor::kExerciseCount; ++a) {
    // Read again on every pass from the course's own index, which the loop advances and a restored
    // exercise can change during an attempt.
    course.ReadExerciseRecord(course.exerciseIndex);
    const tutor::AttemptOutcome outcome = course.Attempt();
    if (outcome == tutor::AttemptOutcome::kLeft) return;
    if (outcome == tutor::AttemptOutcome::kFinished) ++course.exerciseIndex;
  }
}

}  // namespace fuzz
