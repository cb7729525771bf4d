// The answer step of an exercise: an accepted key becomes the answer of the
// current blank, is shown on the page as the blank's kind shows it (double
// letters, accents, capitals, question and exclamation marks, the capital
// after a full stop; an h or none, a written form, the signs of pairs and the
// ellipsis) and is checked against the exercise's solution.
#include "tutor/course/course_state.h"
#include "tutor/rules/blank.h"
#include "tutor/rules/page.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

void Course::ApplyAnswer(std::uint8_t k) {
  const int n = position.Blank();
  const int c = position.Column();
  const int r = position.Row();
  const std::uint8_t previous = position.AnswerOf(n);
  const int previousCells = AnswerCells(n);
  if (k != 13) position.SetAnswer(n, k);
  if (Kind() == BlankKind::kLetters && PlainUpper(k) == 'R' && ChooseDoubleR())
    position.SetAnswer(n, kDoubleR);
  MarkScheme(1);
  SetCursorShape(1, 8);

  const std::uint8_t answer = position.AnswerOf(n);
  switch (Kind()) {
    case BlankKind::kLetters: ShowLetterAnswer(c, r, previous, answer); break;
    case BlankKind::kAccents:
      if (answer == '\'') {
        WriteChar(c, r, VowelFrom(AcuteVowels(), cellLetter));
      } else if (answer == '^' && VowelPosition(cellLetter) == 5) {
        WriteChar(c, r, kSmallUDiaeresis);
      } else if (answer == ' ' || answer == '^' || k == 13) {
        WriteChar(c, r, VowelFrom(PlainVowels(), cellLetter));
        position.SetAnswer(n, ' ');
      }
      break;
    case BlankKind::kCapitals:
      if (k == '+' || (k == 13 && UpperLetter(cellLetter) == cellLetter)) {
        WriteChar(c, r, UpperLetter(cellLetter));
        position.SetAnswer(n, '+');
      } else if (k == 13 || answer == ' ') {
        WriteChar(c, r, LowerLetter(cellLetter));
        position.SetAnswer(n, ' ');
      }
      break;
    case BlankKind::kPunctuation: {
      std::uint8_t shown = answer;
      if (answer == '?' || answer == '!') {
        openMark = !openMark;
        // An opening mark is shown as "¿" or "¡"; the stored answer stays
        // the plain mark.
        if (openMark) shown = answer == '!' ? 0xAD : 0xA8;
      }
      WriteChar(c, r, shown);
      if (answer == '.') CapitaliseNextLetter(c, r);
      break;
    }
    case BlankKind::kHNone:
      // Enter and the space bar answer "no h".
      if (k == 13) position.SetAnswer(n, ' ');
      ShowSpanAnswer(c, r, previousCells, ShownAnswer(Kind(), position.AnswerOf(n), forms, false));
      break;
    case BlankKind::kForms:
      ShowSpanAnswer(c, r, previousCells, ShownAnswer(Kind(), answer, forms, false));
      break;
    case BlankKind::kPunctuation2: {
      std::uint8_t code = k == 13 ? previous : SignCode(k);
      if (k == '.' && ChooseEllipsis()) code = kEllipsis;
      // The full stop of an abbreviation is typed as any other: it is the
      // word before it that makes it one, and no capital follows it.
      if (code == '.' && n >= 1 && static_cast<std::size_t>(n) <= record.solution.Length() &&
          record.solution.At(static_cast<std::size_t>(n)) == kAbbreviationStop) {
        code = kAbbreviationStop;
      }
      position.SetAnswer(n, code);
      ShowSpanAnswer(c, r, previousCells,
                     ShownAnswer(Kind(), code, forms, SignOpens(code, AnswersBefore(n))));
      if (code == '.') CapitaliseNextLetter(c, r);
      break;
    }
  }

  const bool known = n >= 1 && static_cast<std::size_t>(n) <= record.solution.Length();
  if (!known ||
      !AnswersMatch(Kind(), position.AnswerOf(n), record.solution.At(static_cast<std::size_t>(n)))) {
    errors.Add(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), n);
  }
}

int Course::ShowSolution(std::uint8_t column, std::uint8_t row, int blank) {
  const std::uint8_t right = record.solution.At(static_cast<std::size_t>(blank));
  const std::uint8_t shown = ReadCell(column, row, kCharacter);
  MarkScheme(1);
  switch (Kind()) {
    case BlankKind::kLetters: {
      const std::uint8_t given = position.AnswerOf(blank);
      int moved = 0;
      if (IsDoubleLetter(right) && !IsDoubleLetter(given)) {
        ShiftLineRight(column, row);
        moved = 1;
      } else if (IsDoubleLetter(given) && !IsDoubleLetter(right)) {
        ShiftLineLeft(column, row);
        moved = -1;
      }
      // Both letters of a double letter put right are in the mark colours.
      WriteChar(column, row, right == kDoubleR ? 'r' : right);
      if (IsDoubleLetter(right)) WriteChar(column + 1, row, right == kDoubleR ? 'r' : 'l');
      return moved;
    }
    case BlankKind::kAccents: WriteChar(column, row, AccentedLetter(right, shown)); return 0;
    case BlankKind::kCapitals:
      WriteChar(column, row, right == '+' ? UpperLetter(shown) : LowerLetter(shown));
      return 0;
    case BlankKind::kPunctuation: {
      // A question or an exclamation opens at its first mark and closes at
      // the next, counted over the right answers.
      bool opens = false;
      for (int k = 1; k <= blank; ++k) {
        const std::uint8_t mark = record.solution.At(static_cast<std::size_t>(k));
        if (mark == '?' || mark == '!') opens = !opens;
      }
      std::uint8_t sign = right;
      if (opens && right == '?') sign = 0xA8;  // ¿
      if (opens && right == '!') sign = 0xAD;  // ¡
      WriteChar(column, row, sign);
      if (right == '.') CapitaliseNextLetter(column, row);
      return 0;
    }
    case BlankKind::kHNone:
    case BlankKind::kForms:
    case BlankKind::kPunctuation2: {
      Text rights;
      for (int k = 1; k < blank; ++k) rights += record.solution.At(static_cast<std::size_t>(k));
      const int moved = ShowSpanAnswer(column, row, AnswerCells(blank),
                                       ShownAnswer(Kind(), right, forms, SignOpens(right, rights)));
      if (Kind() == BlankKind::kPunctuation2 && right == '.') CapitaliseNextLetter(column, row);
      return moved;
    }
  }
  return 0;
}

int Course::AnswerCells(int blank) const {
  if (!position.Answered(blank)) return 1;
  const std::uint8_t answer = position.AnswerOf(blank);
  switch (Kind()) {
    case BlankKind::kLetters: return IsDoubleLetter(answer) ? 2 : 1;
    case BlankKind::kHNone:
    case BlankKind::kForms:
    case BlankKind::kPunctuation2:
      return static_cast<int>(ShownAnswer(Kind(), answer, forms, false).Length());
    default: return 1;
  }
}

Text Course::AnswersBefore(int blank) const {
  Text before;
  for (int k = 1; k < blank; ++k) before += position.AnswerOf(k);
  return before;
}

}  // namespace tutor
