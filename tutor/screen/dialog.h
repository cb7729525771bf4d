// Frames and message dialogs: single and double boxes, and the white on
// magenta dialog with one or two lines and one or two choices.
#pragma once

#include "tutor/text/bounded_text.h"

namespace tutor {

void DrawFrame(int left, int top, int right, int bottom, bool doubleLines);
// column 0 centres the box. True when the first choice was confirmed; false
// for the second choice or Esc; always true with noWait.
bool MessageDialog(int column, int row, const Text& text, const Text& choice1, const Text& choice2,
                   bool noWait);

}  // namespace tutor
