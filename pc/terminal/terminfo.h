// What the terminfo database says about a terminal type: its key strings,
// colour depth and control strings, read once into plain strings so that
// drawing and the signal handlers never call into ncurses.
#pragma once

#include <string>
#include <string_view>

#include "pc/terminal/input_decoder.h"
#include "pc/terminal/screen_writer.h"

namespace pc::terminal {

struct TerminalDescription {
  bool known = false;       // the type was found in the terminfo database
  bool addressable = true;  // it can move its cursor (false: a "dumb" terminal)
  std::string type;         // the type looked up ("" when none was given)
  TerminalStrings strings;  // the fixed xterm forms where the type is unknown
  KeyTable keys;            // empty where the type is unknown
};

// Reads terminal type `type` (nullptr: $TERM). `colorTerm` is $COLORTERM
// (nullptr: unset); "truecolor" or "24bit" there means 24-bit colour. Never
// prints and never exits, whatever the database holds.
TerminalDescription ReadTerminalDescription(const char* type, const char* colorTerm);

// `text` without terminfo's padding marks ("$<5>", "$<2*/>"): we write our
// own buffers instead of going through tputs.
std::string WithoutPadding(std::string_view text);

}  // namespace pc::terminal
