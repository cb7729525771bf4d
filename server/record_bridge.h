// What the server needs of the record: a grade line's fields, and learner
// names matched as the tutor matches them. Kept in this one place so that
// the server follows the record library's line format and name keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server {

struct GradeLine {
  std::string when;  // "2026-12-20T14:52:07"
  int exercise = 0;
  int grade = 0;
  int errors = 0;
  int blanks = 0;
  long seconds = 0;
  std::vector<std::string> rules;
};

// False when `line` (without its end of line) is not a whole grade line.
[[nodiscard]] bool ParseGradeLine(std::string_view line, GradeLine& out);
// A review line: a date and time, then fields without controls.
[[nodiscard]] bool CheckReviewLine(std::string_view line);

// Empty when `name` can be a learner's or teacher's name, else why not.
[[nodiscard]] std::string NameFault(std::string_view name);
// The name as shown: composed (NFC) and trimmed, as written otherwise.
[[nodiscard]] std::string NormalName(std::string_view name);
// The name's key: NormalName with case folded, so "Ana" and "ANA" match.
[[nodiscard]] std::string NameKey(std::string_view name);

}  // namespace server
