// The files of our BGI layer: the ".BGI" adapter descriptions and the ".CHR"
// stroked fonts, read by the graphics layer and written by tools/mkfonts.
// Header-only, so the build tool needs nothing else of the machine layer.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc::bgifiles {

// ---------------------------------------------------------------- drivers
//
// A ".BGI" file is short text, lines ended by CR LF, and a Ctrl-Z:
//   GRAFOLIN BGI 1
//   driver EGAVGA
//   mode vga 9 2 640 480 16      adapter, BGI driver and mode numbers, size, colours
//   mode ega 3 1 640 350 16
inline constexpr std::string_view kDriverMagic = "GRAFOLIN BGI 1";
inline constexpr std::size_t kMaxDriverFile = 4096;
inline constexpr int kMaxSide = 2048;

struct DriverMode {
  std::string adapter;  // vga, ega, cga, herc, ...
  int driver = 0;       // BGI driver number (VGA 9, EGA 3, CGA 1, HERCMONO 7)
  int mode = 0;         // BGI mode number (VGAHI 2, EGAHI 1, CGAHI 4, HERCMONOHI 0)
  int width = 0;
  int height = 0;
  int colours = 0;  // 2, 4, 16 or 256
};

struct DriverDescription {
  std::string name;
  std::vector<DriverMode> modes;
};

inline std::string WriteDriver(const DriverDescription& d) {
  std::string out(kDriverMagic);
  out += "\r\ndriver " + d.name + "\r\n";
  for (const DriverMode& m : d.modes) {
    out += "mode " + m.adapter + " " + std::to_string(m.driver) + " " + std::to_string(m.mode) + " " +
           std::to_string(m.width) + " " + std::to_string(m.height) + " " + std::to_string(m.colours) +
           "\r\n";
  }
  out += '\x1a';
  return out;
}

namespace detail {
inline std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}
inline bool Number(std::string_view word, int& value) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size();
}
}  // namespace detail

// False for anything but a well-formed description with at least one mode.
[[nodiscard]] inline bool ReadDriver(std::span<const std::uint8_t> bytes, DriverDescription& out) {
  if (bytes.size() > kMaxDriverFile) return false;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (std::size_t z = text.find('\x1a'); z != std::string_view::npos) text = text.substr(0, z);
  out = DriverDescription{};
  bool first = true;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kDriverMagic) return false;
      first = false;
      continue;
    }
    std::vector<std::string_view> w = detail::Words(line);
    if (w.empty()) continue;
    if (w[0] == "driver" && w.size() == 2) {
      out.name = std::string(w[1]);
    } else if (w[0] == "mode" && w.size() == 7) {
      DriverMode m;
      m.adapter = std::string(w[1]);
      if (!detail::Number(w[2], m.driver) || !detail::Number(w[3], m.mode) ||
          !detail::Number(w[4], m.width) || !detail::Number(w[5], m.height) ||
          !detail::Number(w[6], m.colours))
        return false;
      if (m.width < 1 || m.width > kMaxSide || m.height < 1 || m.height > kMaxSide) return false;
      if (m.colours != 2 && m.colours != 4 && m.colours != 16 && m.colours != 256) return false;
      out.modes.push_back(m);
    } else {
      return false;
    }
  }
  return !first && !out.modes.empty();
}

// ---------------------------------------------------------------- stroked fonts
//
// A ".CHR" file, little-endian:
//   0   "GRAFCHR1"
//   8   4 bytes of name (TRIP, LITT, SANS, GOTH)
//   12  int8 capHeight (units from the baseline to the top of "H")
//   13  int8 descent (units from the baseline to the lowest descender)
//   14  uint16 length of the stroke data
//   16  256 glyph entries of 4 bytes: uint16 offset into the stroke data,
//       uint8 advance width, uint8 1 when the glyph exists
//   1040 the stroke data: commands of 3 bytes (op, x, y as int8); op 1 moves
//       the pen, op 2 draws a line to the point, op 0 ends the glyph. x grows
//       to the right from the glyph's origin, y upwards from the baseline.
inline constexpr std::string_view kFontMagic = "GRAFCHR1";
inline constexpr std::size_t kFontHeader = 16 + 256 * 4;
inline constexpr std::uint8_t kEnd = 0, kMove = 1, kDraw = 2;

struct Stroke {
  std::uint8_t op = kEnd;
  std::int8_t x = 0;
  std::int8_t y = 0;
};

struct StrokedGlyph {
  bool present = false;
  std::uint8_t advance = 0;
  std::vector<Stroke> strokes;  // without the closing kEnd
};

struct StrokedFontData {
  std::string name;  // four letters
  int capHeight = 0;
  int descent = 0;
  std::array<StrokedGlyph, 256> glyphs{};
};

inline std::vector<std::uint8_t> WriteStrokedFont(const StrokedFontData& f) {
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> out(kFontHeader, 0);
  for (std::size_t i = 0; i < kFontMagic.size(); ++i) out[i] = kFontMagic[i];
  for (std::size_t i = 0; i < 4; ++i) out[8 + i] = i < f.name.size() ? f.name[i] : ' ';
  out[12] = static_cast<std::uint8_t>(f.capHeight);
  out[13] = static_cast<std::uint8_t>(f.descent);
  for (int c = 0; c < 256; ++c) {
    const StrokedGlyph& g = f.glyphs[c];
    std::uint8_t* e = &out[16 + c * 4];
    const std::size_t offset = data.size();
    e[0] = static_cast<std::uint8_t>(offset & 0xFF);
    e[1] = static_cast<std::uint8_t>(offset >> 8);
    e[2] = g.advance;
    e[3] = g.present ? 1 : 0;
    for (const Stroke& s : g.strokes) {
      data.push_back(s.op);
      data.push_back(static_cast<std::uint8_t>(s.x));
      data.push_back(static_cast<std::uint8_t>(s.y));
    }
    data.insert(data.end(), {kEnd, 0, 0});
  }
  out[14] = static_cast<std::uint8_t>(data.size() & 0xFF);
  out[15] = static_cast<std::uint8_t>(data.size() >> 8);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A byte of the file read as a two's complement int8.
inline int SignedByte(std::uint8_t byte) { return byte < 0x80 ? byte : byte - 0x100; }

// False for a file that is not a whole, consistent font; every glyph's strokes
// then lie inside the file and end with kEnd.
[[nodiscard]] inline bool ReadStrokedFont(std::span<const std::uint8_t> bytes, StrokedFontData& out) {
  if (bytes.size() < kFontHeader) return false;
  if (std::string_view(reinterpret_cast<const char*>(bytes.data()), 8) != kFontMagic) return false;
  const std::size_t length = bytes[14] | (bytes[15] << 8);
  if (bytes.size() < kFontHeader + length) return false;
  std::span<const std::uint8_t> data = bytes.subspan(kFontHeader, length);
  out = StrokedFontData{};
  out.name.assign(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
  out.capHeight = SignedByte(bytes[12]);
  out.descent = SignedByte(bytes[13]);
  if (out.capHeight <= 0 || out.descent < 0) return false;
  for (int c = 0; c < 256; ++c) {
    const std::uint8_t* e = &bytes[16 + c * 4];
    StrokedGlyph& g = out.glyphs[c];
    g.present = e[3] == 1;
    g.advance = e[2];
    if (!g.present) continue;
    std::size_t at = e[0] | (e[1] << 8);
    for (;;) {
      if (at + 3 > data.size()) return false;
      Stroke s{data[at], static_cast<std::int8_t>(data[at + 1]), static_cast<std::int8_t>(data[at + 2])};
      at += 3;
      if (s.op == kEnd) break;
      if (s.op != kMove && s.op != kDraw) return false;
      g.strokes.push_back(s);
    }
  }
  return true;
}

}  // namespace pc::bgifiles
