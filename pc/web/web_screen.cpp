// The web page's frames, text mirror and speaker clock.
#include "pc/web/web_screen.h"

#include <algorithm>
#include <vector>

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

namespace {

// A run's text: its glyphs that still have ink, a blank for each blank glyph
// between them and one for any letters covered among them; "" when none.
// `inked` counts the glyphs that have ink.
std::string RunText(const DrawnRun& run, int& inked) {
  std::string text;
  bool gap = false;
  inked = 0;
  for (const DrawnGlyph& glyph : run.glyphs) {
    const bool blank = glyph.code == ' ';
    if (glyph.inkBegin == glyph.inkEnd || blank) {
      gap = gap || !text.empty();
      continue;
    }
    if (gap) text += ' ';
    gap = false;
    text += static_cast<char>(glyph.code);
    ++inked;
  }
  return text;
}

struct Piece {
  int left, top, bottom;
  std::string text;
};

}  // namespace

GraphicText GraphicScreenText(const Framebuffer& framebuffer) {
  GraphicText out;
  std::vector<Piece> pieces;
  for (const DrawnRun& run : framebuffer.texts.runs) {
    int inked = 0;
    std::string text = RunText(run, inked);
    if (inked == 0) continue;
    if (run.image != nullptr) {
      if (!out.moving.empty()) out.moving += ' ';
      out.moving += Utf8FromCp437(text);
    } else if (inked > 1) {
      pieces.push_back({run.left, run.top, run.bottom, std::move(text)});
    }
  }
  // Lines from the top; a piece whose middle lies within a line's first
  // piece is on that line.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return a.top < b.top; });
  for (std::size_t first = 0; first < pieces.size();) {
    std::size_t end = first + 1;
    while (end < pieces.size()) {
      const int middle = (pieces[end].top + pieces[end].bottom) / 2;
      if (middle < pieces[first].top || middle > pieces[first].bottom) break;
      ++end;
    }
    std::stable_sort(pieces.begin() + static_cast<std::ptrdiff_t>(first),
                     pieces.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Piece& a, const Piece& b) { return a.left < b.left; });
    std::string line;
    for (std::size_t i = first; i < end; ++i) line += (i > first ? " " : "") + pieces[i].text;
    if (!out.still.empty()) out.still += '\n';
    out.still += Utf8FromCp437(line);
    first = end;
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
