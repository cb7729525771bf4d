// Loading libasound and binding the functions of the table; ALSA's error
// messages go to our handler instead of standard error.
#include "pc/sound/alsa_library.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "pc/dynamic_library.h"

namespace pc::alsa {
namespace {

constexpr const char* kSoname = "libasound.so.2";

std::mutex messagesMutex;
bool capturing = false;
std::string messages;  // caught by the capture in progress

void OnError(const char* file, int line, const char* function, int err, const char* format, ...) {
  std::lock_guard<std::mutex> lock(messagesMutex);
  if (!capturing) return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  char where[256];
  std::snprintf(where, sizeof where, "ALSA lib %s:%d:(%s) ", file != nullptr ? file : "?", line,
                function != nullptr ? function : "?");
  messages += where;
  messages += text;
  if (err != 0) {
    const Functions* alsa = Load();
    messages += std::string(": ") + (alsa != nullptr ? alsa->snd_strerror(err) : "error");
  }
  messages += '\n';
}

struct Loaded : LibraryBinding {
  Functions functions;

  Loaded() {
    if (!Open({kSoname}, "ALSA's library cannot be loaded")) return;
#define GRAFOLIN_ALSA_BIND(name) Need(functions.name, #name, "ALSA's library is too old");
    GRAFOLIN_ALSA_FUNCTIONS(GRAFOLIN_ALSA_BIND)
#undef GRAFOLIN_ALSA_BIND
    if (ok) functions.snd_lib_error_set_handler(&OnError);
  }
};

// Never closed: ALSA's configuration, read at the first opening, is kept by
// the library for the next.
using Library = BoundOnce<Loaded>;

}  // namespace

const Functions* Load() { return Library::Functions(); }

const std::string& LoadError() { return Library::Error(); }

bool Installed() { return Library::Instance().library.IsOpen(); }

MessageCapture::MessageCapture() {
  std::lock_guard<std::mutex> lock(messagesMutex);
  capturing = true;
  messages.clear();
}

MessageCapture::~MessageCapture() { Text(); }

std::string MessageCapture::Text() {
  if (!active_) return {};
  active_ = false;
  std::lock_guard<std::mutex> lock(messagesMutex);
  capturing = false;
  std::string text;
  text.swap(messages);
  return text;
}

}  // namespace pc::alsa
