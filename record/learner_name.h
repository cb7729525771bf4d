// Learner names: the rules a name keeps, the one form it is kept in and the
// key by which names are matched. "Ana", "ana" and "ANA", and "José" typed
// composed or with a combining accent, are one learner: the tutor, the report
// and the class server match learners by NameKey and show NormalName.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "record/fill.h"

namespace record {

// The name in canonical composition (NFC), as the learner wrote it
// otherwise. A text that is not well-formed UTF-8 is given back unchanged.
[[nodiscard]] std::string NormalName(std::string_view utf8);

// The key a name is matched by: NFC of its full case folding. Two names
// with one key are one learner. A text that is not well-formed UTF-8 is its
// own key.
[[nodiscard]] std::string NameKey(std::string_view utf8);

// Why `name` cannot be a learner's name, or "" when it can. The name is
// checked in its NormalName form: letters (a-z, A-Z and the accented ones
// such as á, ñ, ü), digits, spaces, "-" and "_", 1 to 32 characters, no
// space first or last; such a name never leaves the learners' folder as a
// path. The message quotes the name as EscapedText shows it. It is made
// from an English text with "%s" places through `say`, which may give it in
// another language (the machine layer's messages); without one, in English.
[[nodiscard]] std::string CheckLearnerName(std::string_view name, SayMessage say = nullptr);

// The text safe to show on a terminal: well-formed UTF-8 as it is, controls
// (C0, DEL, C1) and the bytes of broken UTF-8 as \xNN, a backslash as "\\".
[[nodiscard]] std::string EscapedText(std::string_view text);

}  // namespace record
