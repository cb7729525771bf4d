// A copy of the framebuffer's pixels as a front end last showed them, two to
// a byte, so that telling whether (and where) the next frame differs costs
// half a framebuffer instead of a whole one. A pixel is a colour number below
// 16: the BGI layer masks every write to the adapter's colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc {

class PixelSnapshot {
 public:
  // True when `fb` has the size, the colours and the pixels taken last.
  bool Matches(const Framebuffer& fb) const;
  void Take(const Framebuffer& fb);
  // Lets the copy go (a front end back at the text screen).
  void Clear();
  bool Empty() const { return nibbles_.empty(); }

  // The columns [first, last] of row `y` where `fb` differs from the copy;
  // false when the row is the same. `fb` must have the copy's size.
  bool ChangedColumns(const Framebuffer& fb, int y, int& first, int& last) const;

 private:
  bool RowMatches(const Framebuffer& fb, int y) const;

  int width_ = 0, height_ = 0, maxColor_ = -1;
  std::vector<std::uint8_t> nibbles_;  // pixel 2i in the low half of byte i
};

}  // namespace pc
