// The 8x16 VGA-style code page 437 font of the window front end's text mode:
// 256 glyphs of 16 rows, one byte a row, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Glyph of code c: bytes c*16 .. c*16+15, top row first.
const std::array<std::uint8_t, 4096>& VgaFont8x16();

}  // namespace pc
