// Title screen speed without the retrace pacing: passes (revolve and scatter)
// per second for a 10-letter word on a 640x480 screen, on the headless machine
// whose clock is virtual, so only the drawing is measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "pc/graphics.h"
#include "pc/terminal/graphics_view.h"
#include "pc/testing.h"
#include "tutor/graphics/graphmode.h"
#include "tutor/graphics/title.h"
#include "tutor/graphics/title_trace.h"
#include "tutor/program_state.h"

namespace {

// The folder with the driver and font files: $GRAFOLIN_COURSE_DIR, else the
// build's course folder.
std::string CourseDir() {
  if (const char* dir = std::getenv("GRAFOLIN_COURSE_DIR")) return dir;
#ifdef GRAFOLIN_COURSE_DIR_DEFAULT
  return GRAFOLIN_COURSE_DIR_DEFAULT;
#else
  return "";
#endif
}

void BM_TitleScreenPasses(benchmark::State& state) {
  pc::testing::TestMachine machine("vga", CourseDir());
  tutor::ResetProgram();
  tutor::TitleTrace trace;
  tutor::SetTitleTrace(&trace);
  std::int64_t passes = 0;
  for (auto _ : state) {
    tutor::EnterGraphics();
    pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 3);
    tutor::TitleScreen("BIENVENIDO", "| | Bienvenidos a | Grafolin | | Presione <Enter> 2 veces");
    passes += trace.revolvePasses + trace.scatterPasses;
  }
  state.SetItemsProcessed(passes);
  state.counters["passes/s"] = benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TitleScreenPasses)->Unit(benchmark::kMillisecond);

// The welcome title's first picture in block symbols, as a terminal's first
// screen: a fresh view each time, so nothing of an earlier frame is reused.
void BM_FirstTitleFrameInSymbols(benchmark::State& state) {
  setenv("COLORTERM", "truecolor", 1);
  pc::testing::TestMachine machine("vga", CourseDir());
  tutor::ResetProgram();
  pc::Framebuffer first;
  int polls = 0;
  // The first poll holds the first picture; a key there and one in the
  // scatter end the screen.
  machine.FeedKeys([&](pc::testing::TestMachine& t) {
    if (polls == 0) first = t.machine().framebuffer;
    if (polls == 0 || polls == 2) t.Enter();
    ++polls;
  });
  tutor::EnterGraphics();
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 4);
  tutor::TitleScreen("BIENVENIDO", "| | Bienvenidos a | Grafolin | | Presione <Enter> 2 veces");
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = pc::MakeTerminalGraphics("symbols")->Render(first, 80, 25).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstTitleFrameInSymbols)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
