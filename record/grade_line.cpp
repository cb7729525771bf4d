// The grade line: its one format, written and read.
#include "record/grade_line.h"

#include <charconv>

namespace record {

bool ReadNumber(std::string_view text, long low, long high, long& out) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

bool ReadNumber(std::string_view text, int low, int high, int& out) {
  long value = 0;
  if (!ReadNumber(text, static_cast<long>(low), static_cast<long>(high), value)) return false;
  out = static_cast<int>(value);
  return true;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(
        line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

std::string RecordedRuleCode(std::string_view shown) {
  std::string code;
  for (const char c : shown) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return "?";
    code += c;
  }
  return code.empty() ? "?" : code;
}

std::string FormatGradeEntry(const GradeEntry& entry) {
  std::string line = FormatDateTime(entry.date, entry.time) + "," + std::to_string(entry.exercise) + "," +
                     std::to_string(entry.grade) + "," + std::to_string(entry.errors) + "," +
                     std::to_string(entry.blanks) + "," + std::to_string(entry.seconds) + ",";
  for (std::size_t i = 0; i < entry.rules.size(); ++i)
    line += (i ? " " : "") + RecordedRuleCode(entry.rules[i]);
  return line;
}

bool ParseGradeEntry(std::string_view line, GradeEntry& entry) {
  const std::vector<std::string_view> fields = SplitFields(line);
  GradeEntry out;
  if (fields.size() != 7 || !ParseDateTime(fields[0], out.date, out.time) ||
      !ReadNumber(fields[1], 1, 12, out.exercise) || !ReadNumber(fields[2], 0, 100, out.grade) ||
      !ReadNumber(fields[3], 0, 100000, out.errors) || !ReadNumber(fields[4], 0, 100000, out.blanks) ||
      !ReadNumber(fields[5], 0L, 100000000L, out.seconds)) {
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
  entry = std::move(out);
  return true;
}

}  // namespace record
