// The exercise page as the course and the rule practice share it: the area
// inside the page box, its prompt row, how the blanks on it are found, and
// the cell operations that show an answer (opening and closing a row for a
// double letter, the capital after a full stop, the marked word).
#pragma once

#include <cstdint>

namespace tutor {

// The exercise area: the inside of the page box.
inline constexpr int kAreaLeft = 5, kAreaRight = 76, kAreaTop = 6, kAreaBottom = 21;
inline constexpr int kTextColumn = 6, kTextWidth = 71, kLastTextRow = 20;
inline constexpr int kPromptRow = 25;

// One character at (column, row) in the current colours.
void WriteChar(int column, int row, std::uint8_t c);
// `blanks` spaces from column 1 of the prompt row, in the current colours.
void ClearPromptRow(int blanks = 79);
void ClearExerciseArea();
// The attribute that MarkScheme 1 gives, read from a probe cell that is left
// blank in paper colours.
std::uint8_t MarkAttribute();

// The cells from `column` move one to the right; the last cell is lost.
void ShiftLineRight(int column, int row);
// The cells after `column` move one to the left; the last cell of the row
// becomes plain paper, so that it can never pass for a blank.
void ShiftLineLeft(int column, int row);
// The first letter a-z after (column, row) becomes a capital; other letters
// (accented ones included) are passed over.
void CapitaliseNextLetter(int column, int row);
// Paints the word around (column, row) in the mark colours, blinking if
// asked, with the two tones that sweep over it.
void MarkWord(int column, int row, bool blink);

// How the blanks of a page are found: by their character "_" (the letter
// exercises) or by the mark attribute every highlighted or answered cell has.
class BlankFinder {
 public:
  static BlankFinder ByCharacter() { return BlankFinder(true, '_'); }
  static BlankFinder ByColour(std::uint8_t markAttribute) { return BlankFinder(false, markAttribute); }

  bool ByCharacterMark() const { return byCharacter_; }
  bool IsBlank(int column, int row) const;
  // The nearest blank before (column, row): back along the row, then on the
  // rows above, never above the exercise area. False, with the place left
  // as it was, when there is none.
  [[nodiscard]] bool FindPrevious(int& column, int& row) const;

 private:
  BlankFinder(bool byCharacter, std::uint8_t mark) : byCharacter_(byCharacter), mark_(mark) {}
  bool byCharacter_;
  std::uint8_t mark_;
};

}  // namespace tutor
