// The written forms of a course's form-choice blanks (GF_FORM.TXT): groups
// of two to four forms, one group a line, and the choice among a group's
// forms on the prompt row.
//
// A form blank's answer code is 0x21 + 4 * GROUP + FORM: the group's line
// counted from 0 and the form's place in it counted from 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tutor/rules/blank.h"
#include "tutor/screen/screen.h"
#include "tutor/text/bounded_text.h"

namespace tutor {

inline constexpr std::string_view kFormsFile = "GF_FORM.TXT";
inline constexpr std::uint8_t kFirstFormCode = 0x21;
inline constexpr std::size_t kMostForms = 4;
inline constexpr std::size_t kMostFormGroups = 55;

class FormGroups {
 public:
  // Reads the file's text; false, with the groups left empty, when a line
  // is no group of two to four forms or there are too many lines. Returns
  // the number (from 1) of the first wrong line in `badLine`, 0 when the
  // group count is what is wrong.
  [[nodiscard]] bool Parse(std::string_view text, int& badLine);

  bool Empty() const { return groups_.empty(); }
  // The group that holds the form of `code`; empty for a code of no group.
  const std::vector<Text>& GroupOf(std::uint8_t code) const;
  // The form of `code`, or an empty text.
  Text Form(std::uint8_t code) const;
  // The place of `code`'s form in its group, or -1.
  static int FormIndex(std::uint8_t code);
  // The code of form `form` of the group that holds `code`.
  static std::uint8_t CodeInGroupOf(std::uint8_t code, int form);

 private:
  std::vector<std::vector<Text>> groups_;
};

// What the answer `code` of a kHNone, kForms or kPunctuation2 blank shows
// on the page (`opens`: a sign of a pair opens there): nothing for "no h",
// the form, the sign; its length is the cells the answer takes.
Text ShownAnswer(BlankKind kind, std::uint8_t code, const FormGroups& forms, bool opens);

struct FormChoice {
  int form = -1;  // the form chosen, or -1 when `key` left the choice
  Key key;
};

// Offers `forms` on the prompt row, form `start` marked: ← → move the mark,
// Enter chooses. Any other key but a plain character leaves the choice and
// is handed back; the prompt row is cleared either way.
FormChoice ChooseForm(const std::vector<Text>& forms, int start);

}  // namespace tutor
