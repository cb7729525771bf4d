// SDL2, opened at run time: the window and the speaker take its functions
// from this table, so the programs start (and the terminal front end runs)
// where SDL2 is not installed, and load it only when a window or a tone
// needs it. SDL's headers give the types; nothing links against it.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>  // the window's display, to wait on its connection

#include <string>

namespace pc::sdl {

// Every SDL function the machine layer calls.
// clang-format off
#define GRAFOLIN_SDL_FUNCTIONS(X)                                                          \
  X(GetError) X(SetHint) X(InitSubSystem) X(QuitSubSystem) X(GetCurrentVideoDriver)        \
  X(GetDisplayUsableBounds) X(GetWindowBordersSize) X(SetWindowSize) X(SetWindowPosition)   \
  X(CreateWindow) X(DestroyWindow) X(GetWindowSurface) X(SetWindowMinimumSize)             \
  X(GetWindowFlags) X(SetWindowFullscreen) X(UpdateWindowSurface)                          \
  X(UpdateWindowSurfaceRects) X(EventState) X(StartTextInput) X(PollEvent) X(WaitEvent)    \
  X(WaitEventTimeout) X(CreateRGBSurfaceWithFormat) X(FreeSurface) X(LockSurface)          \
  X(UnlockSurface) X(FillRect) X(MapRGB) X(UpperBlit) X(OpenAudioDevice)                   \
  X(PauseAudioDevice) X(CloseAudioDevice) X(GetWindowWMInfo)
// clang-format on

struct Functions {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the name is declared, not used
#define GRAFOLIN_SDL_FIELD(name) decltype(&::SDL_##name) name = nullptr;
  GRAFOLIN_SDL_FUNCTIONS(GRAFOLIN_SDL_FIELD)
#undef GRAFOLIN_SDL_FIELD
};

// The table, loaded at the first call and kept for the life of the process;
// nullptr when SDL2 cannot be loaded (LoadError() then says why in a line).
const Functions* Load();
const std::string& LoadError();

}  // namespace pc::sdl
