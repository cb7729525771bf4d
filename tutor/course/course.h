// The course: the welcome and the twelve exercises with their pages, answer
// entry, saving, grading, review, rule cards and practice, all working on one
// Course (tutor/course/course_state.h).
#pragma once

#include "tutor/course/kinds.h"

namespace tutor {

void RunCourse(const ExerciseKinds& kinds);

}  // namespace tutor
