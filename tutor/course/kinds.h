// The kind of blank of each exercise of a course: from the course's list of
// kinds, GF_TIPOS.TXT, when its folder has one, else the first course's.
//
// The list has one line per exercise, "NN KIND [ITEMS]": the exercise number
// (01 to 12), the kind's name (tutor/rules/blank.h: KindName) and, for the
// letters, their items ("01 letters b|v"). An exercise the list does not
// name keeps the first course's kind of its number.
#pragma once

#include <array>
#include <string_view>

#include "tutor/course/catalogue.h"
#include "tutor/rules/blank.h"

namespace tutor {

inline constexpr std::string_view kKindsFile = "GF_TIPOS.TXT";

using ExerciseKinds = std::array<BlankKind, kExerciseCount>;
ExerciseKinds FirstCourseKinds();

// Reads the list's text into `kinds`, which starts as the first course's.
// Returns 0 on success, else the number (from 1) of the first line that is
// not a kind of a known exercise, or that names an exercise again.
[[nodiscard]] int ParseExerciseKinds(std::string_view text, ExerciseKinds& kinds);

// The kinds of the course in the working folder. A list that cannot be read
// or holds a wrong line is reported with a problem dialog that names the
// line; then false.
[[nodiscard]] bool LoadExerciseKinds(ExerciseKinds& kinds);

}  // namespace tutor
