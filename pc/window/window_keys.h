// The window's keyboard: SDL key events and typed text turned into PC key
// bytes. Typed letters come from text input (so á ñ ü ¿ ¡ arrive whatever the
// keyboard layout); only keys that type no text are read from key events.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::window {

// One key as the PC reads it: a plain code, or code 0 and a scan code.
struct PcKey {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

// The key a key event gives, or nothing when the key types text (that comes
// as text input) or has no PC meaning. Keypad navigation counts only with
// Num Lock off; with it on the keypad types digits.
std::optional<PcKey> PcKeyOf(SDL_Keycode key, std::uint16_t mod);

// True for Alt+Enter, the full-screen toggle (it gives no key).
bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t mod);

// The code page 437 bytes of typed UTF-8 text; characters the code page lacks
// are dropped, not replaced.
std::string TypedBytes(std::string_view utf8);

}  // namespace pc::window
