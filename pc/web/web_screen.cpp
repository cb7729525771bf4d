// The web page's frames, text mirror and speaker clock.
#include "pc/web/web_screen.h"

#include <algorithm>

namespace pc::web {

void RgbaOf(std::span<const std::uint32_t> pixels, std::span<std::uint8_t> rgba) {
  const std::size_t count = std::min(pixels.size(), rgba.size() / 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    rgba[i * 4] = static_cast<std::uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(p);
    rgba[i * 4 + 3] = 0xFF;
  }
}

std::string ScreenText(const std::array<std::uint8_t, kScreenBytes>& cells) {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    std::string row;
    for (int c = 0; c < kColumns; ++c) row += static_cast<char>(cells[(r * kColumns + c) * 2]);
    // Byte 0 shows as a blank too.
    const std::size_t last = row.find_last_not_of(std::string_view(" \0", 2));
    row.resize(last == std::string::npos ? 0 : last + 1);
    if (r > 0) out += '\n';
    out += Utf8FromCp437(row);
  }
  return out;
}

std::uint64_t SpeakerClock::Stamp(std::uint64_t nowMicros) {
  return StampAt(nowMicros - std::min(lateness_, nowMicros));
}

std::uint64_t SpeakerClock::StampAt(std::uint64_t programMicros) {
  last_ = std::max(programMicros, last_);
  return last_;
}

}  // namespace pc::web
