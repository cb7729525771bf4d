// The tutor's program-wide state: one object, replaced whole by ResetProgram
// so that a run (or a test) starts from the state of a fresh program.
#include "tutor/program_state.h"

namespace tutor {

namespace {
ProgramState& Instance() {
  static ProgramState state;
  return state;
}
}  // namespace

ProgramState& Program() { return Instance(); }

void ResetProgram() { Instance() = ProgramState{}; }

}  // namespace tutor
