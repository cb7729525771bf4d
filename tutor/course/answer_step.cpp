// The answer step: an accepted key becomes the answer of the current blank,
// is shown on the page (double letters, accents, capitals, question and
// exclamation marks, the capital after a full stop) and is checked.
#include "tutor/course/course_state.h"
#include "tutor/rules/text.h"
#include "tutor/screen/chooser.h"
#include "tutor/screen/writer.h"

namespace tutor {

namespace {

constexpr std::uint8_t kSmallUDiaeresis = 0x81;
constexpr std::uint8_t kCapitalUDiaeresis = 0x9A;
constexpr std::uint8_t kPaperAttribute = 0x1F;

bool IsDoubleLetter(std::uint8_t code) { return code == kDoubleR || code == 'l' || code == 'L'; }

std::uint8_t UpperLetter(std::uint8_t c) {
  const char byte = static_cast<char>(c);
  return UpperSpanish(Text(std::string_view(&byte, 1)))[0];
}

std::uint8_t LowerLetter(std::uint8_t c) {
  const char byte = static_cast<char>(c);
  return LowerSpanish(Text(std::string_view(&byte, 1)))[0];
}

// The vowel of `letter` taken from a six-letter table ordered as "AÉEIOU";
// a letter that is no vowel stays as it is.
std::uint8_t VowelFrom(const Text& table, std::uint8_t letter) {
  const int position = VowelPosition(letter);
  return position < 0 ? letter : table[static_cast<std::size_t>(position)];
}

// The first letter a-z after a full stop on the page becomes a capital;
// other letters (accented ones included) are passed over.
void CapitaliseNextLetter(int column, int row) {
  for (int y = row; y <= kAreaBottom; ++y, column = kAreaLeft) {
    for (int x = column; x <= kAreaRight; ++x) {
      const std::uint8_t upper = PlainUpper(ReadCell(x, y, kCharacter));
      if (upper >= 'A' && upper <= 'Z') {
        WriteCell(x, y, upper, kCharacter);
        return;
      }
    }
  }
}

}  // namespace

int VowelPosition(std::uint8_t letter) {
  if (letter == kSmallUDiaeresis || letter == kCapitalUDiaeresis) letter = 'U';
  const Text vowels = Cp("AÉEIOU");
  const std::uint8_t upper = UpperLetter(letter);
  for (std::size_t i = 0; i < vowels.Length(); ++i) {
    if (vowels[i] == upper) return static_cast<int>(i);
  }
  return -1;
}

std::uint8_t Course::AnswerOf(int blank) const {
  return blank >= 0 && static_cast<std::size_t>(blank) < answers.size()
             ? answers[static_cast<std::size_t>(blank)]
             : ' ';
}

void Course::SetAnswer(int blank, std::uint8_t code) {
  if (blank < 0) return;
  if (answers.size() <= static_cast<std::size_t>(blank)) {
    answers.resize(static_cast<std::size_t>(blank) + 1, ' ');
  }
  answers[static_cast<std::size_t>(blank)] = code;
}

bool Course::ChooseDoubleR() {
  PaperScheme(1);
  WriteAt(1, kPromptRow, Cp("¿ Es erre o doble erre ?:             Use ← o → y <Enter> ◄─┘ para responder"));
  SetOptionSlot(1, Text("3025r "));
  SetOptionSlot(2, Text("3525rr"));
  const std::uint8_t choice = ChooseOption(1, 2, 1, false);
  PaperScheme(1);
  ClearPromptRow();
  return choice == 2;
}

void Course::ShiftLineRight(std::uint8_t column, std::uint8_t row) {
  for (int x = kAreaRight; x >= column; --x) {
    WriteCell(x, row, ReadCell(x - 1, row, kCharacter), kCharacter);
    WriteCell(x, row, ReadCell(x - 1, row, kAttribute), kAttribute);
  }
}

void Course::ShiftLineLeft(std::uint8_t column, std::uint8_t row) {
  if (column > kAreaRight - 1) return;
  for (int x = column; x <= kAreaRight - 1; ++x) {
    WriteCell(x, row, ReadCell(x + 1, row, kCharacter), kCharacter);
    WriteCell(x, row, ReadCell(x + 1, row, kAttribute), kAttribute);
  }
  // The last cell of the row becomes plain paper, so that it can never pass
  // for a blank.
  WriteCell(kAreaRight, row, ' ', kCharacter);
  WriteCell(kAreaRight, row, kPaperAttribute, kAttribute);
}

void Course::ApplyAnswer(std::uint8_t k) {
  const int n = blankIndex;
  const int c = cursorCol;
  const int r = cursorRow;
  const std::uint8_t previous = AnswerOf(n);
  if (k != 13) SetAnswer(n, k);
  if (PlainUpper(k) == 'R' && ChooseDoubleR()) SetAnswer(n, kDoubleR);
  MarkScheme(1);
  SetCursorShape(1, 8);

  std::uint8_t answer = AnswerOf(n);
  if (IsDoubleLetter(answer) && !IsDoubleLetter(previous)) ShiftLineRight(c, r);
  if (IsDoubleLetter(previous) && !IsDoubleLetter(answer)) ShiftLineLeft(c, r);

  if (answer == kDoubleR) {
    WriteChar(c, r, 'r');
    PaperScheme(1);
    WriteChar(c + 1, r, 'r');
  } else if (exerciseIndex >= 8 && exerciseIndex <= 10) {
    vowelTable = Cp("áééíóú");
    const int vowel = VowelPosition(cellLetter);
    if (answer == '\'') {
      WriteChar(c, r, VowelFrom(vowelTable, cellLetter));
    } else if (answer == '^' && vowel == 5) {
      WriteChar(c, r, kSmallUDiaeresis);
    } else if (exerciseIndex <= 9 && (answer == ' ' || answer == '^' || k == 13)) {
      WriteChar(c, r, VowelFrom(Text("aeeiou"), cellLetter));
      SetAnswer(n, ' ');
    } else if (exerciseIndex == 10) {
      if (k == '+' || (k == 13 && UpperLetter(cellLetter) == cellLetter)) {
        WriteChar(c, r, UpperLetter(cellLetter));
        SetAnswer(n, '+');
      } else if (k == 13 || answer == ' ') {
        WriteChar(c, r, LowerLetter(cellLetter));
        SetAnswer(n, ' ');
      }
    }
  } else {
    if (answer == '?' || answer == '!') {
      openMark = !openMark;
      if (openMark) {
        // An opening mark is shown as "¿" or "¡"; the stored answer stays
        // the plain mark.
        vowelTable = Cp("¡¿");
        answer = vowelTable[answer == '!' ? 0 : 1];
      }
    }
    WriteChar(c, r, answer);
    if (answer == '.') CapitaliseNextLetter(c, r);
    if (openMark && (answer == 0xAD || answer == 0xA8)) vowelTable = Text("!?");
  }
  if (PlainUpper(answer) == 'L') {
    WriteChar(c, r, 'l');
    PaperScheme(1);
    WriteChar(c + 1, r, 'l');
  }

  const bool known = n >= 1 && static_cast<std::size_t>(n) <= record.solution.Length();
  if (!known || PlainUpper(record.solution.At(static_cast<std::size_t>(n))) != PlainUpper(AnswerOf(n))) {
    errorList.resize(errorPos);
    errorList.push_back(ErrorEntry{false, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), n});
    ++errorPos;
  }
}

int Course::ShowSolution(std::uint8_t column, std::uint8_t row, int blank) {
  const std::uint8_t right = record.solution.At(static_cast<std::size_t>(blank));
  const std::uint8_t given = AnswerOf(blank);
  const std::uint8_t shown = ReadCell(column, row, kCharacter);
  int moved = 0;
  if (exerciseIndex < 8) {
    if (IsDoubleLetter(right) && !IsDoubleLetter(given)) {
      ShiftLineRight(column, row);
      moved = 1;
    } else if (IsDoubleLetter(given) && !IsDoubleLetter(right)) {
      ShiftLineLeft(column, row);
      moved = -1;
    }
  }
  MarkScheme(1);
  if (exerciseIndex < 8) {
    if (right == kDoubleR) {
      WriteChar(column, row, 'r');
      WriteChar(column + 1, row, 'r');
    } else if (PlainUpper(right) == 'L') {
      WriteChar(column, row, right);
      WriteChar(column + 1, row, 'l');
    } else {
      WriteChar(column, row, right);
    }
  } else if (exerciseIndex <= 9) {
    if (right == '\'') {
      WriteChar(column, row, VowelFrom(Cp("áééíóú"), shown));
    } else if (right == '^') {
      WriteChar(column, row, kSmallUDiaeresis);
    } else {
      WriteChar(column, row, VowelFrom(Text("aeeiou"), shown));
    }
  } else if (exerciseIndex == 10) {
    WriteChar(column, row, right == '+' ? UpperLetter(shown) : LowerLetter(shown));
  } else {
    // A question or an exclamation opens at its first mark and closes at the
    // next, counted over the right answers.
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
  }
  return moved;
}

}  // namespace tutor
