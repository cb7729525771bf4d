// course_replay_script: writes a headless key script that answers the whole
// compiled course correctly, from the catalogue's solutions, page by page as
// the tutor lays the texts out. Every event waits so long that it is only
// delivered when the tutor blocks for a key; the animations run their course.
//   course_replay_script COURSE_DIR > script.txt
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/coursec/pages.h"

namespace {

constexpr std::size_t kRecordSize = 553;
constexpr int kExercises = 12;
constexpr unsigned char kDoubleR = 0xFC;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  if (!in) {
    std::cerr << "course_replay_script: cannot read " << path << "\n";
    std::exit(1);
  }
  return s.str();
}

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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: course_replay_script COURSE_DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  const std::string catalogue = ReadAll(dir + "/GF_EXA.DAT");
  const auto sections = Sections(ReadAll(dir + "/GF_EJER.TXT"));
  if (catalogue.size() < kRecordSize * kExercises || sections.size() < kExercises) {
    std::cerr << "course_replay_script: the course in " << dir << " is not complete\n";
    return 1;
  }
  Script script;
  script.Key("Enter");  // the welcome message
  std::size_t blanksInAll = 0;
  for (int r = 0; r < kExercises; ++r) {
    const std::string record = catalogue.substr(kRecordSize * r, kRecordSize);
    const std::string solution = record.substr(42, static_cast<unsigned char>(record[41]));
    const coursec::SectionLayout layout = coursec::LayOutSection(sections[r]);
    std::vector<int> blanksOfPage(layout.pages + 1, 0);
    for (const coursec::ShownRow& row : layout.rows) {
      for (const coursec::ShownCell& cell : row.cells) {
        bool blank = r < 8 ? cell.ch == '_' : cell.highlighted;
        blanksOfPage[row.page] += blank;
      }
    }
    std::size_t k = 0;
    for (int page = 1; page <= layout.pages; ++page) {
      for (int b = 0; b < blanksOfPage[page]; ++b, ++k) {
        if (k >= solution.size()) {
          std::cerr << "course_replay_script: exercise " << r + 1 << " has more blanks than solutions\n";
          return 1;
        }
        Answer(script, r, static_cast<unsigned char>(solution[k]));
      }
      script.Key("Esc");  // no correction
    }
    if (k != solution.size()) {
      std::cerr << "course_replay_script: exercise " << r + 1 << " has " << k << " blanks for "
                << solution.size() << " solutions\n";
      return 1;
    }
    blanksInAll += k;
    script.Key("Enter");  // grade 100: "Presione <Enter> para continuar"
    script.Key("Enter");  // the stage-end picture
  }
  std::cout << "# The whole course answered correctly: " << blanksInAll << " blanks.\n" << script.Str();
  return 0;
}
