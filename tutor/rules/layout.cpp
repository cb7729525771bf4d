// The exercise line layout: the piece of a long data line that goes on one
// screen row. Only the blank is a break point; 0xFA forces a break and every
// "=" of the piece is shown as a double arrow.
#include "tutor/rules/layout.h"

#include "tutor/text/text.h"

namespace tutor {

namespace {

constexpr char kForcedBreak = static_cast<char>(0xFA);
constexpr char kBlank = ' ';
// " ◄─► " in code page 437.
constexpr char kArrow[] = {' ', '\x11', static_cast<char>(0xC4), '\x10', ' '};

}  // namespace

Text BreakLine(Text& line, std::uint8_t width) {
  const std::string_view given = line.View();
  const Text trimmed = TrimSpaces(line);
  const std::string_view t = trimmed.View();
  Text piece;
  Text rest;

  const std::size_t forced = given.find(kForcedBreak);
  if (forced != std::string_view::npos && forced + 1 <= width) {
    piece = Text(given.substr(0, forced));
    rest = Text(given.substr(forced + 1));
  } else if (t.size() <= width) {
    piece = trimmed;
  } else {
    // The blank at position width itself is not a candidate: a piece broken
    // at a blank is at most width - 2 characters.
    std::size_t blank = 0;  // 1-based position, 0 when none
    for (std::size_t j = width > 1 ? width - 1u : 0; j >= 1; --j) {
      if (t[j - 1] == kBlank) {
        blank = j;
        break;
      }
    }
    if (blank != 0) {
      piece = Text(t.substr(0, blank - 1));
      rest = Text(t.substr(blank));
    } else {
      piece = Text(t.substr(0, width));
      rest = Text(t.substr(width));
    }
  }
  line = TrimSpaces(rest);

  // The expansion comes after the width test; the arrow holds no "=", so the
  // search goes on after it.
  Text shown;
  for (char c : piece.View()) {
    if (c == '=') {
      shown += std::string_view(kArrow, sizeof kArrow);
    } else {
      shown += c;
    }
  }
  return TrimSpaces(shown);
}

}  // namespace tutor
