// ALSA's libasound, opened at run time for the speaker: a megabyte where SDL2
// audio brings six (pulse, X11, wayland and their codecs), and nothing to
// load where no tone sounds. ALSA's headers give the types; nothing links it.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

namespace pc::alsa {

// Every ALSA function the speaker calls.
// clang-format off
#define GRAFOLIN_ALSA_FUNCTIONS(X)                                                     \
  X(snd_pcm_open) X(snd_pcm_close) X(snd_pcm_set_params) X(snd_pcm_get_params)         \
  X(snd_pcm_writei) X(snd_pcm_recover) X(snd_strerror) X(snd_lib_error_set_handler)
// clang-format on

struct Functions {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the name is declared, not used
#define GRAFOLIN_ALSA_FIELD(name) decltype(&::name) name = nullptr;
  GRAFOLIN_ALSA_FUNCTIONS(GRAFOLIN_ALSA_FIELD)
#undef GRAFOLIN_ALSA_FIELD
};

// The table, loaded at the first call and kept for the life of the process;
// nullptr when libasound cannot be loaded (LoadError() then says why).
const Functions* Load();
const std::string& LoadError();
// True when libasound is there, whether or not it has every function.
bool Installed();

// ALSA's error messages caught while it lives, in the words ALSA would print
// them ("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM ..."); at
// other times they are dropped, so none reaches the screen.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  // Ends the capture and returns what was caught.
  std::string Text();

 private:
  bool active_ = true;
};

}  // namespace pc::alsa
