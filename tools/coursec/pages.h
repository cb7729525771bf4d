// How the tutor lays the course's texts out on the screen: the rows that
// BreakLine gives, the cells a row's highlight marks colour, the pages of an
// exercise and the rows of a rule card and a practice. The compiler checks
// the course against this picture and the decompiler finds blanks with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace coursec {

struct ShownCell {
  std::uint8_t ch = ' ';
  bool highlighted = false;
};

// The cells WriteAt puts on the screen for one row's text: marks take no
// cell; a stretch is highlighted only when a second mark closes it.
std::vector<ShownCell> CellsOf(std::string_view piece);

struct ShownRow {
  int page = 1;  // 1-based
  int row = 0;   // screen row
  int column = 6;
  std::string piece;  // as BreakLine gives it, "=" already shown as an arrow
  std::vector<ShownCell> cells;
  int source = 0;  // index of the text (paragraph, line) the row comes from
  int marks = 0;   // highlight marks in the piece
};

struct SectionLayout {
  std::vector<ShownRow> rows;
  int pages = 0;  // pages answered, the one the closing line opens included
};

// The paragraph `bytes` with forced breaks (0xFA) put in where a row would
// not fit in 71 columns once its blanks took the cells `extras` gives them
// beyond their one (a form choice's longest form, an ellipsis): the k-th
// "_" of the text is the k-th blank.
std::string FitRowsToAnswers(const std::string& bytes, const std::vector<int>& extras);

// An exercise section: rows 6 to 20 from column 6, 71 wide, a paragraph
// going on on the next page; the closing line ends the last page.
SectionLayout LayOutSection(const std::vector<std::string>& paragraphs);

// Rows 8 to 20 from column 6, 71 wide: the text of a practice. `unshown` is
// set when text is left over after row 20. `nextRow` is the first row after
// the text.
std::vector<ShownRow> LayOutPractice(const std::vector<std::string>& lines, bool* unshown, int* nextRow);

// A rule card: the statement from row 8 (71 wide, column 6), the examples
// and warned words (68 wide, column 9), with their headings. `lastRow` is
// the last row written; `unshown` is set when text does not fit by row 20.
std::vector<ShownRow> LayOutCard(const std::string& statement, const std::string& examples,
                                 const std::string& watch, int* lastRow, bool* unshown);

}  // namespace coursec
