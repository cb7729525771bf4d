// The Spanish text utilities: case mappings that know the Spanish letters of
// code page 437, editing, conversions and search. Pure functions; arguments
// by value; results cut to 255 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "tutor/text/bounded_text.h"

namespace tutor {

// A text written in the source as UTF-8, in code page 437 bytes.
Text Cp(std::string_view utf8);

Text UpperSpanish(Text text);
Text LowerSpanish(Text text);
// position is 1-based; count characters from there are replaced by insert.
Text ReplaceAt(Text text, std::uint8_t position, std::uint8_t count, Text insert);
Text RepeatText(std::uint8_t count, Text text);
Text TrimSpaces(Text text);
std::int16_t TextToInt(Text text);
Text IntToText(std::int16_t n);
// 1-based position of the last occurrence, 0 when none.
std::uint8_t LastPos(std::uint8_t character, Text text);

// The plain upper-case form used to compare answers: a..z become A..Z only.
std::uint8_t PlainUpper(std::uint8_t c);

// Takes the first line of a course file's `text` into `line` (to the '\n',
// a '\r' before it dropped) and removes it from `text`; false once `text`
// is used up.
bool TakeLine(std::string_view& text, std::string_view& line);

}  // namespace tutor
