// Picture screens: background, framed message and a picture drawn from its
// ".Fts" text file, over the text page, which comes back on a key.
#pragma once

#include <cstdint>

#include "tutor/text/bounded_text.h"

namespace tutor {

void PictureScreen(const Text& text, std::uint8_t picture);

}  // namespace tutor
