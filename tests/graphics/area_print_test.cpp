// Fingerprints of pixel areas and frames: any change of a byte, of the size
// or of the colour count shows; equal pixels give equal prints.
#include "pc/graphics/area_print.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

pc::Framebuffer Frame(int width, int height, int maxColor = 15) {
  pc::Framebuffer fb;
  fb.width = width;
  fb.height = height;
  fb.maxColor = maxColor;
  fb.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (std::size_t i = 0; i < fb.pixels.size(); ++i) fb.pixels[i] = static_cast<std::uint8_t>(i * 7 % 16);
  return fb;
}

TEST(FramePrint, EveryChangedPixelSizeAndColourCountShows) {
  // 640x480 is a multiple of the 32-byte step; 37x3 leaves a tail of 15.
  for (const auto& [w, h] : {std::pair{640, 480}, {37, 3}}) {
    SCOPED_TRACE(w);
    const pc::Framebuffer base = Frame(w, h);
    const std::uint64_t print = pc::FramePrint(base);
    EXPECT_EQ(pc::FramePrint(Frame(w, h)), print);
    const std::size_t n = base.pixels.size();
    for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{31}, std::size_t{32}, n / 2,
                           n - 16, n - 1}) {
      pc::Framebuffer changed = base;
      changed.pixels[at] ^= 1;
      EXPECT_NE(pc::FramePrint(changed), print) << at;
    }
    pc::Framebuffer swapped = base;  // the same bytes in another order
    std::swap(swapped.pixels[1], swapped.pixels[2]);
    EXPECT_NE(pc::FramePrint(swapped), print);
    EXPECT_NE(pc::FramePrint(Frame(w, h, 1)), print);
  }
  // The same pixels in another shape.
  EXPECT_NE(pc::FramePrint(Frame(64, 2)), pc::FramePrint(Frame(32, 4)));
}

TEST(AreaPrint, ReadsOnlyItsAreaAndTellsAShortRowFromZeros) {
  std::vector<std::uint8_t> screen(20 * 10, 3);
  const std::uint64_t print = pc::AreaPrint(&screen[2 * 20 + 4], 20, 9, 5);
  screen[1 * 20 + 4] = 9;  // the row above
  screen[2 * 20 + 13] = 9;  // just right of the area
  EXPECT_EQ(pc::AreaPrint(&screen[2 * 20 + 4], 20, 9, 5), print);
  screen[6 * 20 + 12] = 9;  // its last byte
  EXPECT_NE(pc::AreaPrint(&screen[2 * 20 + 4], 20, 9, 5), print);

  const std::uint8_t bytes[16] = {1, 2, 3};
  std::set<std::uint64_t> prints;
  for (std::size_t width = 3; width <= 16; ++width) prints.insert(pc::AreaPrint(bytes, 16, width, 1));
  EXPECT_EQ(prints.size(), 14u);
}

}  // namespace
