// Fingerprints of pixel areas, for a front end to tell whether a frame or a
// cell changed since it showed it without keeping a copy of it. Each eight
// bytes go through a 64-bit bijective mix, so two different areas of one
// size share a fingerprint by chance about once in 2^64.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

// `lines` rows of `width` bytes from `p`, `stride` apart.
std::uint64_t AreaPrint(const std::uint8_t* p, std::size_t stride, std::size_t width, int lines);

// The framebuffer's size, colour count and pixels.
std::uint64_t FramePrint(const Framebuffer& fb);

}  // namespace pc
