// The shared answer step: kinds of blank, letter rules and vowel helpers.
#include "tutor/rules/blank.h"

#include "tutor/rules/page.h"
#include "tutor/screen/chooser.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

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
  }
  return {};
}

bool FindsByCharacter(BlankKind kind) { return kind == BlankKind::kLetters; }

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

Text AcuteVowels() { return Cp("áééíóú"); }
Text PlainVowels() { return Text("aeeiou"); }

std::uint8_t AccentedLetter(std::uint8_t code, std::uint8_t letter) {
  if (code == '\'') return VowelFrom(AcuteVowels(), letter);
  if (code == '^') return kSmallUDiaeresis;
  return VowelFrom(PlainVowels(), letter);
}

bool ChooseDoubleR() {
  PaperScheme(1);
  WriteAt(1, kPromptRow, Cp("¿ Es erre o doble erre ?:             Use ← o → y <Enter> ◄─┘ para responder"));
  SetOptionSlot(1, Text("3025r "));
  SetOptionSlot(2, Text("3525rr"));
  const std::uint8_t choice = ChooseOption(1, 2, 1, false);
  PaperScheme(1);
  ClearPromptRow();
  return choice == 2;
}

void ShowLetterAnswer(int column, int row, std::uint8_t previous, std::uint8_t answer) {
  MarkScheme(1);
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

}  // namespace tutor
