// The too-small notice at any size: never wider or taller than the terminal,
// and as full as the size allows.
#include "pc/terminal/size_notice.h"

#include <gtest/gtest.h>

namespace {

using pc::terminal::SizeNotice;
using pc::terminal::Utf8Width;

// Checks the notice for a terminal that is too small, from 79x25 down to 0x0. Each case asks
// SizeNotice for its lines, holds their number and widths to the given size, then joins them with
// blanks to look for the expected text wherever the lines were broken. An empty line between the
// two languages shows up as two blanks.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
  return out;
}

TEST(SizeNotice, FitsEverySize) {
  struct Case {
    int columns, rows;
    const char* mustSay;  // in the lines joined by blanks
  };
  const Case cases[] = {
      {79, 25,
       "The terminal is 79x25: Grafolin needs 80x25. Please make it larger.  La terminal mide 79x25: "
       "Grafolin necesita 80x25. Agrándela, por favor."},
      {80, 24, "Please make it larger."},
      {40, 10,
       "The terminal is 40x10: Grafolin needs 80x25. Please make it larger.  La terminal mide 40x10: "
       "Grafolin necesita 80x25. Agrándela, por favor."},
      {40, 6, "Agrándela, por favor."},
      {30, 4, "Grafolin needs 80x25 (now 30x4). Grafolin necesita 80x25."},
      {20, 2, "Needs 80x25. Necesita 80x25."},
      {12, 3, "Needs 80x25."},
      {11, 1, "80x25"},
      {5, 1, "80x25"},
      {3, 1, "80x"},
      {1, 1, "8"},
      {0, 0, "8"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = SizeNotice(c.columns, c.rows);
    const std::string at = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    // A size of 0 counts as 1, so even 0x0 yields the "8".
    EXPECT_LE(lines.size(), static_cast<std::size_t>(std::max(c.rows, 1))) << at;
    for (const std::string& line : lines) {
      // Width is in columns, not bytes: the á of "Agrándela" is two bytes in UTF-8 but one column.
      EXPECT_LE(Utf8Width(line), static_cast<std::size_t>(std::max(c.columns, 1))) << at << ": " << line;
    }
    EXPECT_NE(Joined(lines).find(c.mustSay), std::string::npos) << at << ": " << Joined(lines);
  }
}

}  // namespace
