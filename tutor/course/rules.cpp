// The rule card and practice of a blank of the current exercise.
#include "tutor/course/course_state.h"
#include "tutor/rules/rulecard.h"

namespace tutor {

namespace {

RuleExercise RuleExerciseOf(const Course& course) {
  return RuleExercise{course.record.letters, course.record.ruleCodes, course.Kind(),
                      HelpFileName(course.exerciseIndex)};
}

}  // namespace

void Course::RuleCard(int blankNumber, bool offerPractice) {
  ShowRuleCard(RuleExerciseOf(*this), blankNumber, offerPractice);
}

bool Course::RulePractice(int recordNumber) { return PracticeRule(RuleExerciseOf(*this), recordNumber); }

}  // namespace tutor
