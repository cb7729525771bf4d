// Grade and review lines, and the names of classes and teachers.
#include "server/record_bridge.h"

#include "record/unicode.h"

namespace server {

// Checks grade lines, review lines and names, leaving the parsing and decoding to the record
// library. A parse fills a local GradeLine first, so a refused line leaves `out` as it was.
// CheckReviewLine borrows the same parse for its date, and NameFault measures a name as
// TrimmedName would keep it.
bool ParseGradeLine(std::string_view line, GradeLine& out) {
  GradeLine parsed;
  if (!record::ParseGradeEntry(line, parsed.entry)) return false;
  parsed.when = std::string(line.substr(0, 19));
  out = std::move(parsed);
  return true;
}

// Made-up fields behind the first 19 characters let the grade parser judge the date alone.
bool CheckReviewLine(std::string_view line) {
  GradeLine probe;
  // The date and time as a grade line has them.
  if (line.size() < 20 || line.size() > 200 || line[19] != ',' ||
      !ParseGradeLine(std::string(line.substr(0, 19)) + ",1,0,0,0,0,", probe)) {
    return false;
  }
  for (const char c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string LearnerNameFault(std::string_view name) { return record::CheckLearnerName(name); }

std::string TrimmedName(std::string_view name) {
  std::string normal = NormalName(name);
  const std::size_t first = normal.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // With "  4 B " first is 2 and the last non-blank 4, so 3 characters stay: "4 B".
  return normal.substr(first, normal.find_last_not_of(' ') - first + 1);
}

std::string NameFault(std::string_view name) {
  std::u32string text;
  if (!record::DecodeUtf8(name, text)) return "not UTF-8";
  for (const char32_t c : text) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) return "holds a control character";
  }
  std::u32string trimmed;
  if (!record::DecodeUtf8(TrimmedName(name), trimmed) || trimmed.empty()) return "empty";
  // Counted in code points, not bytes: "4ºB" is 3 here but 4 bytes.
  if (trimmed.size() > 40) return "longer than 40 characters";
  return {};
}

}  // namespace server
