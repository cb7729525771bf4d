// The course's list of kinds of blank.
#include "tutor/course/kinds.h"

#include <algorithm>
#include <vector>

#include "pc/pc.h"
#include "tutor/screen/dialog.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

// The items of a letters line: letters separated by single bars.
bool AreLetterItems(std::string_view items) {
  // A bar at either end would leave an empty item. Refusing one at the end also means that every
  // bar met in the loop has a character after it, so items[i + 1] stays inside the view.
  if (items.empty() || items.front() == '|' || items.back() == '|') return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const char c = items[i];
    if (c == ' ' || c == '\t' || (c == '|' && items[i + 1] == '|')) return false;
  }
  return true;
}

// Cuts the next word off the front of `rest`; the result is a view of the same text, and is empty
// when only blanks are left.
std::string_view NextWord(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  // The last word has no blank after it and the search gives npos; the minimum turns that into the
  // length of what is left.
  const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// One line of the list; false when it is wrong.
bool ParseLine(std::string_view line, ExerciseKinds& kinds, std::array<bool, kExerciseCount>& named) {
  // A word that is not there comes back empty and is judged by the checks below; a fourth word
  // makes the line wrong.
  const std::string_view number = NextWord(line);
  const std::string_view name = NextWord(line);
  const std::string_view items = NextWord(line);
  if (!NextWord(line).empty()) return false;
  // The number needs exactly two digits: "07" is exercise 7, kept at index 6, while "7" is
  // refused.
  if (number.size() != 2 || number[0] < '0' || number[0] > '9' || number[1] < '0' || number[1] > '9')
    return false;
  const int exercise = (number[0] - '0') * 10 + (number[1] - '0');
  // An exercise may be named only once; a second line for it is wrong even if it repeats the same
  // kind.
  if (exercise < 1 || exercise > kExerciseCount || named[static_cast<std::size_t>(exercise - 1)])
    return false;
  for (const BlankKind kind :
       {BlankKind::kLetters, BlankKind::kAccents, BlankKind::kCapitals, BlankKind::kPunctuation,
        BlankKind::kHNone, BlankKind::kForms, BlankKind::kPunctuation2}) {
    if (name != KindName(kind)) continue;
    // Both sides must agree: the letters kind needs items, and the other kinds may not have them.
    // The items are only checked for their form; what is stored is the kind.
    if ((kind == BlankKind::kLetters) != !items.empty()) return false;
    if (kind == BlankKind::kLetters && !AreLetterItems(items)) return false;
    kinds[static_cast<std::size_t>(exercise - 1)] = kind;
    named[static_cast<std::size_t>(exercise - 1)] = true;
    return true;
  }
  return false;
}

}  // namespace

ExerciseKinds FirstCourseKinds() {
  ExerciseKinds kinds{};
  for (std::uint8_t i = 0; i < kExerciseCount; ++i) kinds[i] = FirstCourseKind(i);
  return kinds;
}

// Returns 0, or the number of the first wrong line, blank lines counted too. Exercises the text
// doesn't name keep the kind they had on entry, and the lines before a wrong one have already been
// applied.
int ParseExerciseKinds(std::string_view text, ExerciseKinds& kinds) {
  std::array<bool, kExerciseCount> named{};
  int lineNumber = 0;
  std::string_view line;
  while (TakeLine(text, line)) {
    ++lineNumber;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (!ParseLine(line, kinds, named)) return lineNumber;
  }
  return 0;
}

namespace {

void ReportProblem(std::string_view file, int badLine) {
  Text problem = Text("Problema ") + Text(file);
  // A line number above 0 is named in the message; 0 or -1 reads as a file that can't be read. The
  // cap of 9999 keeps the number within 16 bits.
  problem += badLine > 0 ? Cp(": línea ") + IntToText(static_cast<std::int16_t>(std::min(badLine, 9999))) +
                               Cp(" no válida")
                         : Text(": no se puede leer");
  MessageDialog(0, 12, problem, "Ok", "", false);
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads a file the course may lack: true when it is missing or `parse`
// (which returns 0 or the number of the first wrong line) takes its text;
// else the problem is reported and false.
template <typename Parse>
bool LoadOptionalFile(std::string_view file, const Parse& parse) {
  if (!pc::FileExists(file)) return true;
  std::vector<std::uint8_t> bytes;
  // Stays at -1 when the file exists but can't be read, so that this is neither taken for success
  // nor reported as a line.
  int badLine = -1;
  if (pc::ReadWholeFile(file, bytes) == pc::kOk) badLine = parse(AsText(bytes));
  if (badLine == 0) return true;
  ReportProblem(file, badLine);
  return false;
}

}  // namespace

bool LoadExerciseKinds(ExerciseKinds& kinds) {
  kinds = FirstCourseKinds();
  return LoadOptionalFile(kKindsFile, [&](std::string_view text) { return ParseExerciseKinds(text, kinds); });
}

bool LoadFormGroups(const ExerciseKinds& kinds, FormGroups& forms) {
  forms = FormGroups();
  // The forms file matters only when some exercise is of the forms kind; without one, it isn't
  // even looked for.
  if (std::find(kinds.begin(), kinds.end(), BlankKind::kForms) == kinds.end()) return true;
  std::vector<std::uint8_t> bytes;
  int badLine = -1;
  if (pc::FileExists(kFormsFile) && pc::ReadWholeFile(kFormsFile, bytes) == pc::kOk &&
      !forms.Parse(AsText(bytes), badLine)) {
    if (badLine == 0) badLine = static_cast<int>(kMostFormGroups) + 1;
  }
  // Unlike the optional files, this one has to yield something: with no groups the load fails, and
  // a missing file is reported with badLine still at -1.
  if (!forms.Empty()) return true;
  ReportProblem(kFormsFile, badLine);
  return false;
}

// Lines carry no exercise number: the first belongs to exercise 1, the second to exercise 2. A
// blank line is therefore wrong, not skipped, and a short file leaves the remaining texts empty.
int ParseExerciseStages(std::string_view text, ExerciseStages& stages) {
  stages = ExerciseStages{};
  int lineNumber = 0;
  std::size_t exercise = 0;
  std::string_view line;
  while (TakeLine(text, line)) {
    ++lineNumber;
    // Only the first bar divides the line: "a|b|c" gives the use "a" and the stage "b|c".
    const std::size_t bar = line.find('|');
    // A text for the title and the stage's picture: one line of each.
    if (exercise >= stages.size() || bar == 0 || bar == std::string_view::npos || bar + 1 == line.size() ||
        line.size() > 120) {
      // Drops the lines already taken, so a wrong file leaves no exercise with texts.
      stages = ExerciseStages{};
      return lineNumber;
    }
    stages[exercise].use = Text(line.substr(0, bar));
    stages[exercise].stage = Text(line.substr(bar + 1));
    ++exercise;
  }
  return 0;
}

bool LoadExerciseStages(ExerciseStages& stages) {
  stages = ExerciseStages{};
  return LoadOptionalFile(kStagesFile,
                          [&](std::string_view text) { return ParseExerciseStages(text, stages); });
}

}  // namespace tutor
