// Code page 437: the one table from bytes to Unicode, and the reverse map
// derived from it. Control bytes show as their glyphs on screen; typed or
// written control characters (U+0001-U+001F, U+007F) map back to themselves.
#include <array>
#include <unordered_map>

#include "pc/pc.h"
#include "record/unicode.h"

namespace pc {
namespace {

// clang-format off
constexpr std::array<char32_t, 256> kCp437 = {
    // 0x00-0x1F: a blank, then the glyphs of the control bytes.
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20-0x7F: ASCII, and the house at 0x7F.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80-0xFF
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

const std::unordered_map<char32_t, std::uint8_t>& ReverseMap() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, std::uint8_t>;
    for (int b = 1; b < 256; ++b) m->emplace(kCp437[b], static_cast<std::uint8_t>(b));
    // Control characters stand for themselves; a few look-alikes are accepted.
    (*m)[0] = 0;
    for (char32_t c = 1; c < 0x20; ++c) (*m)[c] = static_cast<std::uint8_t>(c);
    (*m)[0x7F] = 0x7F;
    m->emplace(U'\u03B2', 0xE1);  // beta shares the glyph of sharp s
    m->emplace(U'\u2126', 0xEA);  // ohm sign
    m->emplace(U'\u03BC', 0xE6);  // Greek mu
    m->emplace(U'\u2211', 0xE4);  // n-ary sum
    m->emplace(U'\u2205', 0xED);  // empty set drawn as phi
    m->emplace(U'\u03D5', 0xED);
    return m;
  }();
  return *map;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) { record::AppendUtf8(out, c); }

char32_t UnicodeOf(std::uint8_t byte) { return kCp437[byte]; }

std::u32string UnicodeFromCp437(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  // The cast matters where char is signed: without it a byte from 0x80 up would become a negative
  // index.
  for (char b : bytes) out += kCp437[static_cast<std::uint8_t>(b)];
  return out;
}

std::string Utf8FromCp437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes) AppendUtf8(out, kCp437[static_cast<std::uint8_t>(b)]);
  return out;
}

// Returns -1 for a character without a byte. 0 is a valid result, for U+0000, so callers must test
// for a negative value.
int Cp437Of(char32_t ch) {
  const auto& map = ReverseMap();
  auto it = map.find(ch);
  return it == map.end() ? -1 : it->second;
}

std::string Cp437FromUtf8(std::string_view utf8, bool* ok) {
  if (ok) *ok = true;
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  auto fail = [&] {
    out += '?';
    if (ok) *ok = false;
  };
  while (i < utf8.size()) {
    auto lead = static_cast<std::uint8_t>(utf8[i]);
    // The lead byte's top bits give the length; 0 marks a byte that cannot begin a character, such
    // as a stray continuation byte.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) {
      fail();
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<std::uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || c < kMinimum[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      fail();
      // Only one byte is skipped, so decoding resumes at the next possible lead byte. The overlong
      // pair C0 80 thus gives two '?', while a well-formed character missing from the code page
      // gives one.
      ++i;
      continue;
    }
    i += length;
    int b = Cp437Of(c);
    if (b < 0) {
      fail();
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

}  // namespace pc
