// Terminal input bytes to PC keys, as a pure function over a byte buffer:
// UTF-8 text becomes code page 437 bytes, escape sequences become 0 + scan
// code, from the terminal's own key table first, then the built-in forms of
// xterm, vt220 and the Linux console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc::terminal {

struct DecodedInput {
  std::string keys;          // key bytes for the keyboard queue
  std::size_t consumed = 0;  // input bytes used; the rest awaits more input
};

// One key as a particular terminal sends it.
struct KeySequence {
  std::string bytes;  // starts with ESC
  std::string keys;   // key bytes for the queue: 0 + scan code
};
using KeyTable = std::vector<KeySequence>;

// The terminfo names of the keys read from a terminal's description, with
// the scan codes they stand for.
struct KeyCapability {
  const char* name;
  std::uint8_t scanCode;
};
std::span<const KeyCapability> KeyCapabilities();

// The table of one terminal from `lookup` (a capability's string, nullptr
// when absent). Only sequences of ESC and at least one more byte are taken:
// a terminal whose Left arrow is ^H keeps ^H as Backspace, and a lone ESC
// stays the Esc key.
KeyTable MakeKeyTable(const std::function<const char*(const char* name)>& lookup);

// Decodes the whole keys at the front of `bytes`. An escape sequence or UTF-8
// character cut short by the end of the buffer is left unconsumed, unless
// `flush` is set (no more bytes came within the Esc timeout): then a lone ESC
// is the Esc key, and what followed it is read as plain keys. A sequence of
// `table` wins over the built-in forms; the longest one that matches is taken.
DecodedInput DecodeInput(std::string_view bytes, bool flush, const KeyTable& table);
DecodedInput DecodeInput(std::string_view bytes, bool flush);

}  // namespace pc::terminal
