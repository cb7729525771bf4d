// Nearest colours of the xterm 256-colour set and of the 16 standard ones.
#include "pc/terminal/colour_quantiser.h"

namespace pc::terminal {
namespace {

// The xterm 256-colour cube and grey ramp, for the nearest match.
std::uint32_t Xterm256(int index) {
  static constexpr std::uint32_t kBase[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                              0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                              0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (index < 16) return kBase[index];
  if (index < 232) {
    static constexpr int kLevel[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return static_cast<std::uint32_t>(kLevel[i / 36] << 16 | kLevel[(i / 6) % 6] << 8 | kLevel[i % 6]);
  }
  const int grey = 8 + (index - 232) * 10;
  return static_cast<std::uint32_t>(grey << 16 | grey << 8 | grey);
}

}  // namespace

int Distance(std::uint32_t a, std::uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

namespace {

// The 16 colours in ANSI order (0 black, 1 red, 2 green, 3 yellow, 4 blue ...)
// as a VGA shows them, so a VGA colour finds its own ANSI number.
std::uint32_t Ansi16(int index) {
  const int vga = (index & 0x08) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2);
  return kVgaPalette[vga];
}

int Nearest(std::uint32_t rgb, int count, std::uint32_t (*palette)(int)) {
  int best = 0;
  int bestDistance = Distance(rgb, palette(0));
  for (int i = 1; i < count && bestDistance > 0; ++i) {
    const int d = Distance(rgb, palette(i));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

std::uint32_t ColourOf(const Framebuffer& framebuffer, std::uint8_t index) {
  if (framebuffer.maxColor <= 1) return index != 0 ? 0xFFFFFFu : 0x000000u;
  return kVgaPalette[index & 0x0F];
}

bool Usable(const Framebuffer& framebuffer) {
  return framebuffer.width > 0 && framebuffer.height > 0 &&
         framebuffer.pixels.size() >= static_cast<std::size_t>(framebuffer.width) * framebuffer.height;
}

CellColour Quantiser::operator()(std::uint32_t rgb) {
  if (depth_ == ColourDepth::kTrue) return {false, rgb};
  for (const auto& [from, to] : known_) {
    if (from == rgb) return to;
  }
  const CellColour found{true,
                         static_cast<std::uint32_t>(depth_ == ColourDepth::k256 ? Nearest(rgb, 256, Xterm256)
                                                                                : Nearest(rgb, 16, Ansi16))};
  // The screens use a few dozen colours; a full cache starts again.
  if (known_.size() >= 512) known_.clear();
  known_.emplace_back(rgb, found);
  return found;
}

}  // namespace pc::terminal
