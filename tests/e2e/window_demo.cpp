// A small program on the window front end for the screenshot and key tests
// and the idle benchmark: "graphics" shows a framebuffer of known colours,
// "text" a text screen with a blinking cursor; both then wait for a key.
// "keys" and "keys-still" (the cursor hidden, so that nothing blinks) show
// the text screen and print each key's code on a line as it comes, until
// Esc. It prints "ready X Y W H" (the window's place and size) once the
// first frame is up.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "pc/frontends.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "text";
  const bool graphics = std::strcmp(mode, "graphics") == 0;
  const bool keys = std::strcmp(mode, "keys") == 0 || std::strcmp(mode, "keys-still") == 0;
  pc::Machine machine;
  machine.MakeCurrent();
  pc::Options options;
  options.program = "window_demo";
  options.display = "window";
  auto frontEnd = pc::MakeWindowFrontEnd(options);
  if (!frontEnd) return 1;
  machine.SetFrontEnd(std::move(frontEnd));

  if (graphics) {
    // Quadrants red, green / yellow, white, and a one-pixel white line at
    // x = 100 through the red one.
    pc::Framebuffer& fb = machine.framebuffer;
    fb = pc::Framebuffer{640, 480, 15, std::vector<std::uint8_t>(640 * 480)};
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        std::uint8_t c = y < 240 ? (x < 320 ? 4 : 2) : (x < 320 ? 14 : 15);
        if (x == 100 && y < 240) c = 15;
        fb.pixels[y * 640 + x] = c;
      }
    }
    machine.graphicsShown = true;
  } else {
    pc::SetTextAttr(0x1F);
    pc::ClearScreen();
    pc::GotoXY(30, 12);
    pc::ConsoleWrite(pc::Cp437FromUtf8("Pulse una tecla..."));
    pc::SetCursorType(7, 8);
    if (std::strcmp(mode, "keys-still") == 0) pc::SetCursorType(0x20, 0);  // hidden
  }
  machine.Front().Present(machine);

  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 64 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
  int x = 0, y = 0, w = 0, h = 0;
  if (window != nullptr) {
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
  }
  std::printf("ready %d %d %d %d\n", x, y, w, h);
  std::fflush(stdout);
  for (;;) {
    const int key = pc::ReadKey();
    if (!keys || key == 27) break;
    std::printf("%d\n", key);
    std::fflush(stdout);
  }
  pc::Exit(0);
}
