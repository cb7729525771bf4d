// The answer step that the exercises and the rule practices share: the kinds
// of blank, the letter rules (double letters, the r/rr choice), the vowel and
// case helpers of the accent and capital answers.
//
// A new kind of blank is a new BlankKind: how its blanks are found
// (FindsByCharacter), and a case in each answer step that dispatches on it
// (Course::ApplyAnswer, Course::ShowSolution, the practice's answer).
#pragma once

#include <cstdint>
#include <string_view>

#include "tutor/text/bounded_text.h"

namespace tutor {

enum class BlankKind : std::uint8_t {
  kLetters,       // one of the exercise's letters; "_" marks the blank
  kAccents,       // "'" acute accent, "^" diaeresis, or none, on a marked vowel
  kCapitals,      // "+" capital, or none, on a marked letter
  kPunctuation,   // a sign; "?" and "!" open and close in turn
  kHNone,         // "h", or none (the blank closes up); "_" marks the blank
  kForms,         // one of a group of written forms, chosen on the prompt row; "_"
  kPunctuation2,  // the signs of kPunctuation, ":" ";" « » ( ) "..." and an
                  // abbreviation's full stop
};

// The kind of the first course's exercise `exerciseIndex` (0-11): the letter
// exercises 1 to 8, the accents of 9 and 10, the capitals of 11 and the
// punctuation of 12.
BlankKind FirstCourseKind(std::uint8_t exerciseIndex);
// The kind's name in a course's list of kinds ("letters", "accents", ...).
std::string_view KindName(BlankKind kind);
// True when the blanks of that kind are found by the character "_"; the
// others are found by the mark attribute, and their cell's own letter is
// what the answer is formed from.
bool FindsByCharacter(BlankKind kind);

// Answers are compared without the case of a letter; a form's code exactly.
bool AnswersMatch(BlankKind kind, std::uint8_t given, std::uint8_t right);

// The answer code of the double letter "rr".
inline constexpr std::uint8_t kDoubleR = 0xFC;
inline constexpr std::uint8_t kSmallUDiaeresis = 0x81;
inline constexpr std::uint8_t kCapitalUDiaeresis = 0x9A;
// The answer codes of the ellipsis "..." and of the full stop that ends an
// abbreviation (typed ".", no capital after it).
inline constexpr std::uint8_t kEllipsis = 0xF0;
inline constexpr std::uint8_t kAbbreviationStop = 0xF9;

// "rr", or "l" / "L", which is shown as "ll".
bool IsDoubleLetter(std::uint8_t code);
std::uint8_t UpperLetter(std::uint8_t c);
std::uint8_t LowerLetter(std::uint8_t c);
// The vowel position of a blank's letter in "AÉEIOU" (0-based), or -1 for a
// letter that is no vowel. A "ü" counts as u, so that confirming it keeps it.
int VowelPosition(std::uint8_t letter);
// The vowel of `letter` from a six-letter table ordered as "AÉEIOU"; a
// letter that is no vowel stays as it is.
std::uint8_t VowelFrom(const Text& table, std::uint8_t letter);
// The tables of VowelFrom: the vowels with an acute accent, and plain.
Text AcuteVowels();
Text PlainVowels();
// The letter an accent code makes of `letter`: "'" its acute vowel, "^" a
// "ü", anything else its plain vowel.
std::uint8_t AccentedLetter(std::uint8_t code, std::uint8_t letter);

// The key a Spanish keyboard's accented letter stands for at a blank whose
// own letter is `letter`: its vowel with an acute accent is "'", a "ü" at a u
// is "^"; any other key is itself.
std::uint8_t AccentKeyOf(std::uint8_t typed, std::uint8_t letter);
// A refused key stays shown in the blank until the next key, except at a
// blank that shows its accent, a letter of its word or a form: there the
// blank shows only answers.
bool ShowsRefusedKey(BlankKind kind);

// The "erre o doble erre" choice on the prompt row: true for "rr", false
// for "r" or Esc.
bool ChooseDoubleR();
// Shows a letter answer at (column, row), in the mark colours, where the
// blank's answer was `previous`: the row opens when the answer becomes a
// double letter and closes when it stops being one, and the second letter of
// "rr" or "ll" is written in paper colours.
void ShowLetterAnswer(int column, int row, std::uint8_t previous, std::uint8_t answer);

// The signs a kPunctuation2 blank accepts: the keys ? ! . , : ; " ( ) and
// the space bar for none.
bool IsSignKey(std::uint8_t key);
// The code of a typed sign: ")" is the parentheses' "(".
std::uint8_t SignCode(std::uint8_t key);
// True when the sign `code` opens at the blank after `before` (the answers
// of the blanks before it, in order): ?! share one turn, " and ( each have
// their own.
bool SignOpens(std::uint8_t code, const Text& before);
// What a kPunctuation2 answer shows: "¿" "¡" "«" "(" where it opens, "»" ")"
// where it closes, "..." for the ellipsis, "." for an abbreviation's stop.
Text SignText(std::uint8_t code, bool opens);
// The full stop's question on the prompt row: true for the ellipsis "...",
// false for "." or Esc.
bool ChooseEllipsis();

// Shows an answer of a kind whose answers take several cells, or none, at
// (column, row), where the blank took `previousCells`: the rest of the row
// moves by the difference; the answer's first cell is in the mark colours,
// the others in paper colours. An empty answer closes the blank up and
// leaves the cell that takes its place in the mark colours, so that the
// blank is found there again. Returns how many cells the row moved right.
int ShowSpanAnswer(int column, int row, int previousCells, const Text& shown);

}  // namespace tutor
