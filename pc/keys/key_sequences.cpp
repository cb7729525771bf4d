// The grammar of typed input (see key_sequences.h). CSI: ESC [ parameters
// intermediates final; SS3: ESC O final; X10 mouse reports: ESC [ M and
// three bytes; control strings (DCS, OSC, SOS, PM, APC): ESC P, ] X ^ or _
// up to BEL, ESC \, CAN or SUB.
#include "pc/keys/key_sequences.h"

#include <algorithm>

namespace pc::keys {
namespace {

using Kind = Token::Kind;

constexpr char kEsc = 0x1B;
// Longer than any reply a terminal sends: past this, a control string that
// has not ended is dropped as far as it came.
constexpr std::size_t kMaxString = 4096;

Token NamedKey(Key key) { return {Kind::Named, static_cast<char32_t>(key)}; }

// The key of the final byte of "CSI X" or "SS3 X".
bool FinalKey(unsigned char final, Key& key) {
  switch (final) {
    case 'A': key = Key::Up; return true;
    case 'B': key = Key::Down; return true;
    case 'C': key = Key::Right; return true;
    case 'D': key = Key::Left; return true;
    case 'H': key = Key::Home; return true;
    case 'F': key = Key::End; return true;
    case 'P': key = Key::F1; return true;
    case 'Q': key = Key::F2; return true;
    case 'R': key = Key::F3; return true;
    case 'S': key = Key::F4; return true;
    default: return false;
  }
}

// The key of "CSI n ~" (vt220 and xterm numbering).
bool TildeKey(int n, Key& key) {
  switch (n) {
    case 1:
    case 7: key = Key::Home; return true;
    case 2: key = Key::Ins; return true;
    case 3: key = Key::Del; return true;
    case 4:
    case 8: key = Key::End; return true;
    case 5: key = Key::PgUp; return true;
    case 6: key = Key::PgDn; return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: key = static_cast<Key>(static_cast<int>(Key::F1) + n - 11); return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: key = static_cast<Key>(static_cast<int>(Key::F6) + n - 17); return true;
    case 23: key = Key::F11; return true;
    case 24: key = Key::F12; return true;
    default: return false;
  }
}

// The numeric keypad in application mode: "SS3 p" is 0, ... "SS3 y" is 9.
char KeypadCharacter(unsigned char final) {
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

// A CSI at the front of `s` (ESC [ ...): its length, 0 when cut short; its
// key, if it is one, in `tokens`. A key has no private marker and no
// intermediate byte, and a first parameter of at most 1 unless its final is
// "~": a cursor position report (CSI row ; column R) is no F3.
std::size_t Csi(std::string_view s, std::vector<Token>& tokens) {
  if (s.size() < 3) return 0;
  if (s[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
    if (s.size() < 4) return 0;
    if (s[3] >= 'A' && s[3] <= 'E')
      tokens.push_back(NamedKey(static_cast<Key>(static_cast<int>(Key::F1) + s[3] - 'A')));
    return 4;
  }
  std::size_t i = 2;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x30 && static_cast<unsigned char>(s[i]) <= 0x3F)
    ++i;
  const std::size_t parametersEnd = i;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x2F)
    ++i;
  if (i >= s.size()) return 0;
  const auto final = static_cast<unsigned char>(s[i]);
  if (final < 0x40 || final > 0x7E) return i;               // no sequence: what was read is dropped
  if (final == 'M' && i == 2) return s.size() < 6 ? 0 : 6;  // X10 mouse report
  const std::string_view parameters = s.substr(2, parametersEnd - 2);
  const bool plain = parametersEnd == i && (parameters.empty() || parameters[0] <= ';');
  if (!plain) return i + 1;
  int first = -1;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    first = std::min((first < 0 ? 0 : first * 10) + (c - '0'), 10000);
  }
  Key key{};
  if (final == '~') {
    if (TildeKey(first, key)) tokens.push_back(NamedKey(key));
  } else if (first <= 1) {
    if (final == 'Z') {
      tokens.push_back(NamedKey(Key::ShiftTab));
    } else if (FinalKey(final, key)) {
      tokens.push_back(NamedKey(key));
    }
  }
  return i + 1;
}

// A control string at the front of `s` (ESC and its introducer): its
// length, 0 while its end has not come.
std::size_t ControlString(std::string_view s) {
  for (std::size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    if (c == 0x07 || c == 0x18 || c == 0x1A) return i + 1;
    if (c == kEsc) {
      if (i + 1 == s.size()) return 0;
      return s[i + 1] == '\\' ? i + 2 : i;  // another sequence ends it too
    }
  }
  return s.size() > kMaxString ? s.size() : 0;
}

// The escape sequence at the front of `s` (s[0] is ESC): its length, 0 when
// cut short.
std::size_t Escape(std::string_view s, std::vector<Token>& tokens) {
  if (s.size() < 2) return 0;
  const auto second = static_cast<unsigned char>(s[1]);
  switch (second) {
    case '[': return Csi(s, tokens);
    case 'O': {  // SS3: application cursor keys and keypad, F1-F4
      if (s.size() < 3) return 0;
      const auto final = static_cast<unsigned char>(s[2]);
      if (final < 0x40 || final > 0x7E) break;  // Alt+O, and that byte read anew
      Key key{};
      if (final == 'M') {
        tokens.push_back({Kind::KeypadEnter});
      } else if (const char typed = KeypadCharacter(final)) {
        tokens.push_back({Kind::KeypadCharacter, static_cast<char32_t>(typed)});
      } else if (FinalKey(final, key)) {
        tokens.push_back(NamedKey(key));
      }
      return 3;
    }
    case 'P':
    case ']':
    case 'X':
    case '^':
    case '_': return ControlString(s);
    case '\\': return 2;  // a string terminator of a string whose start went unseen
    default: break;
  }
  if (second == static_cast<unsigned char>(kEsc) || second >= 0x80) {
    tokens.push_back({Kind::Esc});
    return 1;
  }
  tokens.push_back({Kind::Alt, second});
  return 2;
}

// The UTF-8 character at the front of `s`: its length (0 when cut short)
// and, when it is a character, its token. Stray and broken bytes are used
// and stand for nothing.
std::size_t Utf8Character(std::string_view s, std::vector<Token>& tokens) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const std::size_t length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
  if (length == 1) return 1;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= s.size()) return 0;
    const auto next = static_cast<unsigned char>(s[k]);
    if ((next & 0xC0) != 0x80) return k;
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c >= kMinimum[length] && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF)
    tokens.push_back({Kind::Character, c});
  return length;
}

}  // namespace

std::size_t Decode(std::string_view bytes, bool flush, const SequenceTable* table,
                   std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::string_view rest = bytes.substr(i);
    const auto b = static_cast<unsigned char>(rest[0]);
    if (b < 0x80 && b != static_cast<unsigned char>(kEsc)) {
      tokens.push_back({Kind::Byte, b});
      ++i;
      continue;
    }
    if (b >= 0x80) {
      const std::size_t used = Utf8Character(rest, tokens);
      if (used == 0) {
        if (!flush) break;
        return bytes.size();  // cut short for good: dropped
      }
      i += used;
      continue;
    }
    if (table != nullptr) {
      bool waiting = false;
      std::size_t length = 0;
      const int entry = table->Match(rest, length, waiting);
      if (waiting && !flush) break;  // a longer sequence of this terminal may follow
      if (entry >= 0) {
        tokens.push_back({Kind::Table, static_cast<char32_t>(entry)});
        i += length;
        continue;
      }
    }
    const std::size_t mark = tokens.size();
    std::size_t used = Escape(rest, tokens);
    if (used == 0) {
      tokens.resize(mark);
      if (!flush) break;
      // Nothing more came. An introducer alone is Alt with its key; a
      // control string begun is dropped; else the Esc key, the rest read anew.
      const bool string = rest.size() >= 2 && (rest[1] == 'P' || rest[1] == ']' || rest[1] == 'X' ||
                                               rest[1] == '^' || rest[1] == '_');
      if (string && rest.size() == 2) {
        tokens.push_back({Kind::Alt, static_cast<unsigned char>(rest[1])});
        used = 2;
      } else if (string) {
        return bytes.size();
      } else {
        tokens.push_back({Kind::Esc});
        used = 1;
      }
    }
    i += used;
  }
  return i;
}

}  // namespace pc::keys
