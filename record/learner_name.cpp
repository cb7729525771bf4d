// Learner names: normal form, key, the rules of a name and its safe display.
#include "record/learner_name.h"

#include <algorithm>
#include <cstdio>

#include "record/fill.h"
#include "record/unicode.h"

namespace record {

namespace {

// Brings learner names to one composed form, derives the key that matches them, and checks and
// displays them. NormalName, NameKey and CheckLearnerName share a shortcut for ASCII, which needs
// no Unicode composition. CheckLearnerName returns the first rule broken, quoting the name where
// useful through NormalName and then EscapedText, so even malformed bytes can be shown. The limit
// counts code points after composition, not bytes.
constexpr std::size_t kMaxCharacters = 32;

// Letters of Latin-1 and ASCII, digits, space, "-" and "_"; not × or ÷.
bool NameCharacter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_' || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

std::string Hex(unsigned value, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// ASCII is its own NFC, and folds by its letters alone.
bool IsAscii(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
  // the cast.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string NormalName(std::string_view utf8) {
  std::u32string text;
  if (IsAscii(utf8) || !DecodeUtf8(utf8, text)) return std::string(utf8);
  return EncodeUtf8(Nfc(text));
}

std::string NameKey(std::string_view utf8) {
  if (IsAscii(utf8)) {
    std::string key(utf8);
    for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return key;
  }
  std::u32string text;
  if (!DecodeUtf8(utf8, text)) return std::string(utf8);
  // Decomposing first lets both spellings of an accent fold alike: a composed É and an E with a
  // combining accent each become e plus accent, then é.
  return EncodeUtf8(Nfc(CaseFold(Nfd(text))));
}

std::string EscapedText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A stray continuation byte also gets length 2 here; the decoding below decides whether the
    // sequence is valid.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::u32string one;
    if (i + length > text.size() || !DecodeUtf8(text.substr(i, length), one)) {
      // Only the lead byte is escaped and skipped, so reading picks up again at the next byte:
      // 0xC3 followed by "a" shows as \xC3a.
      out += Hex(lead, "\\x%02X");
      ++i;
      continue;
    }
    const char32_t c = one[0];
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      out += Hex(static_cast<unsigned>(c), c < 0x100 ? "\\x%02X" : "\\u%04X");
    } else if (c == '\\') {
      // Doubling keeps a typed backslash apart from an escape made here.
      out += "\\\\";
    } else {
      out += text.substr(i, length);
    }
    i += length;
  }
  return out;
}

std::string CheckLearnerName(std::string_view name, SayMessage say) {
  const auto message = [say](const char* english, std::initializer_list<std::string_view> args) {
    return say != nullptr ? say(english, args) : FillArguments(english, args);
  };
  // Called only when a message needs the name, so a valid name costs no escaping.
  const auto shown = [name] { return "'" + EscapedText(NormalName(name)) + "'"; };
  std::u32string text;
  if (!DecodeUtf8(name, text))
    return message(TrMark("a learner's name must be UTF-8 text, not %s"), {shown()});
  // Composition must come before the checks: NameCharacter refuses a separate combining accent,
  // and the length would count it as a character.
  if (!IsAscii(name)) text = Nfc(text);
  // Characters are checked before length, so a name that fails both is told about the character.
  for (const char32_t c : text) {
    if (!NameCharacter(c)) {
      const std::string which = Hex(static_cast<unsigned>(c), "U+%04X");
      return message(TrMark("a learner's name is made of letters, digits, spaces, '-' and '_', not %s (%s)"),
                     {shown(), which});
    }
  }
  if (text.empty()) return message(TrMark("a learner's name cannot be empty"), {});
  if (text.size() > kMaxCharacters) {
    return message(TrMark("a learner's name has at most 32 characters, not %s"),
                   {std::to_string(text.size())});
  }
  if (text.front() == ' ' || text.back() == ' ') {
    return message(TrMark("a learner's name cannot begin or end with a space"), {});
  }
  return "";
}

}  // namespace record
