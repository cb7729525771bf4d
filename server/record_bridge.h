// What the server takes from the record library: a grade line's fields, and
// names matched as the tutor matches them (NFC and case folding); beside
// them the rules of the names the tutor does not know (classes, teachers).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "record/grade_line.h"
#include "record/learner_name.h"

namespace server {

using record::NameKey;
using record::NormalName;

struct GradeLine {
  std::string when;  // "2026-12-20T14:52:07"
  record::GradeEntry entry;
};

// False when `line` (without its end of line) is not a whole grade line.
[[nodiscard]] bool ParseGradeLine(std::string_view line, GradeLine& out);
// A review line: a date and time, then fields without controls.
[[nodiscard]] bool CheckReviewLine(std::string_view line);

// Empty when `name` can be a learner's name (the tutor's rules), else why not.
[[nodiscard]] std::string LearnerNameFault(std::string_view name);
// Empty when `name` can name a class or a teacher, else why not: well-formed
// UTF-8 without controls, 1 to 40 characters once trimmed. Such a name is
// shown escaped, so any other character may stand in it ("4ºB").
[[nodiscard]] std::string NameFault(std::string_view name);
// A class's or teacher's name as kept: NFC, without spaces around it.
[[nodiscard]] std::string TrimmedName(std::string_view name);

}  // namespace server
