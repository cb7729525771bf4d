// The screen picture of the course's texts, written as the tutor writes them.
#include "tools/coursec/pages.h"

#include "tools/coursec/text_codec.h"
#include "tutor/rules/layout.h"

namespace coursec {

namespace {

ShownRow MakeRow(int page, int row, int column, const tutor::Text& piece, int source) {
  ShownRow shown;
  shown.page = page;
  shown.row = row;
  shown.column = column;
  shown.piece = piece.Str();
  shown.cells = CellsOf(shown.piece);
  shown.source = source;
  // The marks take no cell, so piece.size() is always cells.size() + marks.
  for (char c : shown.piece) shown.marks += c == cp::kHighlight;
  return shown;
}

}  // namespace

std::vector<ShownCell> CellsOf(std::string_view piece) {
  // The marks are counted first because a cell's colour depends on a mark that comes after it.
  // With two marks the text between them is segment 1 and coloured (1 + 1 <= 2); with one mark,
  // segment 1 stays plain (2 > 1).
  std::size_t marks = 0;
  for (char c : piece) marks += c == cp::kHighlight;
  std::vector<ShownCell> cells;
  std::size_t segment = 0;
  for (char c : piece) {
    if (c == cp::kHighlight) {
      ++segment;
      continue;
    }
    // Odd segments lie after an opening mark; they are coloured only when a
    // closing mark follows.
    cells.push_back({static_cast<std::uint8_t>(c), segment % 2 == 1 && segment + 1 <= marks});
  }
  return cells;
}

std::string FitRowsToAnswers(const std::string& bytes, const std::vector<int>& extras) {
  constexpr int kWidth = 71;
  std::string out = bytes;
  std::size_t pos = 0, blank = 0;
  // The "_" of a row's piece and the cells they may grow by.
  const auto extraOf = [&](const std::string& piece) {
    int extra = 0;
    std::size_t k = blank;
    for (char c : piece) {
      if (c == '_' && k < extras.size()) extra += extras[k++];
    }
    return std::pair<int, std::size_t>{extra, k - blank};
  };
  while (pos < out.size()) {
    while (pos < out.size() && out[pos] == ' ') ++pos;
    if (pos >= out.size()) break;
    const std::string rest = out.substr(pos);
    // A row of `width` columns at most: its raw length, what it takes from
    // the text, the blanks on it, and whether it fits with their answers.
    struct Row {
      std::size_t raw, consumed, blanks;
      bool fits, atBlank;
    };
    const auto rowOf = [&](int width) {
      tutor::Text line(rest);
      const tutor::Text piece = tutor::BreakLine(line, static_cast<std::uint8_t>(width));
      const auto [extra, count] = extraOf(piece.Str());
      const std::size_t consumed = rest.size() - line.Str().size();
      std::size_t raw = consumed;
      while (raw > 0 && rest[raw - 1] == ' ') --raw;
      const bool fits = static_cast<int>(CellsOf(piece.Str()).size()) + extra <= kWidth;
      return Row{raw, consumed, count, fits, raw < rest.size() && rest[raw] == ' '};
    };
    Row row = rowOf(kWidth);
    for (int width = kWidth - 1; !row.fits && width > 1; --width) {
      const Row narrower = rowOf(width);
      // Only a blank between words is a place to break a row early.
      if (!narrower.fits || !narrower.atBlank) continue;
      out.insert(pos + narrower.raw, 1, static_cast<char>(0xFA));
      row = narrower;
      row.consumed = narrower.raw + 1;
    }
    pos += row.consumed;
    blank += row.blanks;
  }
  return out;
}

SectionLayout LayOutSection(const std::vector<std::string>& paragraphs) {
  SectionLayout layout;
  int page = 1;
  int row = 6;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    tutor::Text line(paragraphs[i]);
    while (!line.Empty()) {
      // Rows 6 to 20 make a page of 15. BreakLine has to take the piece off `line`, or these loops
      // would not end; what is left of a paragraph goes on at row 6 of the next page.
      while (!line.Empty() && row < 21) {
        const tutor::Text piece = tutor::BreakLine(line, 71);
        layout.rows.push_back(MakeRow(page, row, 6, piece, static_cast<int>(i)));
        ++row;
      }
      // The page turns as soon as row 20 is filled, even if no text follows: 15 rows in all give
      // two pages, the second without text.
      if (row == 21) {  // the page is full: it is answered, the next begins
        ++page;
        row = 6;
      }
    }
  }
  layout.pages = page;  // the closing line finishes the page in progress
  return layout;
}

std::vector<ShownRow> LayOutPractice(const std::vector<std::string>& lines, bool* unshown, int* nextRow) {
  std::vector<ShownRow> rows;
  int row = 8;
  *unshown = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    tutor::Text line(lines[i]);
    while (!line.Empty() && row <= 20) {
      const tutor::Text piece = tutor::BreakLine(line, 71);
      rows.push_back(MakeRow(1, row, 6, piece, static_cast<int>(i)));
      ++row;
    }
    if (!line.Empty()) *unshown = true;
  }
  *nextRow = row;
  return rows;
}

std::vector<ShownRow> LayOutCard(const std::string& statement, const std::string& examples,
                                 const std::string& watch, int* lastRow, bool* unshown) {
  std::vector<ShownRow> rows;
  *unshown = false;
  int row = 8;
  auto writeText = [&](const std::string& text, int column, int width, int source) {
    tutor::Text line(text);
    while (!line.Empty() && row <= 20) {
      // Column 6 with width 71 and column 9 with width 68 both end at column 76.
      const tutor::Text piece = tutor::BreakLine(line, static_cast<std::uint8_t>(width));
      rows.push_back(MakeRow(1, row, column, piece, source));
      ++row;
    }
    if (!line.Empty()) *unshown = true;
  };
  writeText(statement, 6, 71, 0);
  // Leaves a blank row before the heading. A statement on rows 8 and 9 puts the heading on 11 and
  // the examples from 12.
  ++row;
  *lastRow = row;  // "Ejemplos: "
  ++row;
  writeText(examples, 9, 68, 1);
  *lastRow = std::max(*lastRow, row - 1);
  ++row;
  if (!watch.empty()) {
    *lastRow = row;  // "Cuidado con las palabras: "
    ++row;
    writeText(watch, 9, 68, 2);
    *lastRow = std::max(*lastRow, row - 1);
  }
  // writeText notices only text that does not fit, not headings: a statement filling rows 8 to 20
  // puts the examples heading on row 22, which is caught here even if the examples are empty.
  if (*lastRow > 20) *unshown = true;
  return rows;
}

}  // namespace coursec
