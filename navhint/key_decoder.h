// Bytes typed on a terminal, decoded into the entries a PC's keyboard BIOS
// would store: character code and scan code, with code 0 for function keys
// and 0xE0 for the grey cursor and editing keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "navhint/sim_pc.h"

namespace navhint {

// Decodes the complete keys at the start of `bytes` into `keys` and returns
// how many bytes were used. An escape sequence, or a UTF-8 character, cut
// off at the end is left unused so that the caller can wait a moment for the
// rest; with `flush` (the wait is over) a lone ESC is the Esc key and the
// bytes after it are read as keys of their own. Keys that a PC keyboard has
// no entry for (unknown sequences, characters outside code page 437) store
// nothing.
std::size_t DecodeKeys(std::span<const std::uint8_t> bytes, bool flush, std::vector<BiosKey>& keys);

}  // namespace navhint
