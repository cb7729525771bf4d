// The 8x8 code page 437 bitmap font of BGI font 0 (also shipped as the file
// DEFAULT.FNT): 256 glyphs of 8 rows, one byte a row, bit 7 leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Glyph of code c: bytes c*8 .. c*8+7, top row first.
const std::array<std::uint8_t, 2048>& BitmapFont8x8();

}  // namespace pc
