// The program's random generator: a 32-bit linear congruential generator whose
// high bits pick the result, started from the same state in every run.
#include "pc/machine.h"

namespace pc {

std::uint16_t Random(std::uint16_t n) {
  Machine& m = Machine::Current();
  m.randomState = m.randomState * 134775813u + 1u;
  // The high bits of an LCG are the well mixed ones: scale them into 0..n-1.
  return static_cast<std::uint16_t>((static_cast<std::uint64_t>(m.randomState) * n) >> 32);
}

}  // namespace pc
