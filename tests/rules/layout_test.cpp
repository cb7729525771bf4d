// BreakLine: the piece of a data line for one row, the remainder it leaves,
// forced breaks and the "=" arrows.
#include "tutor/rules/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tutor/text/text.h"

namespace tutor {
namespace {

struct BreakCase {
  const char* line;
  int width;
  const char* piece;
  const char* rest;
};

TEST(LayoutTest, OneCall) {
  const BreakCase cases[] = {
      // The blank at the width itself is no break candidate.
      {"abc defgh ijk", 10, "abc", "defgh ijk"},
      {"abcdefgh", 5, "abcde", "fgh"},  // hard cut inside a word
      {"uno·dos", 71, "uno", "dos"},
      {"uno=one", 71, "uno ◄─► one", ""},
      {"uno = one", 71, "uno  ◄─►  one", ""},
      {"·abc", 71, "", "abc"},  // an empty first row
      {"a··b", 71, "a", "·b"},
      {"abcdefgh·ij", 5, "abcde", "fgh·ij"},  // a "·" past the width waits
      {"       ", 10, "", ""},
      {"", 10, "", ""},
      {"abcde", 5, "abcde", ""},               // exactly the width
      {"  abcde  ", 5, "abcde", ""},           // trimmed before the test
      {"a=b cdefgh", 5, "a ◄─► b", "cdefgh"},  // expanded after the test
      {"ab ²cd² ef", 6, "ab", "²cd² ef"},      // a mark is no break point
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + std::to_string(c.width));
    Text line = Cp(c.line);
    const Text piece = BreakLine(line, static_cast<std::uint8_t>(c.width));
    EXPECT_EQ(piece.Str(), Cp(c.piece).Str());
    EXPECT_EQ(line.Str(), Cp(c.rest).Str());
  }
}

// Breaking a whole line row by row loses and repeats nothing.
std::vector<std::string> BreakAll(Text line, int width) {
  std::vector<std::string> rows;
  while (!line.Empty() && rows.size() < 50)
    rows.push_back(BreakLine(line, static_cast<std::uint8_t>(width)).Str());
  return rows;
}

TEST(LayoutTest, WholeLines) {
  std::string exact71;
  while (exact71.size() < 71) exact71 += "palabra ";
  exact71.resize(71);
  exact71.back() = 'x';
  EXPECT_EQ(BreakAll(Text(exact71), 71), std::vector<std::string>{exact71});

  EXPECT_EQ(BreakAll("   uno dos tres cuatro", 8),
            (std::vector<std::string>{"uno", "dos", "tres", "cuatro"}));
  EXPECT_EQ(BreakAll("  abcdefghij klm", 6), (std::vector<std::string>{"abcdef", "ghij", "klm"}));

  // A long line broken at blanks: pieces of at most width - 2 characters.
  Text paragraph(
      std::string("En un lugar de la Mancha, de cuyo nombre no quiero acordarme, no ha mucho "
                  "tiempo que vivía un hidalgo de los de lanza en astillero, adarga antigua, "
                  "rocín flaco y galgo corredor."));
  std::string joined;
  for (const std::string& row : BreakAll(paragraph, 71)) {
    EXPECT_LE(row.size(), 69u) << row;
    joined += (joined.empty() ? "" : " ") + row;
  }
  EXPECT_EQ(joined, paragraph.Str());
}

TEST(LayoutTest, PieceStaysWithin255AfterExpansion) {
  Text line(std::string(100, '='));
  const Text piece = BreakLine(line, 255);
  EXPECT_EQ(piece.Length(), 253u);  // 255 cut, then trimmed of its last blanks
  EXPECT_TRUE(line.Empty());
}

}  // namespace
}  // namespace tutor
