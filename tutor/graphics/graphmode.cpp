// Entering the graphics screen (the driver is loaded once per run), the way
// back to text mode 2, the 640x200 design grid and colours fitted to the screen.
#include "tutor/graphics/graphmode.h"

#include <cstdint>

#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/program_state.h"

namespace tutor {

void EnterGraphics() {
  ProgramState& program = Program();
  if (!program.graphicsOpen) {
    int driver = pc::DETECT;
    int mode = 0;
    pc::initgraph(&driver, &mode, "");
    program.graphicsOpen = true;
  } else {
    pc::setgraphmode(pc::getgraphmode());
  }
  // Drawing on a screen that never opened would show nothing and leave the
  // learner waiting at a blank display: end with a clear report instead.
  if (pc::graphresult() < 0) pc::RunError(pc::kGraphicsNotOpened);
}

void LeaveGraphics() { pc::SetVideoMode(2); }

std::int16_t ScaleX(std::int16_t v) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(v) * pc::getmaxx() / 640);
}

std::int16_t ScaleY(std::int16_t v) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(v) * pc::getmaxy() / 200);
}

std::uint8_t FitColour(std::uint8_t c) {
  const int maxColour = pc::getmaxcolor();
  if (c <= maxColour) return c;
  return maxColour > 1 ? static_cast<std::uint8_t>(maxColour) : 0;
}

}  // namespace tutor
