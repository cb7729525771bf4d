// The course as the compiler holds it: exercises, rule cards with their
// practices, help pages, pictures and the page background, each text
// already in code page 437, each item with the source line it came from.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/coursec/diagnostics.h"
#include "tools/coursec/ladder.h"

namespace coursec {

// What the blanks of a text are. The first course's exercises are letters
// (exercises 1-8), accents (9-10), capitals (11) and punctuation signs (12);
// a course with kinds.txt names each exercise's kind, and may also use an h
// or none (hnone), a choice of written forms (forms) and the signs with the
// colon, semicolon, quotes, parentheses, ellipsis and an abbreviation's full
// stop (punctuation2).
enum class Kind { kLetters, kAccents, kCapitals, kPunctuation, kHNone, kForms, kPunctuation2 };

// The first course's kind of exercise `index` (0-11).
Kind KindOfExercise(int index);
const char* KindName(Kind kind);
bool KindFromName(std::string_view name, Kind* kind);

struct Blank {
  int line = 0;
  std::string answer;  // as the source writes it (UTF-8)
  char code = ' ';     // the answer code of the catalogue or the practice key
  char cell = '_';     // what the page shows in the blank before it is answered
  bool opens = false;  // "¿" or "¡": the mark opens a question or exclamation
  std::optional<RuleCode> rule;
  std::string ruleText;  // as written, for messages
  std::size_t at = 0;    // where the answer stands in the paragraph's solved text
  // A form choice: the forms offered, in the order shown (UTF-8), and which
  // of them is right.
  std::vector<std::string> forms;
  int form = -1;

  // The cells the answer takes on screen once answered ("ll", "...", a form),
  // and the most any answer it offers may take (a form choice's longest).
  int AnsweredCells() const;
  int WidestCells() const;
};

// One line of a compiled text file (a paragraph of GF_EJER.TXT, a practice
// line) with the blanks in it, in order.
struct Paragraph {
  int line = 0;
  std::string bytes;
  std::vector<Blank> blanks;
  std::string solved;  // UTF-8, every blank replaced by its answer
};

struct Exercise {
  int index = 0;  // 0 .. 11; the file is exercises/NN.txt with NN = index + 1
  std::string file;
  bool present = false;
  std::string letters;  // code page 437, items separated by "|"
  int lettersLine = 0;
  Kind kind = Kind::kLetters;
  // The groups of forms a form-choice blank may offer ("forms:" lines), UTF-8.
  std::vector<std::vector<std::string>> groups;
  std::vector<Paragraph> paragraphs;

  int BlankCount() const;
};

struct Card {
  std::string file;
  int line = 0;
  RuleCode code;
  Kind kind = Kind::kLetters;
  std::string statement, examples, watch;  // code page 437
  int statementLine = 0, examplesLine = 0, watchLine = 0;
  std::string solvedText;  // UTF-8: statement, examples and watch words
  std::vector<Paragraph> practice;

  int Record() const { return RecordOf(code); }
  std::string PracticeKey() const;
};

struct HelpPage {
  std::string file;                // "help/Ejerc1.txt"
  std::string outName;             // "Ejerc1.Hlp"
  std::vector<std::string> lines;  // compiled, with "#" escapes
  std::vector<int> lineNumbers;
};

struct Picture {
  std::string file;
  std::string outName;  // "N#1.Fts"
  std::vector<std::string> rows;
};

struct Screen {
  std::string file;
  bool present = false;
  std::array<std::uint8_t, 4000> image{};
};

struct Course {
  // kinds.txt: each exercise's kind, written as GF_TIPOS.TXT. Without it
  // the course is the first course's twelve, by exercise number.
  bool hasKinds = false;
  // stages.txt: what each exercise's title screen says it is answered with
  // and what the end of its stage names (code page 437), as GF_ETAPA.TXT.
  bool hasStages = false;
  std::array<std::string, 12> uses, stages;
  std::array<Exercise, 12> exercises;
  std::vector<Card> cards;
  std::vector<HelpPage> help;
  std::vector<Picture> pictures;
  Screen screen;
};

// The help pages and pictures the tutor opens, by source stem and output name.
struct NamedFile {
  const char* stem;
  const char* outName;
};
inline constexpr std::array<NamedFile, 8> kHelpFiles = {{{"Ejerc1", "Ejerc1.Hlp"},
                                                         {"Ejerc3", "Ejerc3.Hlp"},
                                                         {"Ejerc5", "Ejerc5.Hlp"},
                                                         {"Ejerc7", "Ejerc7.Hlp"},
                                                         {"Ejerc9", "Ejerc9.Hlp"},
                                                         {"Ejerc11", "Ejerc11.Hlp"},
                                                         {"Ejerc12", "Ejerc12.Hlp"},
                                                         {"GF_PRAC", "GF_PRAC.HLP"}}};
inline constexpr std::array<NamedFile, 5> kPictureFiles = {{{"N#1", "N#1.Fts"},
                                                            {"Diploma", "Diploma.Fts"},
                                                            {"Saludo", "Saludo.Fts"},
                                                            {"Libro", "Libro.Fts"},
                                                            {"Caballo", "Caballo.Fts"}}};

// Reads every source under `src` (exercises/, rules/, help/, pictures/,
// screen/); faults go to `diagnostics` with file names relative to `src`.
Course ReadCourse(const std::filesystem::path& src, Diagnostics& diagnostics);

// Parsing of single texts, shared with the tests.
struct TextRules {
  Kind kind = Kind::kLetters;
  const std::vector<std::vector<std::string>>* groups = nullptr;  // forms
  bool blanks = false;                                            // {ANSWER:RULE} blanks are allowed
  bool ruleRequired = false;                                      // every blank must name its rule
  bool highlight = false;  // *word* highlighting is allowed ("**" is a "*")
};
Paragraph ParseText(std::string_view utf8, int line, const std::string& file, const TextRules& rules,
                    Diagnostics& diagnostics);

}  // namespace coursec
