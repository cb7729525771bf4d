// Loading SDL2's shared library and binding the functions of the table.
#include "pc/sdl/sdl_library.h"

#include "pc/dynamic_library.h"

namespace pc::sdl {
namespace {

// SDL2's stable ABI name, the same on every distribution.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

struct Loaded : LibraryBinding {
  Functions functions;

  Loaded() {
    if (!Open({kSoname}, "SDL2 is not installed")) return;
#define GRAFOLIN_SDL_BIND(name) Need(functions.name, "SDL_" #name, "the SDL2 library is too old");
    GRAFOLIN_SDL_FUNCTIONS(GRAFOLIN_SDL_BIND)
#undef GRAFOLIN_SDL_BIND
  }
};

// Never closed: SDL's threads and the handlers it installs live as long as
// the process.
using Library = BoundOnce<Loaded>;

}  // namespace

const Functions* Load() { return Library::Functions(); }

const std::string& LoadError() { return Library::Error(); }

}  // namespace pc::sdl
