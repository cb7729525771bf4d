// The too-small notice, word-wrapped to the terminal's own size.
#include "pc/terminal/size_notice.h"

#include <algorithm>

namespace pc::terminal {
namespace {

// Breaks each paragraph into lines of at most `width` characters at blanks;
// an empty paragraph is an empty line. False when a word is wider than that.
bool Wrap(const std::vector<std::string>& paragraphs, std::size_t width, std::vector<std::string>& lines) {
  lines.clear();
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    std::size_t start = 0;
    // An empty paragraph still makes one pass, whose empty word is skipped, so a single empty line
    // is pushed for it below.
    while (start <= paragraph.size()) {
      std::size_t end = paragraph.find(' ', start);
      if (end == std::string::npos) end = paragraph.size();
      const std::string word = paragraph.substr(start, end - start);
      start = end + 1;
      if (word.empty()) continue;
      // Lines gathered so far stay in `lines`; the next call clears them.
      if (Utf8Width(word) > width) return false;
      // The 1 is the joining blank: "Needs 80x25." takes 5 + 1 + 6 = 12, so it stays whole at
      // width 12 and splits at 11.
      if (!line.empty() && Utf8Width(line) + 1 + Utf8Width(word) > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    lines.push_back(line);
  }
  return true;
}

}  // namespace

std::size_t Utf8Width(const std::string& text) {
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so the two bytes of "\xc3\xa1" count once.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::string> SizeNotice(int columns, int rows) {
  const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  // Order matters, fullest first: the first form that fits is returned.
  const std::vector<std::vector<std::string>> forms = {
      {"The terminal is " + size + ": Grafolin needs 80x25.", "Please make it larger.", "",
       "La terminal mide " + size + ": Grafolin necesita 80x25.", "Agr\xc3\xa1ndela, por favor."},
      {"The terminal is " + size + ": Grafolin needs 80x25.", "Please make it larger.",
       "La terminal mide " + size + ": Grafolin necesita 80x25.", "Agr\xc3\xa1ndela, por favor."},
      {"Grafolin needs 80x25 (now " + size + ").", "Grafolin necesita 80x25."},
      {"Needs 80x25.", "Necesita 80x25."},
      {"80x25"},
  };
  // Clamped before the cast, since a negative int would become a huge size_t.
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  const std::size_t height = static_cast<std::size_t>(std::max(rows, 1));
  std::vector<std::string> lines;
  for (const auto& form : forms) {
    // At 20x4 the third form wraps to exactly 4 lines and is taken; at 20x3 the fourth, with 2,
    // is.
    if (Wrap(form, width, lines) && lines.size() <= height) return lines;
  }
  // Reached only below 5 columns, where even "80x25" fails to fit: width 3 gives "80x".
  return {std::string("80x25").substr(0, width)};
}

}  // namespace pc::terminal
