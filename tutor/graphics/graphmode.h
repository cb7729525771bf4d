// Graphics mode and scaled coordinates: entering the graphics screen, the way
// back to text mode 2, the 640x200 design grid, and colours fitted to the screen.
#pragma once

#include <cstdint>

namespace tutor {

void EnterGraphics();
void LeaveGraphics();  // switch to the 80x25 text mode 2
std::int16_t ScaleX(std::int16_t v);
std::int16_t ScaleY(std::int16_t v);
std::uint8_t FitColour(std::uint8_t c);

}  // namespace tutor
