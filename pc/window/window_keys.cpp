// Key tables of the window front end: SDL keycodes to PC codes and scan codes.
#include "pc/window/window_keys.h"

#include "pc/pc.h"

namespace pc::window {

namespace {

struct KeyEntry {
  SDL_Keycode key;
  PcKey pc;
};

// Each entry gives either a plain code with scan 0, or code 0 with a scan code. These keys are
// matched whatever the Num Lock state, so keypad Enter gives 13 either way.
constexpr KeyEntry kKeys[] = {
    {SDLK_RETURN, {13, 0}},           {SDLK_KP_ENTER, {13, 0}},
    {SDLK_ESCAPE, {27, 0}},           {SDLK_TAB, {9, 0}},
    {SDLK_BACKSPACE, {8, 0}},         {SDLK_UP, {0, scan::Up}},
    {SDLK_DOWN, {0, scan::Down}},     {SDLK_LEFT, {0, scan::Left}},
    {SDLK_RIGHT, {0, scan::Right}},   {SDLK_PAGEUP, {0, scan::PgUp}},
    {SDLK_PAGEDOWN, {0, scan::PgDn}}, {SDLK_HOME, {0, scan::Home}},
    {SDLK_END, {0, scan::End}},       {SDLK_INSERT, {0, scan::Ins}},
    {SDLK_DELETE, {0, scan::Del}},    {SDLK_F1, {0, scan::F1}},
    {SDLK_F2, {0, scan::F2}},         {SDLK_F3, {0, scan::F3}},
    {SDLK_F4, {0, scan::F4}},         {SDLK_F5, {0, scan::F5}},
    {SDLK_F6, {0, scan::F6}},         {SDLK_F7, {0, scan::F7}},
    {SDLK_F8, {0, scan::F8}},         {SDLK_F9, {0, scan::F9}},
    {SDLK_F10, {0, scan::F10}},
};

// The keypad's second meaning, with Num Lock off.
constexpr KeyEntry kKeypad[] = {
    {SDLK_KP_8, {0, scan::Up}},       {SDLK_KP_2, {0, scan::Down}}, {SDLK_KP_4, {0, scan::Left}},
    {SDLK_KP_6, {0, scan::Right}},    {SDLK_KP_9, {0, scan::PgUp}}, {SDLK_KP_3, {0, scan::PgDn}},
    {SDLK_KP_7, {0, scan::Home}},     {SDLK_KP_1, {0, scan::End}},  {SDLK_KP_0, {0, scan::Ins}},
    {SDLK_KP_PERIOD, {0, scan::Del}},
};

}  // namespace

std::optional<PcKey> PcKeyOf(SDL_Keycode key, std::uint16_t mod) {
  // This test has to come before the table: Enter with Alt held would otherwise match its kKeys
  // entry and give 13.
  if (IsFullScreenToggle(key, mod)) return std::nullopt;
  for (const KeyEntry& entry : kKeys) {
    if (entry.key == key) return entry.pc;
  }
  // With Num Lock on, the keypad's digit keys fall through to nullopt here, and their digits come
  // as typed text.
  if ((mod & KMOD_NUM) == 0) {
    for (const KeyEntry& entry : kKeypad) {
      if (entry.key == key) return entry.pc;
    }
  }
  return std::nullopt;
}

bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t mod) {
  // KMOD_ALT covers both the left and the right Alt bit, so either key will do.
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

// Converts one character per call, because `ok` speaks for the whole string passed: one character
// the code page lacks then costs none of its neighbours.
std::string TypedBytes(std::string_view utf8) {
  std::string bytes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // A character runs on over its continuation bytes (10xxxxxx), so the two bytes C3 B1 go as one
    // piece. Taking at least one byte keeps the loop moving on malformed input.
    std::size_t next = i + 1;
    while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
    bool ok = true;
    const std::string one = Cp437FromUtf8(utf8.substr(i, next - i), &ok);
    if (ok) bytes += one;
    i = next;
  }
  return bytes;
}

}  // namespace pc::window
