// The Spanish text utilities over code page 437 texts. Every function works
// on its own copy of its arguments and never fails: odd input has a defined
// result, and a result that would grow past 255 bytes is cut.
#include "tutor/text/text.h"

#include <algorithm>
#include <string>

#include "pc/pc.h"

namespace tutor {

namespace {

constexpr std::uint8_t kBlank = 0x20;

// The accented small vowels and what upper-casing makes of them: the code
// page has no capital A, I, O or U with an accent, only É.
constexpr std::uint8_t kAccentedSmall[] = {0xA0, 0x82, 0xA1, 0xA2, 0xA3};
constexpr std::uint8_t kAccentedUpper[] = {'A', 0x90, 'I', 'O', 'U'};
constexpr std::uint8_t kCapitalEAcute = 0x90;
constexpr std::uint8_t kSmallEAcute = 0x82;

bool IsDecimal(std::uint8_t c) { return c >= '0' && c <= '9'; }

int HexValue(std::uint8_t c) {
  if (IsDecimal(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Text Cp(std::string_view utf8) { return Text(pc::Cp437FromUtf8(utf8)); }

std::uint8_t PlainUpper(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

Text UpperSpanish(Text text) {
  for (std::size_t i = 0; i < text.Length(); ++i) {
    std::uint8_t c = PlainUpper(text[i]);
    for (std::size_t k = 0; k < std::size(kAccentedSmall); ++k) {
      if (c == kAccentedSmall[k]) c = kAccentedUpper[k];
    }
    text.Set(i, c);
  }
  return text;
}

Text LowerSpanish(Text text) {
  for (std::size_t i = 0; i < text.Length(); ++i) {
    std::uint8_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c + 32);
    if (c == kCapitalEAcute) c = kSmallEAcute;
    text.Set(i, c);
  }
  return text;
}

Text ReplaceAt(Text text, std::uint8_t position, std::uint8_t count, Text insert) {
  const std::string_view all = text.View();
  // Position 0 behaves as position 1: nothing comes before it.
  const std::size_t keep = position >= 1 ? std::min<std::size_t>(position - 1, all.size()) : 0;
  const std::size_t resume = std::max<std::size_t>(position, 1) + count - 1;
  Text result(all.substr(0, keep));
  result += insert;
  if (resume < all.size()) result += all.substr(resume);
  return result;
}

Text RepeatText(std::uint8_t count, Text text) {
  Text result;
  for (int i = 0; i < count && result.Length() < Text::kMax && !text.Empty(); ++i) {
    result += text;
  }
  return result;
}

Text TrimSpaces(Text text) {
  std::string_view v = text.View();
  while (!v.empty() && static_cast<std::uint8_t>(v.front()) == kBlank) v.remove_prefix(1);
  while (!v.empty() && static_cast<std::uint8_t>(v.back()) == kBlank) v.remove_suffix(1);
  return Text(v);
}

std::int16_t TextToInt(Text text) {
  std::string_view v = text.View().substr(0, 8);
  while (!v.empty() && static_cast<std::uint8_t>(v.front()) == kBlank) v.remove_prefix(1);
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  bool hex = false;
  if (!v.empty() && v.front() == '$') {
    hex = true;
    v.remove_prefix(1);
  }
  if (v.empty()) return 0;
  std::uint32_t value = 0;
  for (char ch : v) {
    const auto c = static_cast<std::uint8_t>(ch);
    const int digit = hex ? HexValue(c) : (IsDecimal(c) ? c - '0' : -1);
    if (digit < 0) return 0;
    value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  // The low 16 bits read as a signed number.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

Text IntToText(std::int16_t n) { return Text(std::to_string(n)); }

std::uint8_t LastPos(std::uint8_t character, Text text) {
  for (std::size_t i = text.Length(); i >= 1; --i) {
    if (text[i - 1] == character) return static_cast<std::uint8_t>(i);
  }
  return 0;
}

bool TakeLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const std::size_t end = std::min(text.find('\n'), text.size());
  line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

}  // namespace tutor
