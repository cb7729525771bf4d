// The course's append of each graded attempt to the learner's record.
#include "tutor/course/record.h"

#include "tutor/course/course_state.h"
#include "tutor/rules/rulecard.h"
#include "tutor/screen/dialog.h"
#include "tutor/text/text.h"

namespace tutor {

void Course::RecordGrade() {
  record::GradeEntry entry;
  const pc::Date date = pc::GetDate();
  const pc::TimeOfDay time = pc::GetTime();
  entry.date = {date.year, date.month, date.day};
  entry.time = {time.hour, time.minute, time.second};
  entry.exercise = exerciseIndex + 1;
  entry.grade = grade;
  entry.errors = errorCount;
  entry.blanks = static_cast<int>(record.solution.Length());
  entry.seconds = static_cast<long>((pc::Millis() - attemptStartMs) / 1000);
  for (std::size_t i = 0; i < errors.Size(); ++i) {
    if (!errors[i].pageMark) {
      entry.rules.push_back(
          record::RecordedRuleCode(ReadRuleCode(record.ruleCodes, errors[i].blank).shown.View()));
    }
  }
  if (pc::AppendLine(record::kRecordFile, record::FormatGradeEntry(entry)) != pc::kOk) {
    // The learner goes on; the teacher's record lacks this one grade.
    MessageDialog(0, 12, Cp("Problema : no se pudo anotar la calificación en Grades.csv"), Text("Ok"), Text(),
                  false);
  }
}

}  // namespace tutor
