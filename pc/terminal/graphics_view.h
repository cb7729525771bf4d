// The graphics screen drawn in a terminal: sixel or kitty images where the
// terminal shows them, Unicode block symbols otherwise (libchafa), over the
// whole terminal.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace pc {

class TerminalGraphics {
 public:
  virtual ~TerminalGraphics() = default;
  // The bytes that draw the framebuffer over a terminal of cols x rows cells,
  // from its top left corner.
  virtual std::string Render(const Framebuffer& framebuffer, int cols, int rows) = 0;
};

// Picks the best form this terminal supports (from the environment: TERM,
// TERM_PROGRAM, COLORTERM, and the --graphics option if given: "auto",
// "sixel", "kitty", "symbols").
std::unique_ptr<TerminalGraphics> MakeTerminalGraphics(const std::string& mode);

}  // namespace pc
