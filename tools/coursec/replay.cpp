// The key scripts that answer a compiled course correctly.
#include "tools/coursec/replay.h"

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
  Replay replay;
  Script script;
  if (options.titleDumps) script.TitleDump();  // the welcome
  script.Key("Enter");                         // the instructions
  for (int r = 0; r < options.exercises && r < kExercises; ++r) {
    if (options.titleDumps) script.TitleDump();
    const std::string record = catalogue.substr(kRecordSize * r, kRecordSize);
    const std::string solution = record.substr(42, static_cast<unsigned char>(record[41]));
    const SectionLayout layout = LayOutSection(sections[r]);
    std::vector<int> blanksOfPage(layout.pages + 1, 0);
    for (const ShownRow& row : layout.rows) {
      for (const ShownCell& cell : row.cells) {
        const bool blank = r < 8 ? cell.ch == '_' : cell.highlighted;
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
        Answer(script, r, static_cast<unsigned char>(solution[k]));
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
