// The form groups of a course and the choice among a group's forms.
#include "tutor/rules/forms.h"

#include <algorithm>

#include "pc/pc.h"
#include "tutor/rules/page.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

constexpr int kFirstFormColumn = 10;

// Each group owns four codes even if it has fewer forms, so a group's size never shifts the codes
// after it. Code 0x26 is 5 past the first and lies in group 1. There is no upper check here;
// GroupOf makes it.
int GroupIndex(std::uint8_t code) { return code < kFirstFormCode ? -1 : (code - kFirstFormCode) / 4; }

// The column of each form on the prompt row: " form " with a blank between.
std::vector<int> FormColumns(const std::vector<Text>& forms) {
  std::vector<int> columns;
  int column = kFirstFormColumn;
  for (const Text& form : forms) {
    columns.push_back(column);
    column += static_cast<int>(form.Length()) + 3;
  }
  // One extra entry gives the first column free after the last form. Forms of 1 and 2 letters give
  // 10, 14 and 19.
  columns.push_back(column);
  return columns;
}

void DrawForm(const Text& form, int column, bool marked) {
  if (marked) {
    MarkScheme(1);
  } else {
    PaperScheme(2);
  }
  WriteAt(column, kPromptRow, Text(" ") + form + " ");
}

}  // namespace

bool FormGroups::Parse(std::string_view text, int& badLine) {
  groups_.clear();
  badLine = 0;
  int lineNumber = 0;
  std::string_view line;
  while (TakeLine(text, line)) {
    ++lineNumber;
    std::vector<Text> group;
    for (std::size_t from = 0;;) {
      // Without a further bar the form runs to the end of the line. After a closing bar an empty
      // form is still read, so "a|" is refused, as is a blank line.
      const std::size_t bar = std::min(line.find('|', from), line.size());
      const std::string_view form = line.substr(from, bar - from);
      // A form is shown on one row of the page and of the prompt row.
      if (form.empty() || form.size() > 30 || form.find_first_of("{}_*") != std::string_view::npos) {
        // Emptying the group makes the size test below fail, so a bad form and a bad number of
        // forms are reported the same way.
        group.clear();
        break;
      }
      group.emplace_back(form);
      if (bar == line.size()) break;
      from = bar + 1;
    }
    if (group.size() < 2 || group.size() > kMostForms) {
      badLine = lineNumber;
      groups_.clear();
      return false;
    }
    groups_.push_back(std::move(group));
  }
  // The last code of 55 groups is 0x21 + 4 * 54 + 3 = 252; a 56th group would reach 256 and no
  // longer fit in a byte. `badLine` is still 0 here.
  if (groups_.size() > kMostFormGroups) {
    groups_.clear();
    return false;
  }
  return true;
}

// The reference points into the stored groups, so it must not be kept across another Parse.
const std::vector<Text>& FormGroups::GroupOf(std::uint8_t code) const {
  static const std::vector<Text> kNone;
  const int group = GroupIndex(code);
  return group < 0 || static_cast<std::size_t>(group) >= groups_.size()
             ? kNone
             : groups_[static_cast<std::size_t>(group)];
}

Text FormGroups::Form(std::uint8_t code) const {
  const std::vector<Text>& group = GroupOf(code);
  const int form = FormIndex(code);
  // A place the group lacks, such as the fourth in a group of two, gives an empty text.
  return static_cast<std::size_t>(form) < group.size() ? group[static_cast<std::size_t>(form)] : Text();
}

int FormGroups::FormIndex(std::uint8_t code) {
  return code < kFirstFormCode ? -1 : (code - kFirstFormCode) % 4;
}

// `code` must be a form code and `form` from 0 to 3, or the result falls outside the group. Code
// 0x26 with form 0 gives 0x25.
std::uint8_t FormGroups::CodeInGroupOf(std::uint8_t code, int form) {
  return static_cast<std::uint8_t>(kFirstFormCode + 4 * GroupIndex(code) + form);
}

Text ShownAnswer(BlankKind kind, std::uint8_t code, const FormGroups& forms, bool opens) {
  if (kind == BlankKind::kHNone) {
    const char letter = static_cast<char>(code);
    return code == ' ' ? Text() : Text(std::string_view(&letter, 1));
  }
  if (kind == BlankKind::kForms) {
    const Text form = forms.Form(code);
    // An unknown code shows "_", so the blank keeps one cell and can still be found by that
    // character.
    return form.Empty() ? Text("_") : form;
  }
  return SignText(code, opens);
}

FormChoice ChooseForm(const std::vector<Text>& forms, int start) {
  FormChoice choice;
  const int count = static_cast<int>(forms.size());
  const std::vector<int> columns = FormColumns(forms);
  // A start of -1, which FormIndex gives for a code below the first form's, marks the first form.
  // The inner max keeps the clamp's bounds in order when there are no forms.
  int selected = std::clamp(start, 0, std::max(count - 1, 0));
  PaperScheme(1);
  ClearPromptRow();
  WriteAt(1, kPromptRow, "Forma: ");
  const Text hint = Cp("← → y <Enter> ◄─┘");
  // The hint is left out when long forms would run into it.
  if (columns.back() + 1 + static_cast<int>(hint.Length()) <= pc::kColumns) {
    WriteAt(pc::kColumns - static_cast<int>(hint.Length()), kPromptRow, hint);
  }
  for (int i = 0; i < count; ++i)
    DrawForm(forms[static_cast<std::size_t>(i)], columns[static_cast<std::size_t>(i)], i == selected);
  SetCursorShape(9, 8);
  for (;;) {
    const Key key = ReadFullKey();
    const bool moves = key.extended && (key.code == pc::scan::Left || key.code == pc::scan::Right);
    if (moves && count > 0) {
      DrawForm(forms[static_cast<std::size_t>(selected)], columns[static_cast<std::size_t>(selected)], false);
      // Adding count - 1 steps left without going negative: of three forms, 0 goes to (0 + 2) % 3
      // = 2. The `count > 0` test above keeps the remainder from dividing by zero.
      selected = (selected + (key.code == pc::scan::Right ? 1 : count - 1)) % count;
      DrawForm(forms[static_cast<std::size_t>(selected)], columns[static_cast<std::size_t>(selected)], true);
      continue;
    }
    if (!key.extended && key.code == 13 && count > 0) {
      choice.form = selected;
      break;
    }
    // `form` stays -1 here, which tells the caller to handle the key. Other plain characters just
    // loop.
    if (key.extended || key.code == 27) {
      choice.key = key;
      break;
    }
  }
  SetCursorShape(1, 8);
  PaperScheme(1);
  ClearPromptRow();
  return choice;
}

}  // namespace tutor
