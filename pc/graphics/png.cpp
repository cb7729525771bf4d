// PNG files of the framebuffer: 8-bit RGB in the VGA palette, the image data
// in zlib "stored" blocks, with our own CRC-32 and Adler-32; no library needed.
#include "pc/graphics/png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace pc {

namespace {

// Turns a framebuffer into a complete PNG in memory and then writes it out in one go. WritePng
// expands the pixels to RGB scan lines, wraps those uncompressed in a zlib stream, and hands
// header and stream to Chunk, which frames each part with its length and CRC. The CRC table behind
// this is built on first use and kept for later calls.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // The polynomial is in its bit-reversed form, so bits leave at the low end, matching the
      // right shift in Crc.
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = CrcTable()[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Highest byte first, as PNG wants its numbers: 640 becomes 00 00 02 80.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  // Marks the spot after the length, because the CRC covers the type and the data but not the
  // length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc(out.data() + start, out.size() - start));
}

}  // namespace

bool WritePng(const std::string& path, const Framebuffer& framebuffer) {
  const int w = framebuffer.width, h = framebuffer.height;
  // Refused before the file is opened, so an existing file at `path` stays as it was.
  if (w <= 0 || h <= 0 || framebuffer.pixels.size() < static_cast<std::size_t>(w) * h) return false;

  // Scan lines: filter byte 0, then RGB.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * w));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t rgb = kVgaPalette[framebuffer.pixels[static_cast<std::size_t>(y) * w + x] & 15];
      raw.insert(raw.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                             static_cast<std::uint8_t>(rgb)});
    }
  }

  // zlib stream of stored blocks of at most 65535 bytes.
  std::vector<std::uint8_t> z{0x78, 0x01};
  std::size_t at = 0;
  do {
    // A 640 x 480 screen gives 480 * 1921 = 922080 bytes: 14 full blocks and a last one of 4590.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    // The low bit marks the final block; the zero bits above it select the stored type.
    z.push_back(last ? 1 : 0);
    // The length and its complement go low byte first, unlike Put32: 4590 (0x11EE) is written EE
    // 11 11 EE.
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    // The Adler-32 runs over the scan lines themselves, not the block headers. Reducing at every
    // byte keeps both sums below 65536, so they fit the two halves of one word.
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(w));
  Put32(header, static_cast<std::uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit, RGB, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts because buffered bytes may fail only then.
  return std::fclose(f) == 0 && written;
}

}  // namespace pc
