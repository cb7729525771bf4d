// The help-file viewer: a help text paged in a double frame over the screen,
// which is put back on Esc.
#pragma once

#include "tutor/text/bounded_text.h"

namespace tutor {

void ShowHelpFile(const Text& fileName, int left, int top, int right, int bottom);

}  // namespace tutor
