// Start-up, file check and shutdown of the tutor.
#pragma once

#include <array>

#include "tutor/text/bounded_text.h"

namespace tutor {

extern const std::array<BoundedText<12>, 28> StartupFiles;

// The program: file check, text mode, course, goodbye. Returns the exit code.
int TutorMain();

}  // namespace tutor
