// Decoding of terminal input into PC keys (see input_decoder.h).
#include "pc/terminal/input_decoder.h"

#include "pc/pc.h"

namespace pc::terminal {
namespace {

constexpr char kEsc = 0x1b;
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kF11 = 133, kF12 = 134;
constexpr std::uint8_t kCtrlAt = 3;

void Extended(std::string& out, std::uint8_t scanCode) {
  out += '\0';
  out += static_cast<char>(scanCode);
}

// The scan code of the final byte of "CSI ... X" or "SS3 X"; 0 if none.
std::uint8_t ScanOfFinal(char final) {
  switch (final) {
    case 'A': return scan::Up;
    case 'B': return scan::Down;
    case 'C': return scan::Right;
    case 'D': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'P': return scan::F1;
    case 'Q': return scan::F2;
    case 'R': return scan::F3;
    case 'S': return scan::F4;
    case 'Z': return kShiftTab;
    default: return 0;
  }
}

// The character of a numeric keypad key in application mode ("SS3 p" is 0,
// ... "SS3 y" is 9), which the terminal is in once the keypad-transmit
// string has been sent; 0 if none.
char KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return 0;
  }
}

// The scan code of "CSI n ~" (vt220 and xterm numbering); 0 if none.
std::uint8_t ScanOfTilde(int n) {
  switch (n) {
    case 1:
    case 7: return scan::Home;
    case 2: return scan::Ins;
    case 3: return scan::Del;
    case 4:
    case 8: return scan::End;
    case 5: return scan::PgUp;
    case 6: return scan::PgDn;
    case 11: return scan::F1;
    case 12: return scan::F2;
    case 13: return scan::F3;
    case 14: return scan::F4;
    case 15: return scan::F5;
    case 17: return scan::F6;
    case 18: return scan::F7;
    case 19: return scan::F8;
    case 20: return scan::F9;
    case 21: return scan::F10;
    case 23: return kF11;
    case 24: return kF12;
    default: return 0;
  }
}

// Length of the escape sequence at the front of `s` (s[0] is ESC), 0 when it
// is cut short. Sets `out` to the key it stands for (nothing if unknown).
std::size_t EscapeSequence(std::string_view s, std::string& out) {
  if (s.size() < 2) return 0;
  if (s[1] == 'O') {  // SS3: application keypad and cursor keys, F1-F4
    if (s.size() < 3) return 0;
    if (s[2] == 'M') {
      out += '\r';
    } else if (char typed = KeypadCharacter(s[2])) {
      out += typed;
    } else if (std::uint8_t code = ScanOfFinal(s[2])) {
      Extended(out, code);
    }
    return 3;
  }
  if (s[1] != '[') return 1;  // ESC then another key: Esc, then that key
  if (s.size() < 3) return 0;
  if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() < 4) return 0;
    if (s[3] >= 'A' && s[3] <= 'E') Extended(out, static_cast<std::uint8_t>(scan::F1 + (s[3] - 'A')));
    return 4;
  }
  // CSI: parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, a final 0x40-0x7E.
  std::size_t i = 2;
  int first = -1;
  int value = 0;
  bool inFirst = true;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= '0' && c <= '9') {
      if (inFirst && value < 1000) value = value * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      if (inFirst) first = value;
      inFirst = false;
    } else if (c < 0x20 || c > 0x3F) {
      break;
    }
    ++i;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x2F)
    ++i;
  if (i >= s.size()) return 0;
  auto final = static_cast<unsigned char>(s[i]);
  if (final < 0x40 || final > 0x7E) return i;  // not a sequence: drop what was read
  if (inFirst) first = value;
  if (final == '~') {
    if (std::uint8_t code = ScanOfTilde(first)) Extended(out, code);
  } else if (std::uint8_t code = ScanOfFinal(static_cast<char>(final))) {
    Extended(out, code);
  }
  return i + 1;
}

// Length of the UTF-8 character at the front of `s`, 0 when cut short, and its
// code page 437 byte in `out` (nothing when the code page lacks it).
std::size_t Utf8Character(std::string_view s, std::string& out) {
  auto lead = static_cast<std::uint8_t>(s[0]);
  std::size_t length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
  if (length == 1) return 1;  // a stray byte: dropped
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= s.size()) return 0;
    if ((static_cast<std::uint8_t>(s[k]) & 0xC0) != 0x80) return k;  // broken: dropped
  }
  bool ok = true;
  std::string byte = Cp437FromUtf8(s.substr(0, length), &ok);
  if (ok) out += byte;
  return length;
}

// The longest entry of `table` that `s` starts with (nullptr: none);
// `waiting` is set when `s` is the start of a longer entry cut short.
const KeySequence* TableSequence(std::string_view s, const KeyTable& table, bool& waiting) {
  const KeySequence* best = nullptr;
  waiting = false;
  for (const KeySequence& entry : table) {
    if (entry.bytes.size() > s.size()) {
      if (entry.bytes.compare(0, s.size(), s) == 0) waiting = true;
    } else if (s.compare(0, entry.bytes.size(), entry.bytes) == 0 &&
               (best == nullptr || entry.bytes.size() > best->bytes.size())) {
      best = &entry;
    }
  }
  return best;
}

}  // namespace

std::span<const KeyCapability> KeyCapabilities() {
  static constexpr KeyCapability kCapabilities[] = {
      {"kcuu1", scan::Up},  {"kcud1", scan::Down}, {"kcub1", scan::Left}, {"kcuf1", scan::Right},
      {"kpp", scan::PgUp},  {"knp", scan::PgDn},   {"khome", scan::Home}, {"kend", scan::End},
      {"kich1", scan::Ins}, {"kdch1", scan::Del},  {"kf1", scan::F1},     {"kf2", scan::F2},
      {"kf3", scan::F3},    {"kf4", scan::F4},     {"kf5", scan::F5},     {"kf6", scan::F6},
      {"kf7", scan::F7},    {"kf8", scan::F8},     {"kf9", scan::F9},     {"kf10", scan::F10},
      {"kcbt", kShiftTab},
  };
  return kCapabilities;
}

KeyTable MakeKeyTable(const std::function<const char*(const char* name)>& lookup) {
  KeyTable table;
  for (const KeyCapability& capability : KeyCapabilities()) {
    const char* bytes = lookup(capability.name);
    if (bytes == nullptr || bytes[0] != kEsc || bytes[1] == '\0') continue;
    std::string keys(1, '\0');
    keys += static_cast<char>(capability.scanCode);
    table.push_back(KeySequence{bytes, keys});
  }
  return table;
}

DecodedInput DecodeInput(std::string_view bytes, bool flush) { return DecodeInput(bytes, flush, KeyTable{}); }

DecodedInput DecodeInput(std::string_view bytes, bool flush, const KeyTable& table) {
  DecodedInput result;
  std::string& out = result.keys;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::string_view rest = bytes.substr(i);
    auto b = static_cast<std::uint8_t>(rest[0]);
    std::size_t used = 1;
    if (b == static_cast<std::uint8_t>(kEsc)) {
      bool waiting = false;
      const KeySequence* own = TableSequence(rest, table, waiting);
      if (waiting && !flush) break;  // a longer sequence of this terminal may follow
      if (own != nullptr) {
        out += own->keys;
        i += own->bytes.size();
        continue;
      }
      used = EscapeSequence(rest, out);
      if (used == 0) {
        if (!flush) break;
        used = 1;  // cut short and nothing more came: the Esc key alone
      }
      if (used == 1) out += kEsc;
    } else if (b >= 0x80) {
      used = Utf8Character(rest, out);
      if (used == 0) {
        if (!flush) break;
        used = rest.size();
      }
    } else if (b == 0) {
      // Ctrl+@ (Ctrl+Space): a PC gives it as 0 with scan code 3. A bare 0
      // would be taken as the start of an extended key with the next key
      // as its scan code.
      Extended(out, kCtrlAt);
    } else if (b == 0x7F) {
      out += '\b';  // the Backspace key of most terminals
    } else if (b == '\n') {
      out += '\r';
    } else {
      out += static_cast<char>(b);
    }
    i += used;
  }
  result.consumed = i;
  return result;
}

}  // namespace pc::terminal
