// The code page 437 table: round trips, the control glyphs, and UTF-8 faults.
#include <gtest/gtest.h>

#include "pc/pc.h"

namespace {

// Byte 0 is left out because it cannot make the trip: its glyph is a blank, and a blank converts
// back to 0x20.
TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  for (int b = 1; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    bool ok = false;
    // Bytes below 0x20 travel as their glyphs, so 0x0D goes out as a note sign and must come back
    // as 0x0D.
    EXPECT_EQ(pc::Cp437FromUtf8(pc::Utf8FromCp437(byte), &ok), byte) << "byte " << b;
    EXPECT_TRUE(ok) << "byte " << b;
    EXPECT_EQ(pc::Cp437Of(pc::UnicodeOf(static_cast<std::uint8_t>(b))), b) << "byte " << b;
  }
}

TEST(Cp437, GlyphsOfTheDesign) {
  struct Case {
    int byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x0D, U'♪'}, {0x10, U'►'},      {0x11, U'◄'}, {0x18, U'↑'}, {0x19, U'↓'},
      {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x7F, U'⌂'},      {0x81, U'ü'}, {0x82, U'é'}, {0x90, U'É'},
      {0x9A, U'Ü'}, {0xA0, U'á'}, {0xA1, U'í'}, {0xA2, U'ó'},      {0xA3, U'ú'}, {0xA4, U'ñ'}, {0xA5, U'Ñ'},
      {0xA8, U'¿'}, {0xAD, U'¡'}, {0xB0, U'░'}, {0xB3, U'│'},      {0xC4, U'─'}, {0xD9, U'┘'}, {0xFA, U'·'},
      {0xFC, U'ⁿ'}, {0xFD, U'²'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::UnicodeOf(static_cast<std::uint8_t>(c.byte)), c.glyph) << c.byte;
  EXPECT_EQ(pc::Utf8FromCp437("\x11\xc4\x10"), "◄─►");
  // The literal is split because a hex escape takes every hex digit that follows, and the "a"
  // would become part of it.
  EXPECT_EQ(pc::UnicodeFromCp437("\xa8"
                                 "a?"),
            U"¿a?");
}

// A low byte can thus be reached from two characters, its glyph and the control character itself;
// both conversions have to stay in place.
TEST(Cp437, ControlCharactersStandForThemselves) {
  EXPECT_EQ(pc::Cp437FromUtf8("a\r\n\t\x1b"), "a\r\n\t\x1b");
  EXPECT_EQ(pc::Cp437Of(U' '), 0x20) << "the blank of byte 0 does not take the space";
  EXPECT_EQ(pc::Cp437Of(0), 0);
}

// A well-formed character that has no byte gives one question mark whatever its length, so the
// four bytes of the emoji become one. Malformed input gives one for each bad byte: two for the
// overlong slash, three for the surrogate.
TEST(Cp437, CharactersTheCodePageLacksBecomeQuestionMarks) {
  struct Case {
    std::string_view utf8;
    std::string_view bytes;
  } cases[] = {
      {"€uro", "?uro"},
      {"\xff", "?"},                // not UTF-8
      {"a\xc3", "a?"},              // cut short
      {"\xc0\xaf", "??"},           // overlong "/"
      {"\xed\xa0\x80", "???"},      // surrogate
      {"\xf0\x9f\x98\x80!", "?!"},  // emoji
  };
  for (const auto& c : cases) {
    // Starts as true so that the conversion has to clear it.
    bool ok = true;
    EXPECT_EQ(pc::Cp437FromUtf8(c.utf8, &ok), c.bytes) << c.utf8;
    EXPECT_FALSE(ok) << c.utf8;
  }
  // A single character reports its absence as -1; the question mark is put in only when a string
  // is converted.
  EXPECT_EQ(pc::Cp437Of(U'€'), -1);
}

}  // namespace
