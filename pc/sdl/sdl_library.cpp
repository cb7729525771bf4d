// Loading SDL2's shared library and binding the functions of the table.
#include "pc/sdl/sdl_library.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "pc/dynamic_library.h"

namespace pc::sdl {
namespace {

// SDL2's stable ABI name, the same on every distribution.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

struct Loaded {
  DynamicLibrary library;
  Functions functions;
  bool ok = false;
  std::string error;

  Loaded() {
    if (!library.Open({kSoname})) {
      error = "SDL2 is not installed (" + library.Error() + ")";
      return;
    }
    ok = true;
#define GRAFOLIN_SDL_BIND(name)                                              \
  if (ok && !library.Bind(functions.name, "SDL_" #name)) {                   \
    error = std::string("the SDL2 library is too old (no SDL_" #name ")"); \
    ok = false;                                                             \
  }
    GRAFOLIN_SDL_FUNCTIONS(GRAFOLIN_SDL_BIND)
#undef GRAFOLIN_SDL_BIND
  }
};

// Never closed: SDL's threads and the handlers it installs live as long as
// the process.
Loaded& Instance() {
  static Loaded* loaded = new Loaded;
  return *loaded;
}

}  // namespace

const Functions* Load() {
  Loaded& loaded = Instance();
  return loaded.ok ? &loaded.functions : nullptr;
}

const std::string& LoadError() { return Instance().error; }

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  file_ = ::memfd_create("grafolin-stderr", MFD_CLOEXEC);
  saved_ = file_ >= 0 ? ::dup(STDERR_FILENO) : -1;
  if (saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    if (file_ >= 0) ::close(file_);
    saved_ = file_ = -1;
  }
}

StderrCapture::~StderrCapture() { Text(); }

std::string StderrCapture::Text() {
  if (file_ < 0) return {};
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(file_, buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
    if (text.size() > (1u << 20)) break;  // enough to say what went wrong
  }
  ::close(file_);
  saved_ = file_ = -1;
  return text;
}

}  // namespace pc::sdl
