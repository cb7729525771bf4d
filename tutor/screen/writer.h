// The text writer: texts with highlight marks (0xFD) written at a place, the
// marked stretches in red on light grey, and the bit helpers it uses.
#pragma once

#include <cstdint>

#include "tutor/text/bounded_text.h"

namespace tutor {

inline constexpr std::uint8_t kHighlightMark = 0xFD;

void WriteAt(int column, int row, const Text& text);
void WriteCentred(const Text& text, int row);
std::uint8_t BitField(std::uint8_t value, std::uint8_t first, std::uint8_t last);
BoundedText<8> ByteToBits(std::uint8_t value);
std::uint8_t BitsToByte(const BoundedText<8>& bits);
std::int16_t IntPower(std::uint8_t base, std::uint8_t exponent);

}  // namespace tutor
