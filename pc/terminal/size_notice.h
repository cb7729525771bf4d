// The notice a terminal smaller than 80x25 shows until it is made larger:
// laid out for the size it has, however small, so that none of it is cut.
#pragma once

#include <string>
#include <vector>

namespace pc::terminal {

// The notice's lines in UTF-8 for a terminal of `columns` x `rows`: at most
// `rows` lines of at most `columns` characters. The fullest form that fits
// is chosen (the size, what is needed and what to do, in English and
// Spanish); at the very least "80x25", cut to the width.
std::vector<std::string> SizeNotice(int columns, int rows);

// Characters in a UTF-8 text (the terminal cells it takes).
std::size_t Utf8Width(const std::string& text);

}  // namespace pc::terminal
