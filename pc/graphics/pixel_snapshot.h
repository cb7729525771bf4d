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

  // The smallest rectangle holding every pixel where `fb` differs from the
  // copy (x, y, width, height); false, and all zero, when none does or `fb`
  // is not the copy's size.
  bool ChangedArea(const Framebuffer& fb, int& x, int& y, int& width, int& height) const;

 private:
  bool RowMatches(const Framebuffer& fb, int y) const;
  // The columns [first, last] of row `y` where `fb` differs; false when none.
  bool ChangedColumns(const Framebuffer& fb, int y, int& first, int& last) const;

  int width_ = 0, height_ = 0, maxColor_ = -1;
  std::vector<std::uint8_t> nibbles_;  // pixel 2i in the low half of byte i
};

}  // namespace pc
