// The rule practice: a short text of the rule with blanks, answered with the
// current exercise's keys and checked against its answer key. It runs inside
// the course (Course::RulePractice); this names its data file.
#pragma once

#include <string_view>

namespace tutor {

inline constexpr std::string_view kPracticeFile = "GF_PRAC.TXT";
inline constexpr std::string_view kPracticeHelpFile = "GF_PRAC.HLP";

}  // namespace tutor
