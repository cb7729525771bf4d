// Start of a program on the machine layer: the options, the choice of front
// end, and the machine that pc.h's functions act on from then on.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "pc/frontends.h"
#include "pc/install_dir.h"
#include "pc/options.h"

namespace pc {
namespace {

constexpr int kExitUsage = 64;

std::unique_ptr<FrontEnd> MakeFrontEnd(const std::string& display, const Options& options) {
#if defined(__EMSCRIPTEN__)
  // In a browser the page is the only display.
  (void)display;
  return MakeWebFrontEnd(options);
#else
  if (display == "terminal") return MakeTerminalFrontEnd(options);
#if defined(GRAFOLIN_WITH_SDL)
  if (display == "window") return MakeWindowFrontEnd(options);
#else
  if (display == "window") {
    std::fprintf(stderr, "%s: this build has no window front end\n", options.program.c_str());
    return nullptr;
  }
#endif
  return MakeHeadlessFrontEnd(options);
#endif
}

// Without --display: the terminal when started from one, else a window where
// a window system is there, else headless.
std::string DefaultDisplay() {
#if defined(__EMSCRIPTEN__)
  return "web";
#endif
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return "terminal";
#if defined(GRAFOLIN_WITH_SDL)
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x && *x) || (wayland && *wayland)) return "window";
#endif
  return "headless";
}

}  // namespace

void Boot(int argc, char** argv, std::string_view program) {
  ParsedOptions parsed = ParseOptions(argc, argv, program);
  std::string name(program);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), parsed.error.c_str(), name.c_str());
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
  // An installed program runs in the learner's own folder (pc/install_dir.h).
#if defined(__EMSCRIPTEN__)
  // The page makes the working folder before the program starts.
  std::string workDir;
#else
  std::string workDir = PrepareWorkingDirectory(argc > 0 ? argv[0] : nullptr, program);
#endif
  Options& options = parsed.options;
  bool chosen = !options.display.empty();
  if (!chosen) options.display = DefaultDisplay();
  std::unique_ptr<FrontEnd> frontEnd = MakeFrontEnd(options.display, options);
  if (!frontEnd && !chosen && options.display != "headless") {
    options.display = "headless";
    frontEnd = MakeFrontEnd(options.display, options);
  }
  if (!frontEnd) std::exit(kExitUsage);
  // The machine lives until the process ends; Exit hands the display back.
  auto* machine = new Machine;
  machine->adapter = options.adapter;
  machine->workDir = workDir;
  machine->SetFrontEnd(std::move(frontEnd));
  machine->MakeCurrent();
}

}  // namespace pc
