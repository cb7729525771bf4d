// The exercise catalogue and what tells the twelve exercises apart: the
// 553-byte records of GF_EXA.DAT, the help file of each exercise and the
// stage word that ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tutor/text/bounded_text.h"

namespace tutor {

inline constexpr std::size_t kExerciseRecordSize = 553;
inline constexpr std::uint8_t kExerciseCount = 12;
// The line that closes an exercise's section of GF_EJER.TXT.
inline constexpr std::uint8_t kSectionEnd = 0xFE;

// One exercise of the catalogue: its letter items ("b|v"), the correct
// answer of every blank and three characters of rule code per blank.
struct ExerciseRecord {
  BoundedText<40> letters;
  Text solution;
  Text ruleCodes;
};

// Decodes a 553-byte record; a length byte larger than its field is cut to
// the field, so a damaged record never reads past its bytes.
ExerciseRecord ParseExerciseRecord(std::span<const std::uint8_t> bytes);

// The number n of the help file "Ejerc" + n + ".Hlp" of an exercise: the two
// stages of a letter group share one (1, 1, 3, 3, ... 9, 9, 11, 12).
int HelpFileNumber(std::uint8_t exerciseIndex);
Text HelpFileName(std::uint8_t exerciseIndex);

// " primera" for the first stage of a letter group, " última" for the last,
// empty for the two exercises that stand alone.
Text StageWord(std::uint8_t exerciseIndex);

}  // namespace tutor
