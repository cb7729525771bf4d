// The record of a named learner's grades: the course appends one line a
// graded attempt to "Grades.csv" in the learner's folder (Course::RecordGrade);
// the line's format is the record library's (record/grade_line.h).
#pragma once

#include "record/grade_line.h"
