// PNG files of the framebuffer: read back by an independent small decoder of
// stored-block PNGs, checking every chunk CRC, the Adler-32 and the pixels.
#include "pc/graphics/png.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "pc/machine.h"

namespace {

// The first byte is widened before the shift, as 128 or more would overflow a signed int at 24
// places. Bytes 0, 0, 1, 44 give 256 + 44 = 300.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The mask 0u - (c & 1) is all ones for a set low bit and zero otherwise, so the polynomial is
    // applied only when a set bit is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

struct Decoded {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> raw;  // filter byte + RGB per row
};

// Fails the test on any fault of the file's structure.
Decoded Decode(const std::vector<std::uint8_t>& png) {
  Decoded d;
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
  std::vector<std::uint8_t> z;
  std::size_t at = 8;
  bool ended = false;
  while (at + 12 <= png.size() && !ended) {
    const std::uint32_t length = Be32(&png[at]);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    // The 12 bytes around the data are length, type and CRC; the CRC covers type and data but not
    // the length.
    EXPECT_EQ(Crc32(&png[at + 4], length + 4), Be32(&png[at + 8 + length])) << type;
    const std::uint8_t* data = &png[at + 8];
    if (type == "IHDR") {
      d.width = Be32(data);
      d.height = Be32(data + 4);
      EXPECT_EQ(data[8], 8);  // bit depth
      EXPECT_EQ(data[9], 2);  // RGB
    } else if (type == "IDAT") {
      // A zlib stream may be split over several IDAT chunks, so their data is joined before it is
      // read.
      z.insert(z.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(at, png.size());
  // zlib header, stored blocks, Adler-32.
  EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0);
  std::size_t p = 2;
  for (bool last = false; !last;) {
    // Five bytes precede a stored block's data: the flags, then the length and its complement,
    // both low byte first, unlike the PNG fields.
    last = z[p] & 1;
    EXPECT_EQ(z[p] >> 1 & 3, 0);  // stored
    const unsigned len = z[p + 1] | z[p + 2] << 8, nlen = z[p + 3] | z[p + 4] << 8;
    EXPECT_EQ(len ^ 0xFFFF, nlen);
    d.raw.insert(d.raw.end(), z.begin() + p + 5, z.begin() + p + 5 + len);
    p += 5 + len;
  }
  // The checksum runs over the unpacked bytes, not the block headers, and follows the last block
  // high byte first.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : d.raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(Be32(&z[p]), (b << 16) | a);
  return d;
}

TEST(WritePng, WritesTheFramebufferInTheVgaPalette) {
  // 300 x 250 needs more than one stored block of 65535 bytes.
  pc::Framebuffer fb;
  fb.width = 300;
  fb.height = 250;
  fb.pixels.resize(300 * 250);
  // Strips of 7 pixels repeat after 7 * 16 = 112; 300 is no multiple of that, so neighbouring rows
  // differ.
  for (int i = 0; i < 300 * 250; ++i) fb.pixels[i] = static_cast<std::uint8_t>((i / 7) % 16);
  const std::string path = (std::filesystem::path(::testing::TempDir()) / "grafolin_fb.png").string();
  ASSERT_TRUE(pc::WritePng(path, fb));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), {});
  // Removed before the checks, so a failed one leaves no file.
  std::filesystem::remove(path);

  const Decoded d = Decode(png);
  ASSERT_EQ(d.width, 300u);
  ASSERT_EQ(d.height, 250u);
  ASSERT_EQ(d.raw.size(), 250u * (1 + 3 * 300));
  for (int y = 0; y < 250; ++y) {
    const std::uint8_t* row = &d.raw[y * (1 + 3 * 300)];
    // Filter 0 means plain bytes, which can be compared directly with the palette.
    ASSERT_EQ(row[0], 0);
    for (int x = 0; x < 300; ++x) {
      const std::uint32_t rgb = pc::kVgaPalette[fb.pixels[y * 300 + x]];
      ASSERT_EQ((row[1 + 3 * x] << 16) | (row[2 + 3 * x] << 8) | row[3 + 3 * x], rgb) << x << "," << y;
    }
  }
}

// Each call has one reason to fail: first no pixels, then a folder that isn't there.
TEST(WritePng, RefusesAnEmptyFramebufferOrAnUnwritablePath) {
  pc::Framebuffer empty;
  EXPECT_FALSE(pc::WritePng(::testing::TempDir() + "/grafolin_empty.png", empty));
  pc::Framebuffer one;
  one.width = one.height = 1;
  one.pixels = {4};
  EXPECT_FALSE(pc::WritePng("/nonexistent-folder/x.png", one));
}

}  // namespace
