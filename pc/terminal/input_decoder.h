// Terminal input bytes to PC keys, as a pure function over a byte buffer:
// UTF-8 text becomes code page 437 bytes, escape sequences of xterm, vt220
// and the Linux console become 0 + scan code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc::terminal {

struct DecodedInput {
  std::string keys;          // key bytes for the keyboard queue
  std::size_t consumed = 0;  // input bytes used; the rest awaits more input
};

// Decodes the whole keys at the front of `bytes`. An escape sequence or UTF-8
// character cut short by the end of the buffer is left unconsumed, unless
// `flush` is set (no more bytes came within the Esc timeout): then a lone ESC
// is the Esc key, and what followed it is read as plain keys.
DecodedInput DecodeInput(std::string_view bytes, bool flush);

}  // namespace pc::terminal
