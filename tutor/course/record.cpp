// The record of grades: the line format, and the course's append of each
// graded attempt.
#include "tutor/course/record.h"

#include <charconv>
#include <cstdio>

#include "tutor/course/course_state.h"
#include "tutor/rules/rulecard.h"
#include "tutor/rules/text.h"
#include "tutor/screen/dialog.h"

namespace tutor {

namespace {

bool ReadNumber(std::string_view text, long low, long high, long& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

bool ReadInt(std::string_view text, int low, int high, int& out) {
  long value = 0;
  if (!ReadNumber(text, low, high, value)) return false;
  out = static_cast<int>(value);
  return true;
}

// "YYYY-MM-DDTHH:MM:SS", each field its fixed width.
bool ReadWhen(std::string_view text, pc::Date& date, pc::TimeOfDay& time) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return false;
  }
  time.hundredths = 0;
  return ReadInt(text.substr(0, 4), 0, 9999, date.year) && ReadInt(text.substr(5, 2), 1, 12, date.month) &&
         ReadInt(text.substr(8, 2), 1, 31, date.day) && ReadInt(text.substr(11, 2), 0, 23, time.hour) &&
         ReadInt(text.substr(14, 2), 0, 59, time.minute) && ReadInt(text.substr(17, 2), 0, 59, time.second);
}

}  // namespace

std::string RecordedRuleCode(std::string_view shown) {
  std::string code;
  for (const char c : shown) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return "?";
    code += c;
  }
  return code.empty() ? "?" : code;
}

std::string FormatGradeEntry(const GradeEntry& entry) {
  char when[32];
  std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02d", entry.date.year, entry.date.month,
                entry.date.day, entry.time.hour, entry.time.minute, entry.time.second);
  std::string line = std::string(when) + "," + std::to_string(entry.exercise) + "," +
                     std::to_string(entry.grade) + "," + std::to_string(entry.errors) + "," +
                     std::to_string(entry.blanks) + "," + std::to_string(entry.seconds) + ",";
  for (std::size_t i = 0; i < entry.rules.size(); ++i)
    line += (i ? " " : "") + RecordedRuleCode(entry.rules[i]);
  return line;
}

bool ParseGradeEntry(std::string_view line, GradeEntry& entry) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(
        line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  GradeEntry out;
  if (fields.size() != 7 || !ReadWhen(fields[0], out.date, out.time) ||
      !ReadInt(fields[1], 1, 12, out.exercise) || !ReadInt(fields[2], 0, 100, out.grade) ||
      !ReadInt(fields[3], 0, 100000, out.errors) || !ReadInt(fields[4], 0, 100000, out.blanks) ||
      !ReadNumber(fields[5], 0, 100000000, out.seconds)) {
    return false;
  }
  for (std::string_view rules = fields[6]; !rules.empty();) {
    const std::size_t space = rules.find(' ');
    const std::string_view code = rules.substr(0, space);
    if (code.empty() || RecordedRuleCode(code) != code) return false;
    out.rules.emplace_back(code);
    if (space == std::string_view::npos) break;
    rules = rules.substr(space + 1);
    if (rules.empty()) return false;  // a space at the end
  }
  if (static_cast<int>(out.rules.size()) != out.errors) return false;
  entry = out;
  return true;
}

void Course::RecordGrade() {
  GradeEntry entry;
  entry.date = pc::GetDate();
  entry.time = pc::GetTime();
  entry.exercise = exerciseIndex + 1;
  entry.grade = grade;
  entry.errors = errorCount;
  entry.blanks = static_cast<int>(record.solution.Length());
  entry.seconds = static_cast<long>((pc::Millis() - attemptStartMs) / 1000);
  for (std::size_t i = 0; i < errorPos && i < errorList.size(); ++i) {
    if (!errorList[i].pageMark) {
      entry.rules.push_back(
          RecordedRuleCode(ReadRuleCode(record.ruleCodes, errorList[i].blank).shown.View()));
    }
  }
  if (pc::AppendLine(kRecordFile, FormatGradeEntry(entry)) != pc::kOk) {
    // The learner goes on; the teacher's record lacks this one grade.
    MessageDialog(0, 12, Cp("Problema : no se pudo anotar la calificación en Grades.csv"), Text("Ok"), Text(),
                  false);
  }
}

}  // namespace tutor
