// The graphic background (frame, pattern, random letters) and the centred
// message, with or without its grey panel.
#pragma once

#include <array>
#include <cstdint>

#include "tutor/text/bounded_text.h"

namespace tutor {

extern const std::array<std::uint8_t, 8> BackgroundPattern;

void GraphBackground(bool withLetters);
void GraphMessage(const Text& text, bool framed);

}  // namespace tutor
