// The colours of a graphic screen in a terminal: the framebuffer's palette
// as RGB, and the nearest colour a terminal of 256 or 16 colours has.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace pc::terminal {

enum class ColourDepth { kTrue, k256, k16 };

// Framebuffer pixel to 0xRRGGBB: the VGA colours; black and white on a
// two-colour adapter.
[[nodiscard]] std::uint32_t ColourOf(const Framebuffer& framebuffer, std::uint8_t index);

// A framebuffer with pixels to show.
[[nodiscard]] bool Usable(const Framebuffer& framebuffer);

// How far apart two colours look (weighted squares of the channels).
[[nodiscard]] int Distance(std::uint32_t a, std::uint32_t b);

// A colour of a cell: a packed RGB value for truecolor, or a palette index.
struct CellColour {
  bool isIndex = false;
  std::uint32_t value = 0;
  bool operator==(const CellColour&) const = default;
};

// The terminal's colour for each screen colour, found once per colour and
// kept, not searched for again per cell and frame.
class Quantiser {
 public:
  explicit Quantiser(ColourDepth depth) : depth_(depth) {}
  ColourDepth Depth() const { return depth_; }
  CellColour operator()(std::uint32_t rgb);

 private:
  ColourDepth depth_;
  std::vector<std::pair<std::uint32_t, CellColour>> known_;
};

}  // namespace pc::terminal
