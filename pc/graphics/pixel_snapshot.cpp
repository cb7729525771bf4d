// The half-size copy of the framebuffer that front ends compare frames with.
#include "pc/graphics/pixel_snapshot.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

// Eight pixels (one byte each, below 16) as four bytes, two to a byte.
std::uint32_t PackEight(const std::uint8_t* pixels) {
  // The pixel order relies on a little-endian load, which puts pixel 0 in the lowest byte. memcpy
  // makes the load valid at any alignment.
  std::uint64_t x;
  std::memcpy(&x, pixels, 8);
  // Clears the high halves first, since the shifts below would otherwise mix them into a
  // neighbouring pixel.
  x &= 0x0F0F0F0F0F0F0F0Fu;
  // Each step joins neighbours and halves the space used: pixel bytes 01 02 become 21 here, the
  // first pixel in the low half.
  x = (x | (x >> 4)) & 0x00FF00FF00FF00FFu;
  x = (x | (x >> 8)) & 0x0000FFFF0000FFFFu;
  x = (x | (x >> 16)) & 0x00000000FFFFFFFFu;
  return static_cast<std::uint32_t>(x);
}

// The packed bytes of pixels [0, count) of a row, at `out` (count even or
// the last half byte's high half zero).
void PackRow(const std::uint8_t* pixels, std::size_t count, std::uint8_t* out) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const std::uint32_t four = PackEight(pixels + i);
    std::memcpy(out + i / 2, &four, 4);
  }
  for (; i < count; ++i) {
    const std::uint8_t v = pixels[i] & 0x0F;
    // An even pixel assigns the whole byte, so with an odd count the last high half is zero
    // whatever `out` held before; RowMatches compares that byte too.
    out[i / 2] = i % 2 == 0 ? v : static_cast<std::uint8_t>(out[i / 2] | (v << 4));
  }
}

// Rounds up so that every row starts on a byte of its own: 5 pixels take 3 bytes.
std::size_t RowBytes(int width) { return (static_cast<std::size_t>(width) + 1) / 2; }

bool Usable(const Framebuffer& fb) {
  return fb.width > 0 && fb.height > 0 && fb.pixels.size() >= static_cast<std::size_t>(fb.width) * fb.height;
}

}  // namespace

// The caller must have checked that `fb` is usable, has the copy's size, and that the copy is not
// empty.
bool PixelSnapshot::RowMatches(const Framebuffer& fb, int y) const {
  const std::uint8_t* pixels = &fb.pixels[static_cast<std::size_t>(y) * width_];
  const std::uint8_t* shown = &nibbles_[static_cast<std::size_t>(y) * RowBytes(width_)];
  // Packed and compared in pieces of up to 1024 pixels.
  std::uint8_t packed[512];
  for (std::size_t x = 0; x < static_cast<std::size_t>(width_); x += 2 * sizeof packed) {
    // Only the last piece can have an odd count, so x / 2 is always a whole byte offset. A row of
    // 1029 pixels goes as 1024 and then 5, the latter compared as 3 bytes from offset 512.
    const std::size_t count = std::min<std::size_t>(2 * sizeof packed, static_cast<std::size_t>(width_) - x);
    PackRow(pixels + x, count, packed);
    if (std::memcmp(packed, shown + x / 2, (count + 1) / 2) != 0) return false;
  }
  return true;
}

bool PixelSnapshot::Matches(const Framebuffer& fb) const {
  if (fb.width != width_ || fb.height != height_ || fb.maxColor != maxColor_) return false;
  // A framebuffer without enough pixels equals only a copy that was itself taken without pixels.
  if (!Usable(fb)) return nibbles_.empty();
  if (nibbles_.empty()) return false;
  for (int y = 0; y < height_; ++y) {
    if (!RowMatches(fb, y)) return false;
  }
  return true;
}

void PixelSnapshot::Take(const Framebuffer& fb) {
  width_ = fb.width;
  height_ = fb.height;
  maxColor_ = fb.maxColor;
  if (!Usable(fb)) {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity. The
    // size and colours stay recorded for Matches.
    std::vector<std::uint8_t>().swap(nibbles_);
    return;
  }
  const std::size_t rowBytes = RowBytes(width_);
  nibbles_.resize(rowBytes * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    PackRow(&fb.pixels[static_cast<std::size_t>(y) * width_], static_cast<std::size_t>(width_),
            &nibbles_[static_cast<std::size_t>(y) * rowBytes]);
  }
}

void PixelSnapshot::Clear() {
  width_ = height_ = 0;
  maxColor_ = -1;
  std::vector<std::uint8_t>().swap(nibbles_);
}

bool PixelSnapshot::ChangedColumns(const Framebuffer& fb, int y, int& first, int& last) const {
  const std::uint8_t* pixels = &fb.pixels[static_cast<std::size_t>(y) * width_];
  const std::uint8_t* shown = &nibbles_[static_cast<std::size_t>(y) * RowBytes(width_)];
  if (RowMatches(fb, y)) return false;
  // Pixel 5 is the high half of byte 2, hence the shift by 4.
  auto at = [&](int x) { return static_cast<std::uint8_t>((shown[x / 2] >> (x % 2 * 4)) & 0x0F); };
  first = 0;
  while (first < width_ && (pixels[first] & 0x0F) == at(first)) ++first;
  if (first == width_) return false;
  // The scan from the right needs no bound, because column `first` is known to differ and stops
  // it.
  last = width_ - 1;
  while ((pixels[last] & 0x0F) == at(last)) --last;
  return true;
}

bool PixelSnapshot::ChangedArea(const Framebuffer& fb, int& x, int& y, int& width, int& height) const {
  x = y = width = height = 0;
  // These checks establish what ChangedColumns needs. maxColor is not among them, so a change of
  // colours alone makes Matches false but yields no area here.
  if (fb.width != width_ || fb.height != height_ || nibbles_.empty() || !Usable(fb)) return false;
  // Starting values beyond either edge, so the first changed row replaces them all; bottom stays
  // -1 if no row differs.
  int left = width_, right = -1, top = height_, bottom = -1;
  for (int row = 0; row < height_; ++row) {
    int first, last;
    if (!ChangedColumns(fb, row, first, last)) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, row);
    bottom = row;
  }
  if (bottom < 0) return false;
  x = left;
  y = top;
  // Both edges are included: columns 3 to 7 give a width of 5.
  width = right - left + 1;
  height = bottom - top + 1;
  return true;
}

}  // namespace pc
