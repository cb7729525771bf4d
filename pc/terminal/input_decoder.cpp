// Decoding of terminal input into PC keys (see input_decoder.h).
#include "pc/terminal/input_decoder.h"

#include "pc/keys/key_sequences.h"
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

// The PC scan code of each key the grammar names, in the order of
// keys::Key.
constexpr std::uint8_t kScanOfKey[] = {scan::Up,  scan::Down, scan::Left, scan::Right, scan::Home, scan::End,
                                       scan::Ins, scan::Del,  scan::PgUp, scan::PgDn,  scan::F1,   scan::F2,
                                       scan::F3,  scan::F4,   scan::F5,   scan::F6,    scan::F7,   scan::F8,
                                       scan::F9,  scan::F10,  kF11,       kF12,        kShiftTab};

// The terminal's own key strings, longest match first.
class OwnSequences final : public keys::SequenceTable {
 public:
  explicit OwnSequences(const KeyTable& table) : table_(table) {}
  int Match(std::string_view s, std::size_t& length, bool& waiting) const override {
    int best = -1;
    waiting = false;
    for (std::size_t k = 0; k < table_.size(); ++k) {
      const std::string& entry = table_[k].bytes;
      if (entry.size() > s.size()) {
        if (entry.compare(0, s.size(), s) == 0) waiting = true;
      } else if (s.compare(0, entry.size(), entry) == 0 && (best < 0 || entry.size() > length)) {
        best = static_cast<int>(k);
        length = entry.size();
      }
    }
    return best;
  }

 private:
  const KeyTable& table_;
};

// A plain key's byte for the keyboard queue.
void PlainKey(std::string& out, std::uint8_t b) {
  if (b == 0) {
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
  const OwnSequences own(table);
  std::vector<keys::Token> tokens;
  result.consumed = keys::Decode(bytes, flush, table.empty() ? nullptr : &own, tokens);
  for (const keys::Token& token : tokens) {
    switch (token.kind) {
      case keys::Token::Kind::Byte: PlainKey(out, static_cast<std::uint8_t>(token.value)); break;
      case keys::Token::Kind::Character:
        if (const int b = Cp437Of(token.value); b >= 0) out += static_cast<char>(b);
        break;
      case keys::Token::Kind::Esc: out += kEsc; break;
      case keys::Token::Kind::Alt:  // Esc, then that key
        out += kEsc;
        PlainKey(out, static_cast<std::uint8_t>(token.value));
        break;
      case keys::Token::Kind::Named: Extended(out, kScanOfKey[static_cast<std::size_t>(token.key())]); break;
      case keys::Token::Kind::KeypadCharacter: out += static_cast<char>(token.value); break;
      case keys::Token::Kind::KeypadEnter: out += '\r'; break;
      case keys::Token::Kind::Table: out += table[token.value].keys; break;
    }
  }
  return result;
}

}  // namespace pc::terminal
