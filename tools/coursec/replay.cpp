// The key scripts that answer a compiled course correctly.
#include "tools/coursec/replay.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "tools/coursec/pages.h"

namespace coursec {

namespace {

constexpr std::size_t kRecordSize = 553;
constexpr int kExercises = 12;
constexpr unsigned char kDoubleR = 0xFC;

// The sections of the exercise texts, closed by a line holding only 0xFE.
std::vector<std::vector<std::string>> Sections(const std::string& text) {
  std::vector<std::vector<std::string>> sections(1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "\xFE") {
      sections.emplace_back();
    } else {
      sections.back().push_back(line.substr(0, 255));
    }
  }
  return sections;
}

class Script {
 public:
  void Key(const char* name) { out_ << "wait 100000000\nkey " << name << "\n"; }
  void Text(char c) {
    if (c == ' ') return Key("Space");
    out_ << "wait 100000000\nkeys " << (c == '\\' ? std::string("\\\\") : std::string(1, c)) << "\n";
  }
  // Late in the title screen's scatter, when its circles have drifted away.
  void TitleDump() { out_ << "wait 20000\ndump\n"; }
  std::string Str() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// The kind of each exercise: from the course's list, else by the exercise's
// number as the first course has them.
std::vector<std::string> KindsOf(const std::string& list) {
  std::vector<std::string> kinds;
  for (int r = 0; r < kExercises; ++r) {
    kinds.push_back(r < 8 ? "letters" : r < 10 ? "accents" : r == 10 ? "capitals" : "punctuation");
  }
  std::istringstream in(list);
  std::string number, kind, rest;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    if (!(words >> number >> kind)) continue;
    const int r = std::atoi(number.c_str()) - 1;
    if (r >= 0 && r < kExercises) kinds[static_cast<std::size_t>(r)] = kind;
  }
  return kinds;
}

// The keys that give `answer` at a blank of one of the second course's
// kinds; false for the first course's kinds.
bool AnswerOfKind(Script& script, const std::string& kind, unsigned char answer) {
  if (kind == "hnone") {
    script.Text(answer == ' ' ? ' ' : 'h');
  } else if (kind == "forms") {
    // The choice row opens at the group's first form.
    for (int i = 0; i < (answer - 0x21) % 4; ++i) script.Key("Right");
    script.Key("Enter");
  } else if (kind == "punctuation2") {
    if (answer == 0xF0 || answer == 0xF9 || answer == '.') {
      script.Text('.');  // then the full stop's question on row 25
      if (answer == 0xF0) script.Key("Right");
      script.Key("Enter");
    } else {
      script.Text(static_cast<char>(answer));
    }
  } else {
    return false;
  }
  return true;
}

// The keys that give `answer` at a blank of exercise `index` (0-based).
void Answer(Script& script, int index, unsigned char answer) {
  if (index < 8) {
    if (answer == kDoubleR || answer == 'r' || answer == 'R') {
      script.Text('r');  // the erre question follows on row 25
      if (answer == kDoubleR) script.Key("Right");
      script.Key("Enter");
    } else {
      script.Text(static_cast<char>(answer));
    }
    return;
  }
  // Accents, capitals: a blank answer is Enter; signs are typed.
  if (answer == ' ' && index < 11) return script.Key("Enter");
  script.Text(static_cast<char>(answer));
}

}  // namespace

std::optional<Replay> ReplayOf(const std::string& catalogue, const std::string& texts,
                               const ReplayOptions& options, std::string* error) {
  const auto sections = Sections(texts);
  if (catalogue.size() < kRecordSize * kExercises || sections.size() < kExercises) {
    *error = "the course is not complete";
    return std::nullopt;
  }
  const std::vector<std::string> kinds = KindsOf(options.kinds);
  Replay replay;
  Script script;
  if (options.titleDumps) script.TitleDump();  // the welcome
  script.Key("Enter");                         // the instructions
  for (int r = options.first - 1; r >= 0 && r < options.exercises && r < kExercises; ++r) {
    if (options.titleDumps) script.TitleDump();
    const std::string record = catalogue.substr(kRecordSize * r, kRecordSize);
    const std::string solution = record.substr(42, static_cast<unsigned char>(record[41]));
    const SectionLayout layout = LayOutSection(sections[r]);
    std::vector<int> blanksOfPage(layout.pages + 1, 0);
    for (const ShownRow& row : layout.rows) {
      for (const ShownCell& cell : row.cells) {
        const std::string& kind = kinds[static_cast<std::size_t>(r)];
        const bool byCharacter = kind == "letters" || kind == "hnone" || kind == "forms";
        const bool blank = byCharacter ? cell.ch == '_' : cell.highlighted;
        blanksOfPage[row.page] += blank;
      }
    }
    std::size_t k = 0;
    for (int page = 1; page <= layout.pages; ++page) {
      for (int b = 0; b < blanksOfPage[page]; ++b, ++k) {
        if (k >= solution.size()) {
          *error = "exercise " + std::to_string(r + 1) + " has more blanks than solutions";
          return std::nullopt;
        }
        const unsigned char right = static_cast<unsigned char>(solution[k]);
        const unsigned char answer = options.answer ? options.answer(r + 1, k, right) : right;
        if (!AnswerOfKind(script, kinds[static_cast<std::size_t>(r)], answer)) Answer(script, r, answer);
      }
      script.Key("Esc");  // no correction
    }
    if (k != solution.size()) {
      *error = "exercise " + std::to_string(r + 1) + " has " + std::to_string(k) + " blanks for " +
               std::to_string(solution.size()) + " solutions";
      return std::nullopt;
    }
    replay.blanks += k;
    script.Key("Enter");  // grade 100: "Presione <Enter> para continuar"
    script.Key("Enter");  // the stage-end picture
  }
  replay.script = script.Str();
  return replay;
}

}  // namespace coursec
