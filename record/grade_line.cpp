// The grade line: its one format, written and read.
#include "record/grade_line.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace record {

// Writes grade entries as comma-separated lines and reads them back strictly, with number, field
// and rule-code helpers that the review log also uses. ParseGradeEntry splits the line, checks
// each field into a local entry, and replaces the caller's entry at the very end. Formatting
// checks nothing: an entry whose error count differs from its number of rules gives a line that
// parsing refuses.
bool ReadNumber(std::string_view text, long low, long high, long& out) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

// Goes through the long overload so that both share one set of checks; the cast loses nothing, as
// the value lies between two ints.
bool ReadNumber(std::string_view text, int low, int high, int& out) {
  long value = 0;
  if (!ReadNumber(text, static_cast<long>(low), static_cast<long>(high), value)) return false;
  out = static_cast<int>(value);
  return true;
}

// The fields are views into `line` and last only as long as its text. Empty fields are kept:
// "a,,b," gives four, and an empty line gives one.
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

namespace {

// A code as RecordedRuleCode gives it.
bool IsRecordedCode(std::string_view code) {
  // The placeholder counts only as a whole code; "1?" is refused below.
  if (code == "?") return true;
  return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
  });
}

}  // namespace

std::string RecordedRuleCode(std::string_view shown) {
  std::string code;
  for (const char c : shown) {
    // One foreign character turns the whole code into "?", so "19E" is not cut down to "19", which
    // could name another rule.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return "?";
    code += c;
  }
  return code.empty() ? "?" : code;
}

std::string FormatGradeEntry(const GradeEntry& entry) {
  std::string line = FormatDateTime(entry.date, entry.time) + "," + std::to_string(entry.exercise) + "," +
                     std::to_string(entry.grade) + "," + std::to_string(entry.errors) + "," +
                     std::to_string(entry.blanks) + "," + std::to_string(entry.seconds) + ",";
  // Without rules the line ends in its sixth comma, which still reads back as an empty seventh
  // field.
  for (std::size_t i = 0; i < entry.rules.size(); ++i)
    line += (i ? " " : "") + RecordedRuleCode(entry.rules[i]);
  return line;
}

bool ParseGradeEntry(std::string_view line, GradeEntry& entry) {
  // Seven fields, the last the codes; split in place.
  std::array<std::string_view, 7> fields;
  std::size_t fieldCount = 0;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    // Tested before the store, so a line with too many commas cannot write past the array.
    if (fieldCount == fields.size()) return false;  // an eighth field
    fields[fieldCount++] =
        line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  GradeEntry out;
  // The field count is tested first, so a short line is refused before its fields are read. The
  // long limits for the seconds pick the long overload of ReadNumber.
  if (fieldCount != 7 || !ParseDateTime(fields[0], out.date, out.time) ||
      !ReadNumber(fields[1], 1, 12, out.exercise) || !ReadNumber(fields[2], 0, 100, out.grade) ||
      !ReadNumber(fields[3], 0, 100000, out.errors) || !ReadNumber(fields[4], 0, 100000, out.blanks) ||
      !ReadNumber(fields[5], 0L, 100000000L, out.seconds)) {
    return false;
  }
  // The codes are checked before any is kept, so a refused line leaves
  // `entry` as it was; its vector is reused from line to line.
  const std::string_view codes = fields[6];
  int count = codes.empty() ? 0 : 1;
  // `at` is left on the space found and the loop's step moves past it. In "1a 2b" it goes from 0
  // to 2, then 3, and count ends at 2.
  for (std::size_t at = 0; !codes.empty(); ++at) {
    const std::size_t space = std::min(codes.find(' ', at), codes.size());
    if (!IsRecordedCode(codes.substr(at, space - at))) return false;  // empty ones too: "a  b", "a "
    if (space == codes.size()) break;
    at = space;
    ++count;
  }
  // Each error has one code, so no errors goes only with an empty last field.
  if (count != out.errors) return false;
  out.rules = std::move(entry.rules);
  out.rules.clear();
  for (std::string_view rules = codes; !rules.empty();) {
    const std::size_t space = rules.find(' ');
    out.rules.emplace_back(rules.substr(0, space));
    rules = space == std::string_view::npos ? std::string_view() : rules.substr(space + 1);
  }
  entry = std::move(out);
  return true;
}

}  // namespace record
