// The course: the welcome and the twelve exercises with their pages, answer
// entry, saving, grading, review, rule cards and practice, all working on one
// CourseState.
#pragma once

namespace tutor {

void RunCourse();

}  // namespace tutor
