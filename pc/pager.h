// The report's standard output, paged on a terminal (pc/pager.cpp).
#pragma once

#include <string_view>

namespace pc {

// Writes report text to standard output; on a terminal, once the text is
// longer than the screen, through the pager.
void PagedWrite(std::string_view text);

// Writes what is held back, or closes the pager's input and waits for the
// learner to leave it. Called once the program has printed all.
void EndPagedOutput();

}  // namespace pc
