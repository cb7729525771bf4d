// Turning compiled course files back into sources that compile to the same
// bytes: blanks are found in the texts the way the tutor finds them and
// paired with the catalogue's solutions and rule codes, or with the
// practices' answer keys.
#include "tools/coursec/decompile.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/coursec/course.h"
#include "tools/coursec/ladder.h"
#include "tools/coursec/text_codec.h"

namespace coursec {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The files of a folder by lower-case name, as the tutor finds them.
std::map<std::string, fs::path> FolderIndex(const fs::path& dir) {
  std::map<std::string, fs::path> index;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields an empty index instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // Of two names that differ only in case, the one visited last stays.
    if (entry.is_regular_file()) index[Lower(entry.path().filename().string())] = entry.path();
  }
  return index;
}

// Nothing is returned when the index lacks the name; an empty file gives an empty string, so
// callers can tell the two apart.
std::optional<std::string> ReadNamed(const std::map<std::string, fs::path>& index, const std::string& name) {
  const auto it = index.find(Lower(name));
  if (it == index.end()) return std::nullopt;
  // Binary mode keeps CR and Ctrl-Z bytes as stored; the fixed record offsets and TextLines depend
  // on that.
  std::ifstream in(it->second, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Lines of a text file: CR LF or LF ends, a Ctrl-Z ends the file.
std::vector<std::string> TextLines(std::string text) {
  // The cut comes before the split, so nothing behind the first Ctrl-Z can become a line.
  const std::size_t eof = text.find('\x1A');
  if (eof != std::string::npos) text.resize(eof);
  return SplitLines(text);
}

std::string Character(std::uint8_t byte) { return EncodeUtf8(CharOf(byte)); }

// Card and help texts: highlight marks become "*", a "*" becomes "**".
std::string MarkedText(std::string_view bytes) {
  std::string out;
  for (char b : bytes) {
    if (b == cp::kHighlight) {
      out += '*';
    } else if (b == '*') {
      out += "**";
    } else {
      out += Character(static_cast<std::uint8_t>(b));
    }
  }
  return out;
}

// The two strings match by position: "e" is at 1 in the first, so its accented form is at 1 in the
// second.
const std::u32string kPlainVowels = U"aeiou";
const std::u32string kAccentedVowels = U"áéíóú";

// The source answer of a blank: its code and the letter the page shows.
// `open` is the question/exclamation toggle of the tutor.
bool AnswerText(Kind kind, char code, char cell, bool* open, std::string* answer) {
  // The cast through an unsigned byte keeps codes above 127 from turning into huge character
  // values.
  const std::size_t vowel = kPlainVowels.find(static_cast<char32_t>(static_cast<std::uint8_t>(cell)));
  switch (kind) {
    case Kind::kLetters:
      // One code byte may stand for two letters, as "l" for "ll"; a space means that nothing is
      // written in the blank, which the source shows as "_".
      if (code == ' ') {
        *answer = "_";
      } else if (code == cp::kDoubleR) {
        *answer = "rr";
      } else if (code == 'l' || code == 'L') {
        *answer = code == 'l' ? "ll" : "Ll";
      } else {
        *answer = Character(static_cast<std::uint8_t>(code));
      }
      return true;
    case Kind::kAccents:
      // The cell already shows the plain vowel and the code says what to do with it: "'" on "a"
      // gives "á", "^" on "u" gives "ü", a space leaves it alone. "^" on "e" is refused.
      if (vowel == std::u32string::npos) return false;
      if (code == '\'') {
        *answer = EncodeUtf8(kAccentedVowels[vowel]);
      } else if (code == '^' && cell == 'u') {
        *answer = "ü";
      } else if (code == ' ') {
        *answer = std::string(1, cell);
      } else {
        return false;
      }
      return true;
    case Kind::kCapitals:
      // Only a-z can be raised by subtracting 32, as "m" (109) to "M" (77); any other cell is
      // refused.
      if (cell < 'a' || cell > 'z') return false;
      if (code == '+') {
        *answer = std::string(1, static_cast<char>(cell - 32));
      } else if (code == ' ') {
        *answer = std::string(1, cell);
      } else {
        return false;
      }
      return true;
    case Kind::kPunctuation:
      // The code is the same for the opening and the closing sign, so the toggle decides: the
      // first "?" gives "¿", the next "?". Both signs share one toggle, and the caller keeps it
      // from line to line.
      if (code == '?' || code == '!') {
        *answer = *open ? std::string(1, code) : (code == '?' ? "¿" : "¡");
        *open = !*open;
      } else if (code == ' ') {
        *answer = "_";
      } else {
        *answer = Character(static_cast<std::uint8_t>(code));
      }
      return true;
    // Compiled files say nothing of a second course's kinds: decompiling
    // reads the first course's.
    case Kind::kHNone:
    case Kind::kForms:
    case Kind::kPunctuation2: return false;
  }
  return false;
}

// One compiled line with its blanks written back as {ANSWER:RULE}.
// `next` takes the blank's letter and gives its code and rule, or fails.
struct BlankSource {
  char code = ' ';
  std::string rule;  // empty: no rule part
};

// On the first blank that fails, *ok becomes false and the text built so far is returned. *ok is
// not set back to true here; that is left to the caller.
template <typename Next>
std::string SourceLine(std::string_view bytes, Kind kind, bool* open, Next next, bool* ok) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    std::string cells;
    // In letter exercises each "_" is one blank. In the other kinds a pair of highlight marks
    // encloses the blanks, one for each byte between them: "au" with the codes space and "'"
    // becomes "{a}{ú}".
    if (kind == Kind::kLetters && b == '_') {
      cells = "_";
    } else if (kind != Kind::kLetters && b == cp::kHighlight) {
      const std::size_t close = bytes.find(cp::kHighlight, i + 1);
      if (close == std::string_view::npos) {
        *ok = false;
        return out;
      }
      cells = std::string(bytes.substr(i + 1, close - i - 1));
      // Moves to the closing mark, which the loop's own increment then steps over.
      i = close;
    } else {
      out += Character(static_cast<std::uint8_t>(b));
      continue;
    }
    for (char cell : cells) {
      BlankSource blank;
      std::string answer;
      // The code is taken before the answer is worked out, so a blank whose answer is refused has
      // still used up its code.
      if (!next(&blank) || !AnswerText(kind, blank.code, cell, open, &answer)) {
        *ok = false;
        return out;
      }
      out += "{" + answer + (blank.rule.empty() ? "" : ":" + blank.rule) + "}";
    }
  }
  return out;
}

// The field is a length byte at `at` followed by its text. The length is held to the field's size,
// so a byte of 60 in a field of 40 reads 40 characters and does not run into the next field. `at`
// must lie inside the record.
std::string RecordText(const std::string& record, std::size_t at, std::size_t size) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(record[at]), size);
  return record.substr(at + 1, n);
}

// The limits are inclusive: rule 19 goes to the first file, rule 20 to the second. GroupKind has
// to agree with them; its first range covers the first four files.
const char* GroupFile(int rule) {
  if (rule <= 19) return "rules/bv.txt";
  if (rule <= 36) return "rules/ll-y.txt";
  if (rule <= 50) return "rules/r-rr.txt";
  if (rule <= 70) return "rules/g-j.txt";
  if (rule <= 97) return "rules/acentos.txt";
  if (rule <= 105) return "rules/mayusculas.txt";
  return "rules/puntuacion.txt";
}

// Used for a card that no exercise blank refers to, where the kind has to come from the rule
// number.
Kind GroupKind(int rule) {
  if (rule <= 70) return Kind::kLetters;
  if (rule <= 97) return Kind::kAccents;
  if (rule <= 105) return Kind::kCapitals;
  return Kind::kPunctuation;
}

void DecompileExercises(const std::map<std::string, fs::path>& index, SourceFiles& out,
                        std::map<int, Kind>& recordKinds, Diagnostics& d) {
  const std::optional<std::string> catalogue = ReadNamed(index, "GF_EXA.DAT");
  const std::optional<std::string> texts = ReadNamed(index, "GF_EJER.TXT");
  // With this size assured, each of the twelve records below is cut at its full 553 bytes.
  if (!catalogue || catalogue->size() < 12 * 553) {
    d.Error("GF_EXA.DAT", 0, "missing or shorter than twelve records of 553 bytes");
    return;
  }
  if (!texts) {
    d.Error("GF_EJER.TXT", 0, "missing");
    return;
  }
  const std::vector<std::string> lines = TextLines(*texts);
  // Runs on through the whole text file, since the twelve sections follow one another in exercise
  // order.
  std::size_t at = 0;
  for (int r = 0; r < 12; ++r) {
    const std::string record = catalogue->substr(static_cast<std::size_t>(r) * 553, 553);
    // Each field takes its length byte plus its room: 1 + 40 puts the solution at 41, 1 + 255 more
    // puts the rule codes at 297, and another 256 end the record at 553.
    const std::string letters = RecordText(record, 0, 40);
    const std::string solution = RecordText(record, 41, 255);
    const std::string codes = RecordText(record, 297, 255);
    const Kind kind = KindOfExercise(r);
    std::string source = "# Ejercicio " + std::to_string(r + 1) + "\nletters: " + Utf8Of(letters) + "\n---\n";
    std::size_t k = 0;
    // Lives for the whole exercise, so a question opened on one line can be closed on a later one.
    bool open = false;
    bool ok = true;
    const int firstLine = static_cast<int>(at + 1);
    // Blank k takes character k of the solution and three characters of the rule codes from k * 3;
    // the third blank (k = 2) reads codes 6 to 8. Running out of solution makes the line fail.
    auto next = [&](BlankSource* blank) {
      if (k >= solution.size()) return false;
      blank->code = solution[k];
      // A code string that ends early gives an empty code, which leaves the blank without a rule
      // and is not reported.
      const std::string code = k * 3 < codes.size() ? codes.substr(k * 3, 3) : "";
      std::string error;
      const std::optional<RuleCode> rule = ParseCatalogueCode(code, &error);
      if (rule) {
        blank->rule = SourceText(*rule);
        // emplace keeps the first kind seen when exercises of different kinds share a record.
        recordKinds.emplace(RecordOf(*rule), kind);
      } else if (code.find_first_not_of(' ') != std::string::npos) {
        d.Error("GF_EXA.DAT", r + 1,
                "blank " + std::to_string(k + 1) + ": rule code \"" + Utf8Of(code) + "\": " + error);
      }
      // A faulty rule code is reported but the blank still counts, so later blanks stay in step
      // with the solution.
      ++k;
      return true;
    };
    for (; at < lines.size() && lines[at] != std::string(1, cp::kEndOfSection); ++at) {
      // Empty lines are dropped from the source, though they still count in the line numbers
      // reported.
      if (lines[at].empty()) continue;
      source += SourceLine(lines[at], kind, &open, next, &ok) + "\n";
      if (!ok) {
        d.Error("GF_EJER.TXT", static_cast<int>(at + 1),
                "a blank of exercise " + std::to_string(r + 1) +
                    " cannot be written back (its answer does not suit the exercise, or the "
                    "text has more blanks than the solution)");
        // Reset so that the following lines are still tried and get errors of their own; the
        // failed line stays in the source as far as it got.
        ok = true;
      }
    }
    if (at >= lines.size()) {
      d.Error("GF_EJER.TXT", firstLine,
              "the section of exercise " + std::to_string(r + 1) + " is not closed by \"■\"");
    }
    // Steps over the closing mark to the next exercise's first line.
    ++at;
    // A line given up halfway leaves its later blanks uncounted, so this can follow an error
    // reported above.
    if (k != solution.size()) {
      d.Error("GF_EXA.DAT", r + 1,
              "exercise " + std::to_string(r + 1) + ": the solution has " + std::to_string(solution.size()) +
                  " answers, the text " + std::to_string(k) + " blanks");
    }
    const std::string name = (r < 9 ? "exercises/0" : "exercises/") + std::to_string(r + 1) + ".txt";
    out[name] = source;
  }
}

void DecompileRules(const std::map<std::string, fs::path>& index, SourceFiles& out,
                    const std::map<int, Kind>& recordKinds, Diagnostics& d) {
  const std::optional<std::string> rules = ReadNamed(index, "REGLAS.DAT");
  const std::optional<std::string> practice = ReadNamed(index, "GF_PRAC.TXT");
  if (!rules) {
    d.Error("REGLAS.DAT", 0, "missing");
    return;
  }
  // Sections of GF_PRAC.TXT, separated by single empty lines.
  std::vector<std::vector<std::string>> sections(1);
  // Keeps the line each section starts on, in step with `sections`, for messages.
  std::vector<int> sectionLines(1, 1);
  if (practice) {
    const std::vector<std::string> lines = TextLines(*practice);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      // Each empty line starts a section, so two in a row leave an empty one. That keeps section i
      // paired with record i when a card has no practice. An empty line at index n is line n + 1,
      // so the new section starts on n + 2.
      if (lines[n].empty()) {
        sections.emplace_back();
        sectionLines.push_back(static_cast<int>(n + 2));
      } else {
        sections.back().push_back(lines[n]);
      }
    }
  }
  // Whole records only; a shorter rest at the end is ignored.
  const std::size_t records = rules->size() / 512;
  std::map<std::string, std::string> files;
  std::map<std::string, std::optional<Kind>> fileKinds;
  for (std::size_t i = 1; i <= records; ++i) {
    const std::string record = rules->substr((i - 1) * 512, 512);
    // A record of nothing but zero bytes is a number without a card.
    const bool used = std::any_of(record.begin(), record.end(), [](char c) { return c != 0; });
    const std::vector<std::string>* section = i <= sections.size() ? &sections[i - 1] : nullptr;
    if (!used) {
      if (section && !section->empty()) {
        d.Error("GF_PRAC.TXT", sectionLines[i - 1],
                "a practice for record " + std::to_string(i) + ", which has no card");
      }
      continue;
    }
    const std::optional<RuleCode> code = CodeOfRecord(static_cast<int>(i));
    if (!code) {
      d.Error("REGLAS.DAT", static_cast<int>(i), "no rule code reaches record " + std::to_string(i));
      continue;
    }
    // The kind seen in the exercises goes before the one guessed from the rule number.
    const auto known = recordKinds.find(static_cast<int>(i));
    const Kind kind = known != recordKinds.end() ? known->second : GroupKind(code->number);
    const std::string file = GroupFile(code->number);
    std::string& text = files[file];
    if (text.empty()) text = "# Reglas " + std::to_string(code->number) + " y siguientes\n";
    // A file's first look-up creates an empty optional, which differs from every kind, so the
    // first card gets a "kind:" line and later ones get it just when the kind changes.
    if (fileKinds[file] != kind) {
      text += std::string("\nkind: ") + KindName(kind) + "\n";
      fileKinds[file] = kind;
    }
    const std::string statement = RecordText(record, 0, 255);
    std::string examples = RecordText(record, 256, 255);
    std::string watch;
    // Examples and watch words share one field, parted by the mark: "A■B" gives the examples "A"
    // and the watch text "B".
    const std::size_t split = examples.find(cp::kEndOfSection);
    if (split != std::string::npos) {
      watch = examples.substr(split + 1);
      examples.resize(split);
    }
    text += "\nrule " + SourceText(*code) + "\nstatement: " + MarkedText(statement) + "\n";
    text += "examples: " + MarkedText(examples) + "\n";
    if (split != std::string::npos) text += "watch: " + MarkedText(watch) + "\n";
    if (section && !section->empty()) {
      // The section's first line is the answer key, one character for each blank; the practice
      // lines follow it and use it up in order.
      const std::string& key = section->front();
      std::size_t k = 0;
      bool open = false;
      bool ok = true;
      auto next = [&](BlankSource* blank) {
        if (k >= key.size()) return false;
        // The key holds no rule codes, so practice blanks are written with the answer alone.
        blank->code = key[k++];
        return true;
      };
      for (std::size_t n = 1; n < section->size(); ++n) {
        text += "practice: " + SourceLine((*section)[n], kind, &open, next, &ok) + "\n";
      }
      // `ok` is not reset between lines, so a practice gives one error however many of its lines
      // fail.
      if (!ok || k != key.size()) {
        d.Error("GF_PRAC.TXT", sectionLines[i - 1],
                "the practice of record " + std::to_string(i) + " has an answer key of " +
                    std::to_string(key.size()) + " characters that does not match its blanks");
      }
    }
  }
  for (auto& [name, text] : files) out[name] = text;
}

void DecompileHelp(const std::map<std::string, fs::path>& index, SourceFiles& out, Diagnostics& d) {
  for (const NamedFile& named : kHelpFiles) {
    const std::optional<std::string> text = ReadNamed(index, named.outName);
    if (!text) {
      d.Error(named.outName, 0, "missing");
      continue;
    }
    std::string source;
    for (std::string line : TextLines(*text)) {
      // "#" and two digits stand for the character of that code, resolved
      // until none is left, as the viewer does.
      for (std::size_t h = line.find('#'); h != std::string::npos; h = line.find('#')) {
        // A "#" without two characters behind it cuts the line there: "a#4" becomes "a".
        if (h + 2 >= line.size()) {
          line.erase(h);
          continue;
        }
        const char a = line[h + 1], b = line[h + 2];
        const bool digits = a >= '0' && a <= '9' && b >= '0' && b <= '9';
        // Two characters that are not both digits become a zero byte. The search starts again at
        // the line's beginning, so "#3565" turns into "#65" and then "A". Each pass shortens the
        // line, so the loop ends.
        line.replace(h, 3, 1, static_cast<char>(digits ? (a - '0') * 10 + (b - '0') : 0));
      }
      // Marking comes after the codes are resolved, so a star written as "#42" is doubled too.
      source += MarkedText(line) + "\n";
    }
    out[std::string("help/") + named.stem + ".txt"] = source;
  }
}

void DecompilePictures(const std::map<std::string, fs::path>& index, SourceFiles& out, Diagnostics& d) {
  for (const NamedFile& named : kPictureFiles) {
    const std::optional<std::string> text = ReadNamed(index, named.outName);
    if (!text) {
      d.Error(named.outName, 0, "missing");
      continue;
    }
    std::string source;
    // Picture bytes are copied as they are, without the change to UTF-8 that the other texts get.
    for (const std::string& line : TextLines(*text)) source += line + "\n";
    out[std::string("pictures/") + named.stem + ".fts"] = source;
  }
}

void DecompileScreen(const std::map<std::string, fs::path>& index, SourceFiles& out, Diagnostics& d) {
  const std::optional<std::string> image = ReadNamed(index, "GF_PRES.SCR");
  if (!image || image->size() < 4000) {
    d.Error("GF_PRES.SCR", 0, "missing or shorter than 4000 bytes");
    return;
  }
  // One key character for each possible attribute byte: the 94 visible ASCII characters, letters
  // and digits first, then 162 from U+0100 on. With 256 keys the look-up below cannot run out.
  std::u32string keys;
  for (char32_t c = 'A'; c <= 'Z'; ++c) keys += c;
  for (char32_t c = 'a'; c <= 'z'; ++c) keys += c;
  for (char32_t c = '0'; c <= '9'; ++c) keys += c;
  for (char32_t c = 0x21; c <= 0x7E; ++c) {
    if (keys.find(c) == std::u32string::npos) keys += c;
  }
  for (char32_t c = 0x100; keys.size() < 256; ++c) keys += c;
  std::map<int, char32_t> keyOf;
  std::string drawing, attributes;
  for (int r = 0; r < 25; ++r) {
    std::string row;
    for (int c = 0; c < 80; ++c) {
      // A cell is a character byte followed by its attribute, 160 bytes to a row: row 1, column 2
      // is at 164 and 165.
      const auto ch = static_cast<std::uint8_t>((*image)[r * 160 + c * 2]);
      const auto attr = static_cast<std::uint8_t>((*image)[r * 160 + c * 2 + 1]);
      // A zero byte gets a visible sign so that it stays distinct from a space.
      row += ch == 0 ? std::string("␀") : Character(ch);
      // The right side is evaluated before the new entry is inserted, so the first attribute met
      // gets keys[0], "A", and the next new one "B".
      if (!keyOf.count(attr)) keyOf[attr] = keys[keyOf.size()];
      attributes += EncodeUtf8(keyOf[attr]);
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // The drawing row has lost its spaces at the end, while the attribute row keeps all 80 keys.
    drawing += row + "\n";
    attributes += "\n";
  }
  std::string legend;
  // The legend runs in order of attribute value, not of key; attribute 1F with key "A" gives the
  // line "A 1F".
  for (const auto& [attr, key] : keyOf) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02X\n", attr);
    legend += EncodeUtf8(key) + hex;
  }
  out["screen/GF_PRES.txt"] =
      "# The page background.\ndrawing:\n" + drawing + "attributes:\n" + attributes + "legend:\n" + legend;
}

}  // namespace

SourceFiles Decompile(const fs::path& in, Diagnostics& d) {
  SourceFiles out;
  std::error_code ec;
  // A missing folder gives this one error and an empty result, instead of a "missing" error for
  // each file.
  if (!fs::is_directory(in, ec)) {
    d.Error(".", 0, "the folder does not exist");
    return out;
  }
  const std::map<std::string, fs::path> index = FolderIndex(in);
  std::map<int, Kind> recordKinds;
  DecompileExercises(index, out, recordKinds, d);
  DecompileRules(index, out, recordKinds, d);
  DecompileHelp(index, out, d);
  DecompilePictures(index, out, d);
  DecompileScreen(index, out, d);
  return out;
}

}  // namespace coursec
