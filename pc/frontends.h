// The front ends' factories and the options Boot hands them. One front end is
// made per run, from the machine layer's command-line options (pc/options.h).
#pragma once

#include <memory>
#include <string>

#include "pc/install_dir.h"
#include "pc/machine.h"

namespace pc {

struct Options {
  std::string program;               // "tutor", "navhint": for messages
  std::string display;               // "terminal", "window" or "headless" (never empty after Boot)
  std::string adapter = "vga";       // vga, ega, cga, herc
  std::string graphics = "auto";     // terminal graphic screens: auto, sixel, kitty, symbols
  std::string scriptFile;            // headless: key script (empty: no keys)
  std::string dumpDir;               // headless: screen dumps at each key wait (empty: none)
  std::string wavFile;               // headless: what sounded, written at exit (empty: none)
  std::string toneFile;              // headless: tone log, written at exit (empty: none)
  TimeOfDay timeOfDay{12, 0, 0, 0};  // headless: time of day at virtual time 0
  Date today{};                      // headless and the report: today's date (year 0: the host's)
  CourseOptions course;              // --learner, --exercise, --show-answers, --report, --format
  bool verbose = false;              // without a sound device, what the audio libraries said
};

// Each factory returns nullptr when its display cannot be opened (no
// terminal on stdin/stdout, no window system, an unreadable script), after
// saying why on stderr.
std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(const Options& options);
std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(const Options& options);
#if defined(GRAFOLIN_WITH_SDL)
// `noDisplay`, when given, is set where no window system answered (as
// opposed to SDL2 missing or a window refused).
std::unique_ptr<FrontEnd> MakeWindowFrontEnd(const Options& options, bool* noDisplay = nullptr);
#endif
#if defined(__EMSCRIPTEN__)
// The web page (pc/web/): the only display of a WebAssembly build.
std::unique_ptr<FrontEnd> MakeWebFrontEnd(const Options& options);
// The page's working folder, made before the machine starts: the course and
// the files of `learner` (a checked name; "" for the single learner) from
// the browser's storage, or for the report every named learner's files,
// found under the folder it returns as learnersDir. The page chooses the
// course (its address's ?course=N, a class's on the class server): `course`
// takes it.
RunFolders PrepareWebFolders(CourseOptions& course);
#endif

}  // namespace pc
