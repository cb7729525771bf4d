// What every fuzz target shares: a working folder with the course's files,
// a fresh headless machine per input with a watchdog on virtual time, key
// scripts, and the course run from one exercise as the real course runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tutor {
class Course;
}  // namespace tutor

namespace fuzz {

// The input split into the file to read and a selector byte (its last byte),
// which picks an exercise, a record or an adapter. The seeds are real files
// with one selector byte appended.
struct Input {
  std::string_view file;
  std::uint8_t selector = 0;
  std::uint8_t selector2 = 0;  // the byte before the selector (SplitTwo only)
};
Input Split(const std::uint8_t* data, std::size_t size);
Input SplitTwo(const std::uint8_t* data, std::size_t size);

// Files given in place of the course's own for one run, by name.
using Files = std::map<std::string, std::string>;

// The process's working folder: a fresh temporary folder holding copies of
// the bundled course ($GRAFOLIN_COURSE_DIR, else the build's course folder).
// Before each run it is put back as copied, with `files` written over it;
// anything a run left (a saved exercise, a temporary file) is removed.
class Workspace {
 public:
  static Workspace& Get();
  const std::string& Path() const { return path_; }
  void Prepare(const Files& files);

 private:
  Workspace();
  std::string path_;
  std::map<std::string, std::string> originals_;
  std::vector<std::string> touched_;  // written over by the last run
};

// A key script: each event's keys arrive together, either when the program
// blocks for a key (AtBlock) or at a poll `ms` of virtual time after the
// previous event (Poll), as the title screens and animations take them.
class Script {
 public:
  Script& AtBlock(std::string_view keys);
  Script& Poll(std::string_view keys, unsigned ms);
  Script& Extended(std::uint8_t scanCode);  // at a block
  // Each byte of `keys` its own event at a block.
  Script& Each(std::string_view keys);
  Script& Repeat(int times, const std::function<void(Script&)>& add);
  struct Event {
    std::string keys;
    unsigned afterMs;
  };
  const std::vector<Event>& Events() const { return events_; }

 private:
  std::vector<Event> events_;
};

enum class Outcome { kReturned, kScriptEnded, kExited, kRunError };

// Runs `body` on a fresh machine (current, headless, in the workspace, on
// `adapter`) fed by `script`, with the tutor's program state reset. Exit and
// RunError end the run, so do the end of the script and the grace after it;
// keys left untaken for two virtual minutes are a hang and abort the process.
Outcome RunProgram(const Script& script, const std::function<void()>& body,
                   const std::string& adapter = "vga");

// The course from exercise `first` (0-11) as RunCourse goes on after its
// welcome: record, attempt, repeat or the next exercise; at most `attempts`.
void RunExercises(std::uint8_t first, int attempts);

// Keys that answer the blanks of exercise `index` (some right, some wrong),
// as the exercises' letter groups take them.
std::string AnswerKeys(std::uint8_t index);

// The keys of an attempt: the title screen, answers with help, stepping
// back, saving and the leave dialog among them, then many Enters for the
// grade, the review and the rule cards.
Script AttemptScript(std::uint8_t index, bool restoreFirst = false);

// A short exercise text: twelve sections of a few blanks each, so that a
// short script reaches the grade, the review and the rule cards.
std::string TinyExerciseTexts();

// A course standing at exercise `index` (0-11) on its page background, in
// text mode 3, as an attempt leaves it for the rule cards and practices.
// False when the catalogue cannot be opened.
bool OpenCourseAt(tutor::Course& course, std::uint8_t index);

// Extended-key bytes.
std::string Ext(std::uint8_t scanCode);

}  // namespace fuzz
