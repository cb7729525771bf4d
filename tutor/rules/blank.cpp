// The shared answer step: kinds of blank, letter rules and vowel helpers.
#include "tutor/rules/blank.h"

#include "tutor/rules/page.h"
#include "tutor/screen/chooser.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

// The index counts from 0, so 7 is still a letter exercise and 8 the first with accents. Any index
// above 10 falls through to punctuation.
BlankKind FirstCourseKind(std::uint8_t exerciseIndex) {
  if (exerciseIndex < 8) return BlankKind::kLetters;
  if (exerciseIndex < 10) return BlankKind::kAccents;
  if (exerciseIndex == 10) return BlankKind::kCapitals;
  return BlankKind::kPunctuation;
}

std::string_view KindName(BlankKind kind) {
  switch (kind) {
    case BlankKind::kLetters: return "letters";
    case BlankKind::kAccents: return "accents";
    case BlankKind::kCapitals: return "capitals";
    case BlankKind::kPunctuation: return "punctuation";
    case BlankKind::kHNone: return "hnone";
    case BlankKind::kForms: return "forms";
    case BlankKind::kPunctuation2: return "punctuation2";
  }
  // Reached just by a value outside the enumeration; the caller then gets an empty name.
  return {};
}

bool FindsByCharacter(BlankKind kind) {
  return kind == BlankKind::kLetters || kind == BlankKind::kHNone || kind == BlankKind::kForms;
}

// Form codes run through the letter range, so folding case would mix groups up: 0x41 ('A') is form
// 0 of group 8, 0x61 ('a') form 0 of group 16.
bool AnswersMatch(BlankKind kind, std::uint8_t given, std::uint8_t right) {
  return kind == BlankKind::kForms ? given == right : PlainUpper(given) == PlainUpper(right);
}

bool IsDoubleLetter(std::uint8_t code) { return code == kDoubleR || code == 'l' || code == 'L'; }

std::uint8_t UpperLetter(std::uint8_t c) {
  const char byte = static_cast<char>(c);
  return UpperSpanish(Text(std::string_view(&byte, 1)))[0];
}

std::uint8_t LowerLetter(std::uint8_t c) {
  const char byte = static_cast<char>(c);
  return LowerSpanish(Text(std::string_view(&byte, 1)))[0];
}

int VowelPosition(std::uint8_t letter) {
  // The vowel list has no "ü", so it is turned into U before the search and gets position 5.
  if (letter == kSmallUDiaeresis || letter == kCapitalUDiaeresis) letter = 'U';
  const Text vowels = Cp("AÉEIOU");
  const std::uint8_t upper = UpperLetter(letter);
  for (std::size_t i = 0; i < vowels.Length(); ++i) {
    if (vowels[i] == upper) return static_cast<int>(i);
  }
  return -1;
}

std::uint8_t VowelFrom(const Text& table, std::uint8_t letter) {
  const int position = VowelPosition(letter);
  return position < 0 ? letter : table[static_cast<std::size_t>(position)];
}

// Positions 1 and 2 belong to É and E, so both tables repeat their e there. A blank whose letter
// is already accented can thus keep its accent or lose it.
Text AcuteVowels() { return Cp("áééíóú"); }
Text PlainVowels() { return Text("aeeiou"); }

std::uint8_t AccentedLetter(std::uint8_t code, std::uint8_t letter) {
  if (code == '\'') return VowelFrom(AcuteVowels(), letter);
  // The letter is not looked at here: "^" gives "ü" at any blank, while the other two paths leave
  // a consonant as it is.
  if (code == '^') return kSmallUDiaeresis;
  return VowelFrom(PlainVowels(), letter);
}

std::uint8_t AccentKeyOf(std::uint8_t typed, std::uint8_t letter) {
  const int vowel = VowelPosition(letter);
  // Plain ASCII keys, the codes "'" and "^" among them, pass through unchanged, as does any key at
  // a consonant.
  if (vowel < 0 || typed < 0x80) return typed;
  // Lowering the typed key lets a capital accented letter count too. With "é" typed at an e,
  // position 2 of the acute table matches and gives "'"; at an a it does not match and stays "é".
  const std::uint8_t lower = LowerLetter(typed);
  if (lower == AcuteVowels()[static_cast<std::size_t>(vowel)]) return '\'';
  if (lower == kSmallUDiaeresis && vowel == 5) return '^';
  return typed;
}

bool ShowsRefusedKey(BlankKind kind) {
  // An h blank that closed up shows the next letter of its word.
  return kind != BlankKind::kAccents && kind != BlankKind::kForms && kind != BlankKind::kHNone;
}

bool ChooseDoubleR() {
  PaperScheme(1);
  WriteAt(1, kPromptRow, Cp("¿ Es erre o doble erre ?:             Use ← o → y <Enter> ◄─┘ para responder"));
  // A slot's text starts with its place: "3025" is column 30, row 25, and the rest is the label.
  // The blank after "r" makes both labels two cells wide.
  SetOptionSlot(1, Text("3025r "));
  SetOptionSlot(2, Text("3525rr"));
  const std::uint8_t choice = ChooseOption(1, 2, 1, false);
  PaperScheme(1);
  ClearPromptRow();
  return choice == 2;
}

void ShowLetterAnswer(int column, int row, std::uint8_t previous, std::uint8_t answer) {
  MarkScheme(1);
  // The row moves before anything is written, so the second letter does not overwrite the text
  // after the blank. From "r" to "rr" it opens by one cell; from "rr" to "ll" neither shift runs
  // and both cells are simply rewritten.
  if (IsDoubleLetter(answer) && !IsDoubleLetter(previous)) ShiftLineRight(column, row);
  if (IsDoubleLetter(previous) && !IsDoubleLetter(answer)) ShiftLineLeft(column, row);
  if (answer == kDoubleR || PlainUpper(answer) == 'L') {
    const std::uint8_t letter = answer == kDoubleR ? 'r' : 'l';
    WriteChar(column, row, letter);
    PaperScheme(1);
    WriteChar(column + 1, row, letter);
  } else {
    WriteChar(column, row, answer);
  }
}

bool IsSignKey(std::uint8_t key) {
  return key != 0 && std::string_view("?!.,:;\"() ").find(static_cast<char>(key)) != std::string_view::npos;
}

// Both parentheses share one code, so SignOpens can count them as one turn and alone decide which
// is shown.
std::uint8_t SignCode(std::uint8_t key) { return key == ')' ? '(' : key; }

// Each earlier sign of the same turn flips the result. With "?" and "." before it, a "!" finds one
// partner and closes; after two partners it would open again. `before` must hold codes from
// SignCode, as a raw ")" would not be counted.
bool SignOpens(std::uint8_t code, const Text& before) {
  const auto turn = [](std::uint8_t c) { return c == '!' ? '?' : c; };
  if (code != '?' && code != '!' && code != '"' && code != '(') return false;
  bool opens = true;
  for (std::size_t i = 0; i < before.Length(); ++i) {
    if (turn(before[i]) == turn(code)) opens = !opens;
  }
  return opens;
}

Text SignText(std::uint8_t code, bool opens) {
  switch (code) {
    case '?': return Text(std::string_view(opens ? "\xA8" : "?"));
    case '!': return Text(std::string_view(opens ? "\xAD" : "!"));
    case '"': return Text(std::string_view(opens ? "\xAE" : "\xAF"));
    case '(': return Text(std::string_view(opens ? "(" : ")"));
    case kEllipsis: return Text("...");
    case kAbbreviationStop: return Text(".");
    // A space also comes here and is shown as one blank cell, unlike the "no h" answer, which
    // takes no cell.
    default: {
      const char byte = static_cast<char>(code);
      return Text(std::string_view(&byte, 1));
    }
  }
}

bool ChooseEllipsis() {
  PaperScheme(1);
  WriteAt(1, kPromptRow,
          Cp("¿ Es punto o puntos suspensivos ?:      Use ← o → y <Enter> ◄─┘ para responder"));
  // The labels are padded to three cells, so the first fills columns 35 to 37 and the second
  // starts right after it at 38.
  SetOptionSlot(1, Text("3525. "));
  SetOptionSlot(2, Text("3825..."));
  const std::uint8_t choice = ChooseOption(1, 2, 1, false);
  PaperScheme(1);
  ClearPromptRow();
  return choice == 2;
}

int ShowSpanAnswer(int column, int row, int previousCells, const Text& shown) {
  const int cells = static_cast<int>(shown.Length());
  // Going from "." to "..." gives 2 and opens the row by two cells; going from "h" to nothing
  // gives -1 and closes it by one. At most one of the two loops below runs.
  const int moved = cells - previousCells;
  const bool wasClosed = previousCells == 0;
  for (int i = 0; i < moved; ++i) ShiftLineRight(column, row);
  for (int i = 0; i < -moved; ++i) ShiftLineLeft(column, row);
  // A blank that was closed up left its marked cell at `column`; the answer
  // pushed it on to `column + moved`, where it is plain text again.
  if (wasClosed && moved > 0) {
    PaperScheme(1);
    WriteChar(column + moved, row, ReadCell(column + moved, row, kCharacter));
  }
  if (cells == 0) {
    // The cell now holds the next character of the row. Writing back the character just read
    // changes its colours and not its text.
    MarkScheme(1);
    WriteChar(column, row, ReadCell(column, row, kCharacter));
    return moved;
  }
  MarkScheme(1);
  WriteChar(column, row, shown[0]);
  PaperScheme(1);
  for (int i = 1; i < cells; ++i) WriteChar(column + i, row, shown[static_cast<std::size_t>(i)]);
  // Every path ends in the mark colours, so the scheme left behind does not depend on the answer's
  // length.
  MarkScheme(1);
  return moved;
}

}  // namespace tutor
