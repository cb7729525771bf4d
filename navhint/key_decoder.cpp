// Terminal input to BIOS keyboard entries. Escape sequences are told apart
// by their grammar (CSI: ESC [ parameters final; SS3: ESC O final; X10 mouse
// reports: ESC [ M and three bytes); a lone ESC is only known to be the Esc
// key once the caller's short wait is over.
#include "navhint/key_decoder.h"

#include <array>

#include "pc/pc.h"

namespace navhint {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kGrey = 0xE0;  // character code of the grey cursor keys

// Scan codes of a US keyboard for each ASCII character (shifted ones share
// the key's code; control characters are their Ctrl+key).
constexpr std::array<std::uint8_t, 128> MakeScanTable() {
  std::array<std::uint8_t, 128> t{};
  auto row = [&t](const char* keys, std::uint8_t first) {
    for (int i = 0; keys[i] != 0; ++i)
      t[static_cast<unsigned char>(keys[i])] = static_cast<std::uint8_t>(first + i);
  };
  row("1234567890-=", 0x02);
  row("!@#$%^&*()_+", 0x02);
  row("qwertyuiop[]", 0x10);
  row("QWERTYUIOP{}", 0x10);
  row("asdfghjkl;'`", 0x1E);
  row("ASDFGHJKL:\"~", 0x1E);
  row("\\zxcvbnm,./", 0x2B);
  row("|ZXCVBNM<>?", 0x2B);
  t[' '] = 0x39;
  for (int c = 1; c <= 26; ++c) t[c] = t['a' + c - 1];
  t[0x00] = 0x03;  // Ctrl+2
  t[0x08] = 0x0E;  // Backspace
  t[0x09] = 0x0F;  // Tab
  t[0x0D] = 0x1C;  // Enter
  t[0x1B] = 0x01;  // Esc
  t[0x1C] = 0x2B;
  t[0x1D] = 0x1B;
  t[0x1E] = 0x07;
  t[0x1F] = 0x0C;
  t[0x7F] = 0x0E;  // the Backspace key of most terminals
  return t;
}
constexpr std::array<std::uint8_t, 128> kScan = MakeScanTable();

BiosKey AsciiKey(std::uint8_t c) {
  if (c == 0x7F) return {0x08, 0x0E};
  return {c, kScan[c]};
}

// The cursor and function keys that CSI and SS3 sequences both end in.
bool FinalKey(std::uint8_t final, BiosKey& key) {
  switch (final) {
    case 'A': key = {kGrey, 0x48}; return true;
    case 'B': key = {kGrey, 0x50}; return true;
    case 'C': key = {kGrey, 0x4D}; return true;
    case 'D': key = {kGrey, 0x4B}; return true;
    case 'H': key = {kGrey, 0x47}; return true;
    case 'F': key = {kGrey, 0x4F}; return true;
    case 'P': key = {0x00, 0x3B}; return true;
    case 'Q': key = {0x00, 0x3C}; return true;
    case 'R': key = {0x00, 0x3D}; return true;
    case 'S': key = {0x00, 0x3E}; return true;
    default: return false;
  }
}

// The key of a complete CSI sequence, or false when it stands for none.
bool CsiKey(std::span<const std::uint8_t> params, std::uint8_t final, BiosKey& key) {
  int first = -1;
  for (std::uint8_t p : params) {
    if (p < '0' || p > '9') break;
    first = (first < 0 ? 0 : first * 10) + (p - '0');
    if (first > 9999) return false;
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return false;  // private: mouse, etc.
  if (final == 'Z') {
    key = {0x00, 0x0F};  // Shift+Tab
    return true;
  }
  if (final != '~') return FinalKey(final, key);
  switch (first) {
    case 1:
    case 7: key = {kGrey, 0x47}; return true;
    case 2: key = {kGrey, 0x52}; return true;
    case 3: key = {kGrey, 0x53}; return true;
    case 4:
    case 8: key = {kGrey, 0x4F}; return true;
    case 5: key = {kGrey, 0x49}; return true;
    case 6: key = {kGrey, 0x51}; return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: key = {0x00, static_cast<std::uint8_t>(0x3B + first - 11)}; return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: key = {0x00, static_cast<std::uint8_t>(0x40 + first - 17)}; return true;
    case 23: key = {0x00, 0x85}; return true;
    case 24: key = {0x00, 0x86}; return true;
    default: return false;
  }
}

bool Ss3Key(std::uint8_t final, BiosKey& key) {
  if (final == 'M') {
    key = {0x0D, 0x1C};  // keypad Enter
    return true;
  }
  return FinalKey(final, key);
}

// Length of the escape sequence at bytes[0] == ESC: > 0 when complete (its
// key, if any, in `key`/`hasKey`), 0 when cut off, -1 when the ESC starts no
// sequence (then it is the Esc key, or Alt with the next key).
int EscapeSequence(std::span<const std::uint8_t> b, BiosKey& key, bool& hasKey) {
  hasKey = false;
  if (b.size() < 2) return 0;
  const std::uint8_t second = b[1];
  if (second == 'O') {
    if (b.size() < 3) return 0;
    if (b[2] < 0x40 || b[2] > 0x7E) return -1;
    hasKey = Ss3Key(b[2], key);
    return 3;
  }
  if (second != '[') return -1;
  if (b.size() < 3) return 0;
  // The Linux console's F1-F5: ESC [ [ A-E.
  if (b[2] == '[') {
    if (b.size() < 4) return 0;
    if (b[3] < 'A' || b[3] > 'E') return -1;
    key = {0x00, static_cast<std::uint8_t>(0x3B + b[3] - 'A')};
    hasKey = true;
    return 4;
  }
  std::size_t i = 2;
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;  // parameters
  const std::size_t paramsEnd = i;
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;  // intermediates
  if (i == b.size()) return 0;
  const std::uint8_t final = b[i];
  if (final < 0x40 || final > 0x7E) return -1;
  if (final == 'M' && paramsEnd == 2 && i == 2) {
    // X10 mouse report: three raw bytes follow.
    if (b.size() < 6) return 0;
    return 6;
  }
  hasKey = paramsEnd == i && CsiKey(b.subspan(2, paramsEnd - 2), final, key);
  return static_cast<int>(i + 1);
}

// Length of the UTF-8 character at b[0] (0 when cut off, -1 when invalid)
// and its code point.
int Utf8Character(std::span<const std::uint8_t> b, char32_t& ch) {
  const std::uint8_t lead = b[0];
  const int length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : -1;
  if (length < 0) return -1;
  ch = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if (static_cast<std::size_t>(k) >= b.size()) return 0;
    if ((b[k] & 0xC0) != 0x80) return -1;
    ch = (ch << 6) | (b[k] & 0x3F);
  }
  return length;
}

}  // namespace

std::size_t DecodeKeys(std::span<const std::uint8_t> bytes, bool flush, std::vector<BiosKey>& keys) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t c = bytes[i];
    if (c == kEsc) {
      BiosKey key;
      bool hasKey = false;
      const int length = EscapeSequence(bytes.subspan(i), key, hasKey);
      if (length > 0) {
        if (hasKey) keys.push_back(key);
        i += static_cast<std::size_t>(length);
        continue;
      }
      if (length == 0 && !flush) return i;
      const bool alone = i + 1 == bytes.size() || bytes[i + 1] == kEsc || bytes[i + 1] >= 0x80 || length == 0;
      if (alone) {
        keys.push_back(AsciiKey(kEsc));
        i += 1;
      } else {
        // Alt with a key: the BIOS stores code 0 and the key's scan code.
        keys.push_back({0x00, kScan[bytes[i + 1]]});
        i += 2;
      }
      continue;
    }
    if (c < 0x80) {
      keys.push_back(AsciiKey(c));
      ++i;
      continue;
    }
    char32_t ch = 0;
    const int length = Utf8Character(bytes.subspan(i), ch);
    if (length == 0) {
      if (!flush) return i;
      break;  // a character cut off for good: dropped
    }
    if (length < 0) {
      ++i;
      continue;
    }
    const int code = pc::Cp437Of(ch);
    if (code >= 0x80) keys.push_back({static_cast<std::uint8_t>(code), 0x00});
    i += static_cast<std::size_t>(length);
  }
  return bytes.size();
}

}  // namespace navhint
