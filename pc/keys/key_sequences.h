// What a terminal sends as typed input, read by its grammar into tokens:
// characters, the Esc key, Alt with a key, the cursor, editing and function
// keys in the forms of xterm, vt220 and the Linux console (or a terminal's
// own table), and the sequences that stand for no key (replies to queries,
// mouse reports, paste markers and every control string), which are
// swallowed whole. Pure: no I/O, used by the terminal front end and by
// navhint, each mapping tokens to its own keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc::keys {

enum class Key : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Ins,
  Del,
  PgUp,
  PgDn,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  ShiftTab,
};

struct Token {
  enum class Kind : std::uint8_t {
    Byte,             // an ASCII byte other than ESC, controls included
    Character,        // a character above ASCII, from UTF-8 (`value`: its code point)
    Esc,              // the Esc key
    Alt,              // ESC then an ASCII byte that starts no sequence (`value`)
    Named,            // a key of `Key` (`value`)
    KeypadCharacter,  // the numeric keypad in application mode: '0'-'9', * + , - . /
    KeypadEnter,
    Table,  // an entry of the caller's table (`value`: its index)
  };
  Kind kind;
  char32_t value = 0;

  [[nodiscard]] Key key() const { return static_cast<Key>(value); }
  friend bool operator==(const Token&, const Token&) = default;
};

// A terminal's own key sequences, each starting with ESC.
class SequenceTable {
 public:
  // The longest entry that `bytes` starts with: its index, and its length
  // in `length`; -1 when none. `waiting` is set when `bytes` is the start
  // of a longer entry cut short.
  virtual int Match(std::string_view bytes, std::size_t& length, bool& waiting) const = 0;

 protected:
  ~SequenceTable() = default;
};

// Decodes the whole tokens at the front of `bytes` into `tokens` and
// returns the bytes used. A sequence or UTF-8 character cut short by the end
// is left unused for the caller to wait a moment for the rest, unless
// `flush` is set (the wait is over): then an ESC that begins no finished
// sequence is the Esc key and what follows it is read anew, and a control
// string begun but not ended is dropped. Sequences of `table` (each starts
// with ESC) win over the built-in forms; the longest that matches is taken.
[[nodiscard]] std::size_t Decode(std::string_view bytes, bool flush, const SequenceTable* table,
                                 std::vector<Token>& tokens);

}  // namespace pc::keys
