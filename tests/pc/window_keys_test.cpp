// The window's keyboard tables: key events to PC codes and scan codes, and
// typed UTF-8 text to code page 437 bytes.
#if defined(GRAFOLIN_WITH_SDL)
#include "pc/window/window_keys.h"

#include <gtest/gtest.h>

namespace pc::window {
namespace {

TEST(WindowKeys, KeysThatTypeNoTextBecomePcCodes) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t mod;
    PcKey expected;
  } cases[] = {
      {SDLK_RETURN, KMOD_NONE, {13, 0}},   {SDLK_KP_ENTER, KMOD_NUM, {13, 0}},
      {SDLK_ESCAPE, KMOD_NONE, {27, 0}},   {SDLK_TAB, KMOD_NONE, {9, 0}},
      {SDLK_BACKSPACE, KMOD_NONE, {8, 0}}, {SDLK_F1, KMOD_NONE, {0, 59}},
      {SDLK_F2, KMOD_SHIFT, {0, 60}},      {SDLK_F3, KMOD_NONE, {0, 61}},
      {SDLK_F10, KMOD_NONE, {0, 68}},      {SDLK_UP, KMOD_NONE, {0, 72}},
      {SDLK_LEFT, KMOD_NONE, {0, 75}},     {SDLK_RIGHT, KMOD_NONE, {0, 77}},
      {SDLK_DOWN, KMOD_NUM, {0, 80}},      {SDLK_PAGEUP, KMOD_NONE, {0, 73}},
      {SDLK_PAGEDOWN, KMOD_NONE, {0, 81}}, {SDLK_HOME, KMOD_NONE, {0, 71}},
      {SDLK_END, KMOD_NONE, {0, 79}},      {SDLK_INSERT, KMOD_NONE, {0, 82}},
      {SDLK_DELETE, KMOD_NONE, {0, 83}},   {SDLK_KP_8, KMOD_NONE, {0, 72}},
      {SDLK_KP_3, KMOD_NONE, {0, 81}},     {SDLK_KP_PERIOD, KMOD_NONE, {0, 83}},
  };
  for (const Case& c : cases) {
    const auto key = PcKeyOf(c.key, c.mod);
    ASSERT_TRUE(key.has_value()) << SDL_GetKeyName(c.key);
    EXPECT_EQ(*key, c.expected) << SDL_GetKeyName(c.key);
  }
}

TEST(WindowKeys, TextKeysAndAltEnterGiveNoKeyEvent) {
  // Letters, digits and the space arrive as text input; the keypad types
  // digits with Num Lock on; Alt+Enter toggles full screen.
  const struct {
    SDL_Keycode key;
    std::uint16_t mod;
  } cases[] = {{SDLK_a, KMOD_NONE},        {SDLK_a, KMOD_SHIFT},  {SDLK_SPACE, KMOD_NONE},
               {SDLK_1, KMOD_NONE},        {SDLK_KP_8, KMOD_NUM}, {SDLK_RETURN, KMOD_LALT},
               {SDLK_KP_ENTER, KMOD_RALT}, {SDLK_F11, KMOD_NONE}, {SDLK_LSHIFT, KMOD_NONE}};
  for (const auto& c : cases) {
    EXPECT_FALSE(PcKeyOf(c.key, c.mod).has_value()) << SDL_GetKeyName(c.key) << " mod " << c.mod;
  }
  EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(IsFullScreenToggle(SDLK_a, KMOD_LALT));
}

TEST(WindowKeys, TypedTextBecomesCodePage437Bytes) {
  struct Case {
    const char* utf8;
    std::string expected;
  } cases[] = {
      {"a", "a"},
      {"Z", "Z"},
      {" ", " "},
      {"á", "\xA0"},
      {"é", "\x82"},
      {"í", "\xA1"},
      {"ó", "\xA2"},
      {"ú", "\xA3"},
      {"ñ", "\xA4"},
      {"Ñ", "\xA5"},
      {"ü", "\x81"},
      {"Ü", "\x9A"},
      {"É", "\x90"},
      {"¿", "\xA8"},
      {"¡", "\xAD"},
      {"ñá", "\xA4\xA0"},
      // A character the code page lacks is dropped, not turned into '?'.
      {"a€b", "ab"},
      {"日本", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedBytes(c.utf8), c.expected) << c.utf8;
}

}  // namespace
}  // namespace pc::window
#endif
