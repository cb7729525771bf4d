// The rule practice's files: the practice texts with their answer keys, and
// the help of the card and practice (PracticeRule, tutor/rules/rulecard.h).
#pragma once

#include <string_view>

namespace tutor {

inline constexpr std::string_view kPracticeFile = "GF_PRAC.TXT";
inline constexpr std::string_view kPracticeHelpFile = "GF_PRAC.HLP";

}  // namespace tutor
