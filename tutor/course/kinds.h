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
#include "tutor/rules/forms.h"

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

// What a course's title screens say an exercise is answered with and what
// the end of its stage names (GF_ETAPA.TXT, line N for exercise N,
// "USE|STAGE"); empty texts where the course has no such file, which then
// shows the exercise's letters as the first course does.
inline constexpr std::string_view kStagesFile = "GF_ETAPA.TXT";
struct StageTexts {
  Text use;    // "h o nada"
  Text stage;  // "primera etapa de la h"
};
using ExerciseStages = std::array<StageTexts, kExerciseCount>;
// Returns 0 on success, else the number (from 1) of the first line that is
// no "USE|STAGE" with both parts.
[[nodiscard]] int ParseExerciseStages(std::string_view text, ExerciseStages& stages);
// As LoadExerciseKinds: a file that is there but wrong is reported; then false.
[[nodiscard]] bool LoadExerciseStages(ExerciseStages& stages);

// The course's form groups (GF_FORM.TXT) when one of its exercises is of the
// kind forms; a file that is missing, empty or wrong is reported as the
// list of kinds is; then false.
[[nodiscard]] bool LoadFormGroups(const ExerciseKinds& kinds, FormGroups& forms);

}  // namespace tutor
