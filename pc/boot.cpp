// Start of a program on the machine layer: the options, the choice of front
// end, and the machine that pc.h's functions act on from then on.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "pc/frontends.h"
#include "pc/install_dir.h"
#include "pc/messages.h"
#include "pc/options.h"

namespace pc {
namespace {

constexpr int kExitUsage = 64;
// Nothing to show the program on: no terminal, no display, no key script.
constexpr int kExitNoDisplay = 69;

// `noDisplay` is set where a window found no display that answers.
std::unique_ptr<FrontEnd> MakeFrontEnd(const std::string& display, const Options& options, bool& noDisplay) {
#if defined(__EMSCRIPTEN__)
  // In a browser the page is the only display.
  (void)display;
  (void)noDisplay;
  return MakeWebFrontEnd(options);
#else
  if (display == "terminal") return MakeTerminalFrontEnd(options);
#if defined(GRAFOLIN_WITH_SDL)
  if (display == "window") return MakeWindowFrontEnd(options, &noDisplay);
#else
  (void)noDisplay;
  if (display == "window") {
    std::fputs(Tr("%s: this build has no window front end\n", {options.program}).c_str(), stderr);
    return nullptr;
  }
#endif
  return MakeHeadlessFrontEnd(options);
#endif
}

bool HasWindowSystem() {
#if defined(GRAFOLIN_WITH_SDL)
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
#else
  return false;
#endif
}

// Without --display: the terminal when started from one, else a window where
// a window system is there, else headless.
std::string DefaultDisplay() {
#if defined(__EMSCRIPTEN__)
  return "web";
#endif
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return "terminal";
  if (HasWindowSystem()) return "window";
  return "headless";
}

// A program started where it can show nothing, and without a script that
// would run it headless, would end at its first wait for a key without a
// word: say what is missing and how to run it, and end.
[[noreturn]] void NoDisplay(const std::string& program, bool frontEndSaidWhy) {
  if (!frontEndSaidWhy) {
    const bool in = ::isatty(STDIN_FILENO), out = ::isatty(STDOUT_FILENO);
    std::string missing = !in && !out ? Tr("standard input and output are not a terminal")
                          : !in       ? Tr("standard input is not a terminal")
                                      : Tr("standard output is not a terminal");
#if defined(GRAFOLIN_WITH_SDL)
    if (!HasWindowSystem())
      missing += Tr(", and there is no display (DISPLAY and WAYLAND_DISPLAY are unset)");
#endif
    std::fputs(Tr("%s: nothing to run on: %s.\n", {program, missing}).c_str(), stderr);
  }
#if defined(GRAFOLIN_WITH_SDL)
  const char* ways = TrMark(
      "Run it in a terminal of at least 80x25 whose type TERM names,\n"
      "in a window of a graphical session (--display=window),\n"
      "or headless with a key script: %s --display=headless --script=FILE\n");
#else
  const char* ways = TrMark(
      "Run it in a terminal of at least 80x25 whose type TERM names,\n"
      "or headless with a key script: %s --display=headless --script=FILE\n");
#endif
  std::fputs(Tr(ways, {program}).c_str(), stderr);
  std::exit(kExitNoDisplay);
}

// For messages after Boot.
std::string programName = "tutor";

}  // namespace

void ReportMissingFile(std::string_view name) {
  Machine& m = Machine::Current();
  const std::string file = Utf8FromCp437(name);
  if (!m.workDir.empty()) {
    // The course the program found for itself (installed, or built) is broken.
    m.exitNote = programName + ": " + file + " is missing from the course in " + m.workDir +
                 ".\nBuild or install the course again.\n";
    return;
  }
  char cwd[4096];
  const std::string folder = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  m.exitNote = programName + ": " + file + " is missing: " + folder +
               " does not hold the whole course.\n"
               "Start it in the folder that holds the course; built from source, build/bin/" +
               programName + " finds build/course by itself.\n";
}

void Boot(int argc, char** argv, std::string_view program) {
  ParsedOptions parsed = ParseOptions(argc, argv, program);
  std::string name(program);
  programName = name;
  if (!parsed.error.empty()) {
    std::fputs(Tr("%s: %s\nTry '%s --help'.\n", {name, parsed.error, name}).c_str(), stderr);
    std::exit(kExitUsage);
  }
  if (parsed.help) {
    std::fputs(HelpText(program).c_str(), stdout);
    std::exit(0);
  }
  if (parsed.version) {
    std::printf("%s (Grafolin) %s\n", name.c_str(), GRAFOLIN_VERSION);
    std::exit(0);
  }
  Options& options = parsed.options;
  // An installed program, or a named learner, runs in the learner's own
  // folder (pc/install_dir.h); the report reads the learners' folders and
  // makes none.
  const CourseOptions& course = options.course;
#if defined(__EMSCRIPTEN__)
  RunFolders folders = PrepareWebFolders(options.course);
#else
  RunFolders folders = PrepareFolders(argc > 0 ? argv[0] : nullptr, program,
                                      course.report ? "" : course.learner, course.course);
#endif
  // The report only prints: no display is opened for it.
  if (course.report) options.display = "headless";
  bool chosen = !options.display.empty();
  bool scripted = !options.scriptFile.empty();
  if (!chosen) options.display = DefaultDisplay();
  if (!chosen && !scripted && options.display == "headless") NoDisplay(name, false);
  bool noDisplay = false;
  std::unique_ptr<FrontEnd> frontEnd = MakeFrontEnd(options.display, options, noDisplay);
  if (!frontEnd && !chosen && options.display != "headless") {
    if (!scripted) NoDisplay(name, true);
    options.display = "headless";
    noDisplay = false;
    frontEnd = MakeFrontEnd(options.display, options, noDisplay);
  }
  if (!frontEnd) std::exit(noDisplay ? kExitNoDisplay : kExitUsage);
  // The machine lives until the process ends; Exit hands the display back.
  auto* machine = new Machine;
  machine->adapter = options.adapter;
  machine->workDir = folders.workDir;
  machine->learnersDir = folders.learnersDir;
  machine->courseOptions = options.course;
  if (options.display == "headless") machine->today = options.today;
  machine->SetFrontEnd(std::move(frontEnd));
  machine->MakeCurrent();
}

}  // namespace pc
