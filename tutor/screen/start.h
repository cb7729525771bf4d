// What start-up shares with the toolkit and the graphic screens: the file
// check with its problem dialog, and the stir of the random generator.
#pragma once

#include "tutor/text/bounded_text.h"

namespace tutor {

// True when the file is there; otherwise a problem dialog names it.
bool CheckFile(const Text& name, const Text& problemText);
void StirRandom();

}  // namespace tutor
