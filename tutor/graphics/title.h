// The title screen: the letters of a word in coloured circles on an ellipse,
// revolving and then scattering over a message until keys are pressed.
#pragma once

#include "tutor/text/bounded_text.h"

namespace tutor {

void TitleScreen(const BoundedText<15>& word, const Text& text);

}  // namespace tutor
