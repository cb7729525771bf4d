// Terminal input to BIOS keyboard entries, over the grammar of typed input
// that the terminal front end reads too (pc/keys); a lone ESC is only known
// to be the Esc key once the caller's short wait is over.
#include "navhint/key_decoder.h"

#include <array>

#include "pc/keys/key_sequences.h"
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

// The BIOS entry of each key the grammar names, in the order of keys::Key:
// the grey cursor and editing keys with code 0xE0, function keys with 0.
constexpr BiosKey kNamedKeys[] = {{kGrey, 0x48}, {kGrey, 0x50}, {kGrey, 0x4B}, {kGrey, 0x4D}, {kGrey, 0x47},
                                  {kGrey, 0x4F}, {kGrey, 0x52}, {kGrey, 0x53}, {kGrey, 0x49}, {kGrey, 0x51},
                                  {0x00, 0x3B},  {0x00, 0x3C},  {0x00, 0x3D},  {0x00, 0x3E},  {0x00, 0x3F},
                                  {0x00, 0x40},  {0x00, 0x41},  {0x00, 0x42},  {0x00, 0x43},  {0x00, 0x44},
                                  {0x00, 0x85},  {0x00, 0x86},  {0x00, 0x0F}};

}  // namespace

std::size_t DecodeKeys(std::span<const std::uint8_t> bytes, bool flush, std::vector<BiosKey>& keys) {
  std::vector<pc::keys::Token> tokens;
  const std::size_t used =
      pc::keys::Decode({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, flush, nullptr, tokens);
  using Kind = pc::keys::Token::Kind;
  for (const pc::keys::Token& token : tokens) {
    switch (token.kind) {
      case Kind::Byte: keys.push_back(AsciiKey(static_cast<std::uint8_t>(token.value))); break;
      case Kind::Character:
        if (const int code = pc::Cp437Of(token.value); code >= 0x80) {
          keys.push_back({static_cast<std::uint8_t>(code), 0x00});
        }
        break;
      case Kind::Esc: keys.push_back(AsciiKey(kEsc)); break;
      case Kind::Alt:
        // Alt with a key: the BIOS stores code 0 and the key's scan code.
        keys.push_back({0x00, kScan[token.value]});
        break;
      case Kind::Named: keys.push_back(kNamedKeys[static_cast<std::size_t>(token.key())]); break;
      case Kind::KeypadEnter: keys.push_back({0x0D, 0x1C}); break;
      case Kind::KeypadCharacter:  // the programs have them; the banner takes none
      case Kind::Table: break;
    }
  }
  return used;
}

}  // namespace navhint
