// The exercise line layout: cuts from a long data line the piece for one
// screen row, honouring forced breaks (0xFA) and showing "=" as " ◄─► ".
#pragma once

#include <cstdint>

#include "tutor/text/bounded_text.h"

namespace tutor {

// Returns the piece for one row of `width` characters and leaves the rest,
// trimmed, in `line`.
Text BreakLine(Text& line, std::uint8_t width);

}  // namespace tutor
