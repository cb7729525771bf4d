// UTF-8 sources to code page 437 bytes and back, character by character, so
// that a character the code page lacks can be named in the fault report.
// The table itself is the machine layer's (pc/cp437.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace coursec {

// Code page 437 bytes with a meaning in the course files.
namespace cp {
inline constexpr char kHighlight = static_cast<char>(0xFD);     // "²"
inline constexpr char kEndOfSection = static_cast<char>(0xFE);  // "■"
inline constexpr char kForcedBreak = static_cast<char>(0xFA);   // "·"
inline constexpr char kDoubleR = static_cast<char>(0xFC);       // answer code of "rr"
// Answer codes of the second course's signs that no key types as such.
inline constexpr char kAbbreviationStop = static_cast<char>(0xF9);  // "∙": an abbreviation's "."
inline constexpr char kEllipsis = static_cast<char>(0xF0);          // "≡": the ellipsis "..."
}  // namespace cp

// Splits UTF-8 into code points; a malformed sequence gives U+FFFD and sets
// `ok` false.
std::u32string DecodeUtf8(std::string_view utf8, bool* ok);
std::string EncodeUtf8(char32_t c);

// The code page 437 byte of one character, or -1.
int ByteOf(char32_t c);
// The character a code page 437 byte shows.
char32_t CharOf(std::uint8_t byte);
// Bytes shown as UTF-8.
std::string Utf8Of(std::string_view bytes);
// UTF-8 as code page 437 bytes; a character code page 437 lacks gives "?".
std::string Cp437Of(std::string_view utf8);

// "U+00C1 "Á"" for messages.
std::string Describe(char32_t c);

// Splits a file's text into lines, dropping the line ends (CR LF or LF).
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace coursec
