// The graphics screen drawn in a terminal: sixel or kitty images (libchafa,
// opened at run time) where the terminal shows them, otherwise Unicode block
// symbols with the text the BGI layer drew as characters, over the whole
// terminal.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace pc {

class TerminalGraphics {
 public:
  virtual ~TerminalGraphics() = default;
  // The bytes that bring a terminal of cols x rows cells, from its top left
  // corner, to show the framebuffer: after Invalidate (the terminal was
  // cleared) all of it, else what changed since the last call.
  virtual std::string Render(const Framebuffer& framebuffer, int cols, int rows) = 0;
  virtual void Invalidate() {}
};

// What the terminal said about itself when asked (pc/terminal/graphics_probe.h).
struct TerminalAbilities {
  bool answered = false;              // it answered the device attributes query
  bool sixel = false;                 // 4 among its device attributes
  bool kitty = false;                 // it took the kitty graphics query
  int cellWidth = 0, cellHeight = 0;  // a cell in pixels; 0: not said
};

// Picks the best form this terminal supports: the --graphics option if it
// names one ("sixel", "kitty", "symbols"); else ("auto") what the terminal
// answered, or where it did not, what the environment tells (TERM,
// TERM_PROGRAM, KITTY_WINDOW_ID, TMUX; COLORTERM for the colours). Block
// symbols where libchafa cannot be opened.
std::unique_ptr<TerminalGraphics> MakeTerminalGraphics(const std::string& mode,
                                                       const TerminalAbilities& abilities = {});

}  // namespace pc
