// Blanks that decide nothing: where the other answer the exercise offers
// could not be said the way the word is said, the sound alone gives the
// letter and the blank tests no rule of writing.
#pragma once

#include <string>

#include "tools/coursec/course.h"
#include "tools/coursec/diagnostics.h"

namespace coursec {

// Why the blank of `paragraph` decides nothing in an exercise whose letters
// are `letters` (UTF-8, "g|j"); empty when it is a real doubt.
std::string UndecidedReason(Kind kind, const std::string& letters, const Paragraph& paragraph,
                            const Blank& blank);

// Reports every blank of the exercise that decides nothing.
void CheckDoubts(const Exercise& exercise, Diagnostics& diagnostics);

// The same for the practice of a card that `exercise` (0-10) leads to: the
// practice is answered with that exercise's letters.
void CheckPracticeDoubts(const Card& card, const Exercise& exercise, Diagnostics& diagnostics);

}  // namespace coursec
