// The option chooser over the program-wide OptionSlots: arrows, page keys and
// hot keys move the selection, Enter confirms, Esc gives 0.
#pragma once

#include <cstdint>

#include "tutor/text/bounded_text.h"

namespace tutor {

// Writes slot n (1..60) with its place prefix: "CCRR" + label, cut to 40.
void SetOptionSlot(int slot, int column, int row, const Text& label);
// Writes slot n as stored text, for example "3025r ".
void SetOptionSlot(int slot, const Text& stored);

std::uint8_t ChooseOption(std::uint8_t first, std::uint8_t last, std::uint8_t start, bool blinking);

}  // namespace tutor
