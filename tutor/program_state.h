// The tutor's program-wide state in one object, so that tests can start from
// a fresh one: the option slots of the chooser and the graphics flag. (The
// random generator is the machine's, pc::Random.)
#pragma once

#include <array>

#include "tutor/text/bounded_text.h"

namespace tutor {

struct ProgramState {
  // OptionSlots: slots 1..60 (index 0 unused), each a place prefix
  // (two-digit column, two-digit row) and a label.
  std::array<BoundedText<40>, 61> optionSlots{};
  // True once the graphics screen has been opened in this run.
  bool graphicsOpen = false;
};

ProgramState& Program();
void ResetProgram();  // a fresh state, as at program start

}  // namespace tutor
