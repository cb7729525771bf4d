// Character-level conversion between UTF-8 and code page 437.
#include "tools/coursec/text_codec.h"

#include <cstdio>

#include "pc/pc.h"

namespace coursec {

// Takes the payload bits from the lead byte, then six more from each continuation byte: C3 A9
// gives 0x03, then 0x03 << 6 | 0x29 = 0xE9, "é".
std::u32string DecodeUtf8(std::string_view utf8, bool* ok) {
  std::u32string out;
  if (ok) *ok = true;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<std::uint8_t>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      extra = -1;
    }
    // The sign is tested first, since -1 cast to size_t would wrap; the second test rejects a
    // sequence cut off by the end of the text.
    bool good = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
    for (int k = 1; good && k <= extra; ++k) {
      const auto cont = static_cast<std::uint8_t>(utf8[i + k]);
      if ((cont & 0xC0) != 0x80) {
        good = false;
      } else {
        c = (c << 6) | (cont & 0x3F);
      }
    }
    if (!good) {
      out += U'\uFFFD';
      if (ok) *ok = false;
      // Only the lead byte is skipped, so C3 41 gives U+FFFD and then "A" instead of losing the
      // letter.
      ++i;
      continue;
    }
    out += c;
    i += 1 + extra;
  }
  return out;
}

std::string EncodeUtf8(char32_t c) {
  std::string out;
  pc::AppendUtf8(out, c);
  return out;
}

int ByteOf(char32_t c) { return pc::Cp437Of(c); }

char32_t CharOf(std::uint8_t byte) { return pc::UnicodeOf(byte); }

std::string Utf8Of(std::string_view bytes) {
  std::string out;
  for (char b : bytes) out += EncodeUtf8(CharOf(static_cast<std::uint8_t>(b)));
  return out;
}

std::string Describe(char32_t c) {
  char code[16];
  // At most "U+", eight hex digits and the terminator, 11 bytes.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  // A control character is named by its code alone, as printing a line feed, say, would break up
  // the message.
  if (c < 0x20) return code;
  return std::string(code) + " \"" + EncodeUtf8(c) + "\"";
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final line end adds no empty line, but blank lines within are kept: "a\n\nb\n" gives "a", ""
  // and "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Cp437Of(std::string_view utf8) {
  std::string out;
  for (char32_t c : DecodeUtf8(utf8, nullptr)) {
    // Malformed input arrives here as U+FFFD, so it too ends up as "?".
    const int b = ByteOf(c);
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

}  // namespace coursec
