// The block-symbol matcher of graphic screens in a terminal: a cell's ink
// sampled on a grid of kSampleCols x kSampleRows, the block, eighth or line
// symbol that covers it best, and the pixels of the screen sorted into the
// colour classes the cells are matched in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc::terminal {

// The symbols a cell may show, each as the part of the cell it covers on a
// grid of kSampleCols x kSampleRows samples. Blocks, eighths and heavy lines
// are in every common terminal font (the sextants of U+1FB00 are not, so
// they are not used). Earlier entries win ties, so plain blocks come first.
constexpr int kSampleCols = 8;
constexpr int kSampleRows = 16;

struct SampleMask {
  std::uint64_t top = 0, bottom = 0;  // rows 0-7 and 8-15, 8 bits a row
  void Set(int col, int row) { (row < 8 ? top : bottom) |= std::uint64_t{1} << ((row & 7) * 8 + col); }
};

// The set bits of a word, by adding them up in ever wider fields: no call
// into the compiler's run-time library where the processor's instruction is
// not assumed.
constexpr int CountBits(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}
static_assert(CountBits(0) == 0 && CountBits(~std::uint64_t{0}) == 64 && CountBits(0x8000000000000001u) == 2);

// A sample shows the ink when at least this share of its pixels is ink: low,
// so that one-pixel strokes survive where a cell holds many pixels.
constexpr int kInkPercent = 20;

struct ClassedScreen {
  std::vector<std::uint8_t> classes;   // one a pixel
  std::vector<std::uint32_t> colours;  // 0xRRGGBB of each class
  // The same for a terminal without 24-bit colour, where a pattern's average
  // would round to its darker colour (the blue background to black): a
  // pattern shows as its commonest colour other than black.
  std::vector<std::uint32_t> paletteColours;
};

// Whether all `n` bytes at `p` are `value`, eight at a time.
[[nodiscard]] bool AllAre(const std::uint8_t* p, std::size_t n, std::uint8_t value);

// The symbol whose shape, drawn in ink on paper or inverted (ink as the
// background), best covers the ink of a cell's samples: a sample of ink
// left out costs more than one added, so strokes of lettering are kept.
struct SymbolChoice {
  char32_t symbol;
  bool inverted;
};
[[nodiscard]] SymbolChoice BestSymbol(const SampleMask& ink);

// Fill patterns repeat every 8 pixels from the screen's corner, so an 8x8
// block of two or more colours that equals a neighbouring block is part of
// a patterned area; its pixels, and those of the blocks beside it that
// follow the pattern, take the pattern's class, shown as its average
// colour. `pixels` (width * height) become the classes in place.
[[nodiscard]] ClassedScreen ClassifyPixels(const Framebuffer& framebuffer, std::vector<std::uint8_t> pixels);

// The glyphs of the text record that show now, run by run.
[[nodiscard]] std::vector<std::vector<bool>> ShownGlyphs(const Framebuffer& framebuffer);

// The screen's pixels with the text that will show as characters taken out
// (each of its pixels takes the colour of the nearest pixel 8, 16 ... away
// that is no such text). `isText` is a scratch mask, left all clear.
[[nodiscard]] std::vector<std::uint8_t> PixelsWithoutText(const Framebuffer& framebuffer,
                                                          const std::vector<std::vector<bool>>& shown,
                                                          std::vector<std::uint64_t>& isText);

}  // namespace pc::terminal
