// Asking a terminal whether it shows pictures: the kitty graphics query, the
// size of a cell in pixels and the primary device attributes (4 among them
// is sixel). Every terminal answers the last, so its reply ends the asking.
// Reading the replies is a pure function over the input bytes, apart from
// reading them, like key decoding.
#pragma once

#include <string>

#include "pc/terminal/graphics_view.h"

namespace pc::terminal {

// The bytes that ask.
std::string GraphicsQueries();

// Whether a terminal of this type and environment is asked at all: not tmux
// or screen (they answer for themselves, not for the terminal they run in),
// not the Linux console (it would print the kitty query), not a dumb one.
bool WorthAsking(const std::string& term, bool inTmux);

// Takes the replies to the queries out of `input`, noting what they say in
// `abilities`; every other byte (keys typed meanwhile) stays, in order.
// Returns true once the device attributes have come. `waiting` is set when
// `input` ends in what may be the start of a reply, so it must not yet be
// decoded as keys.
bool TakeGraphicsReplies(std::string& input, TerminalAbilities& abilities, bool& waiting);

}  // namespace pc::terminal
