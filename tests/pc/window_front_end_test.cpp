// The window front end on SDL's dummy video driver (no display needed): keys
// from SDL events, waits that block for their time, exact sleeps, and what a
// Present puts on the window's surface.
#if defined(GRAFOLIN_WITH_SDL)
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "pc/frontends.h"
#include "pc/machine.h"

namespace pc {
namespace {

// Drives the window front end through a Machine and checks both directions: SDL events in, surface
// pixels out. The fixture builds a fresh front end for each test and hands it to the machine,
// keeping a plain pointer to call it by. Tests queue synthetic events, then call Pump, which moves
// them into the machine's key queue as PC bytes. For output they fill the machine's memory, call
// Present and read the window's surface back.
class WindowFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its drivers when it is initialised, so both variables must be set before the front
    // end is made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    machine_.MakeCurrent();
    Options options;
    options.program = "window_test";
    options.display = "window";
    auto frontEnd = MakeWindowFrontEnd(options);
    // A skip here bypasses the test body, but TearDown still runs, with front_ null.
    if (!frontEnd) GTEST_SKIP() << "SDL's dummy video driver is not available";
    // Taken before the move below, which empties frontEnd; the machine owns the object from then
    // on.
    front_ = frontEnd.get();
    machine_.SetFrontEnd(std::move(frontEnd));
  }
  void TearDown() override {
    machine_.SetFrontEnd(nullptr);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
  }

  static void PushKeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }
  static void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is never written, so the text stays terminated
    // even when cut.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
  }

  std::vector<std::uint8_t> Keys() const { return {machine_.keys.begin(), machine_.keys.end()}; }

  // Rounds down: 79.9 ms counts as 79, so a result of 80 means the full time has passed.
  static std::uint64_t Ms(std::chrono::steady_clock::duration d) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  }

  Machine machine_;
  FrontEnd* front_ = nullptr;
};

TEST_F(WindowFrontEndTest, TextAndKeyEventsArriveAsPcKeysInOrder) {
  PushText("ñ");
  PushKeyDown(SDLK_F1);
  PushKeyDown(SDLK_RETURN, KMOD_LALT);  // full screen, no key
  PushText("¿a");
  PushKeyDown(SDLK_RETURN);
  front_->Pump(machine_, 0);
  // Letters arrive as code page 437 bytes, F1 as the pair 0, 59, and Alt+Enter leaves nothing
  // between F1 and 0xA8.
  EXPECT_EQ(Keys(), (std::vector<std::uint8_t>{0xA4, 0, 59, 0xA8, 'a', 13}));
}

TEST_F(WindowFrontEndTest, PumpWaitsItsTimeOrUntilAKeyComes) {
  front_->Present(machine_);
  auto start = std::chrono::steady_clock::now();
  front_->Pump(machine_, 80);
  const std::uint64_t waited = Ms(std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited, 80u);
  EXPECT_LT(waited, 250u);
  EXPECT_TRUE(machine_.keys.empty());

  // Queued before the endless wait below; without it that Pump would have nothing to return for.
  PushKeyDown(SDLK_ESCAPE);
  start = std::chrono::steady_clock::now();
  front_->Pump(machine_, -1);  // returns for the key, not never
  EXPECT_LT(Ms(std::chrono::steady_clock::now() - start), 100u);
  EXPECT_EQ(Keys(), std::vector<std::uint8_t>{27});
}

TEST_F(WindowFrontEndTest, SleepUntilIsExactAndKeepsKeysForTheNextPump) {
  PushKeyDown(SDLK_UP);
  // Microseconds: 30'000 is a 30 ms sleep.
  const std::uint64_t target = front_->NowMicros() + 30'000;
  front_->SleepUntil(target);
  const std::uint64_t now = front_->NowMicros();
  EXPECT_GE(now, target);  // never early; late only by the scheduler's slack
  EXPECT_LT(now, target + 25'000);
  // The arrow was queued before the sleep, yet only the next Pump may deliver it.
  EXPECT_TRUE(machine_.keys.empty());
  front_->Pump(machine_, 0);
  EXPECT_EQ(Keys(), (std::vector<std::uint8_t>{0, 72}));
}

// The colour at a point of the window surface, as 0xRRGGBB.
std::uint32_t SurfacePixel(SDL_Surface* surface, int x, int y) {
  // Zeroed because a format under four bytes a pixel fills only part of it.
  Uint32 raw = 0;
  // Rows are pitch bytes apart, which can exceed width times pixel size.
  std::memcpy(
      &raw,
      static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
      surface->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(raw, surface->format, &r, &g, &b);
  return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

TEST_F(WindowFrontEndTest, PresentShowsTheTextScreenThenTheFramebufferLetterboxed) {
  SDL_Window* window = nullptr;
  // The front end's window is found by trying SDL's ids, which start at 1.
  for (Uint32 id = 1; id < 64 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  // The surface belongs to the window and SDL invalidates it on a resize, so the size must hold
  // through both Presents.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  const int w = surface->w, h = surface->h;
  ASSERT_EQ(w * 3, h * 4) << "a VGA window is 4:3";
  // Surface pixels per VGA pixel: a 1280x960 window gives 2.
  const int scale = w / 640;

  // Text: white on blue everywhere; the 640x400 screen leaves bars above and below.
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    machine_.colourMemory[i] = ' ';
    // Attribute 0x1F is background 1, foreground 15; with blanks only the blue shows.
    machine_.colourMemory[i + 1] = 0x1F;
  }
  machine_.cursorStart = 9;  // hidden
  machine_.cursorEnd = 8;
  front_->Present(machine_);
  EXPECT_EQ(SurfacePixel(surface, w / 2, h / 2), 0x0000AAu);
  // The bars are (480 - 400) / 2 = 40 rows each; at scale 2, row 79 is still black and row 80 is
  // blue.
  EXPECT_EQ(SurfacePixel(surface, w / 2, 40 * scale - 1), 0x000000u) << "bar above the text screen";
  EXPECT_EQ(SurfacePixel(surface, w / 2, 40 * scale), 0x0000AAu);

  // Graphics: the framebuffer fills the window, one colour a quadrant.
  machine_.graphicsShown = true;
  machine_.framebuffer = Framebuffer{640, 480, 15, std::vector<std::uint8_t>(640 * 480)};
  for (int y = 0; y < 480; ++y) {
    // Red top left, green top right, yellow across the whole bottom half.
    for (int x = 0; x < 640; ++x) machine_.framebuffer.pixels[y * 640 + x] = y < 240 ? (x < 320 ? 4 : 2) : 14;
  }
  front_->Present(machine_);
  EXPECT_EQ(SurfacePixel(surface, 0, 0), 0xAA0000u);
  EXPECT_EQ(SurfacePixel(surface, w - 1, 0), 0x00AA00u);
  EXPECT_EQ(SurfacePixel(surface, w / 2 - 1, h - 1), 0xFFFF55u);
  EXPECT_EQ(SurfacePixel(surface, 320 * scale - 1, 0), 0xAA0000u) << "no blur at the edge";
  EXPECT_EQ(SurfacePixel(surface, 320 * scale, 0), 0x00AA00u);
}

}  // namespace
}  // namespace pc
#endif
