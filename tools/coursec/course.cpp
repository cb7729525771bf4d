// Reading the course sources (UTF-8, course/FORMAT.md) into code page 437
// texts, with every fault of the sources themselves reported by line.
#include "tools/coursec/course.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/coursec/pages.h"
#include "tools/coursec/text_codec.h"

namespace coursec {

namespace fs = std::filesystem;

// Reads a folder of UTF-8 course sources into a Course, whose texts are held as code page 437
// bytes. ReadCourse settles the kind of the twelve exercises first, because ParseText chooses by
// kind how the answer of a blank is understood. ParseText builds two texts side by side: the bytes
// that the page shows, with marks in place of the blanks, and the solved text in UTF-8 with the
// answers filled in. A fault goes to the shared Diagnostics with its file and line, and reading
// mostly carries on, so that one run can report many faults. The readers of rules, help pages,
// pictures and the page background then add their parts to the same Course.
Kind KindOfExercise(int index) {
  if (index < 8) return Kind::kLetters;
  if (index < 10) return Kind::kAccents;
  if (index == 10) return Kind::kCapitals;
  return Kind::kPunctuation;
}

// KindFromName compares against these names, so they are also the words that sources may write
// after "kind:" and in kinds.txt. A new kind needs a case here, an entry in the list of
// KindFromName, and its name in the error texts that spell out the kinds.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kLetters: return "letters";
    case Kind::kAccents: return "accents";
    case Kind::kCapitals: return "capitals";
    case Kind::kPunctuation: return "punctuation";
    case Kind::kHNone: return "hnone";
    case Kind::kForms: return "forms";
    case Kind::kPunctuation2: return "punctuation2";
  }
  return "";
}

// Tries the name of each kind in turn. When none fits, *kind is left untouched, so callers may use
// their variable only after a true result; both callers pass one that has no value yet.
bool KindFromName(std::string_view name, Kind* kind) {
  for (Kind k : {Kind::kLetters, Kind::kAccents, Kind::kCapitals, Kind::kPunctuation, Kind::kHNone,
                 Kind::kForms, Kind::kPunctuation2}) {
    if (name == KindName(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

// The cells that the right answer takes once it is written, counted in characters and not in
// bytes. The form "por qué" takes 7 cells although its UTF-8 text has 8 bytes.
int Blank::AnsweredCells() const {
  if (form >= 0) return static_cast<int>(DecodeUtf8(forms[static_cast<std::size_t>(form)], nullptr).size());
  // InterpretAnswer gives the code l or L only for the answer "ll" and refuses a single l, so the
  // code alone is enough to tell that two cells are needed.
  if (code == cp::kDoubleR || code == 'l' || code == 'L') return 2;
  if (code == cp::kEllipsis) return 3;
  return 1;
}

// The learner may pick a wrong form, so a page needs room for the longest form offered and not
// just for the right one. Blanks of other kinds have no forms and keep the width of their answer.
int Blank::WidestCells() const {
  int widest = AnsweredCells();
  for (const std::string& f : forms)
    widest = std::max(widest, static_cast<int>(DecodeUtf8(f, nullptr).size()));
  return widest;
}

namespace {

// Rows that a form or an ellipsis would push past the right edge are broken
// earlier: the compiler lays such texts out for their longest answers.
void FitRows(Kind kind, Paragraph& paragraph) {
  if (kind != Kind::kForms && kind != Kind::kPunctuation2) return;
  std::vector<int> extras;
  // The unanswered blank already takes one cell of the row, so only the growth is counted. A blank
  // that offers "porque" and "por qué" gives 7 - 1 = 6, an ellipsis 3 - 1 = 2. The numbers must
  // stay in the order in which the blanks stand in the text.
  for (const Blank& b : paragraph.blanks) extras.push_back(b.WidestCells() - 1);
  // Only the page bytes are laid out anew. The solved text stays as it was, and so does Blank::at,
  // which is a position in the solved text.
  paragraph.bytes = FitRowsToAnswers(paragraph.bytes, extras);
}

}  // namespace

int Exercise::BlankCount() const {
  int n = 0;
  for (const Paragraph& p : paragraphs) n += static_cast<int>(p.blanks.size());
  return n;
}

// Joins the codes of the blanks in reading order, through all practice lines. Each blank adds one
// char, whatever the width of its answer, so the key is as long as the practice has blanks.
std::string Card::PracticeKey() const {
  std::string key;
  for (const Paragraph& p : practice) {
    for (const Blank& b : p.blanks) key += b.code;
  }
  return key;
}

namespace {

// The whole file; none when it cannot be read, with `why` saying what the
// path is instead (a folder, a FIFO ...), or empty when there is nothing
// there. Only a regular file is opened: a FIFO would block the compiler.
std::optional<std::string> ReadWhole(const fs::path& path, std::string* why = nullptr) {
  std::string reason;
  std::error_code ec;
  // The error_code overload reports a failure through the returned type instead of throwing. Links
  // are followed, so a link to a regular file is read like the file itself.
  const fs::file_status status = fs::status(path, ec);
  switch (status.type()) {
    case fs::file_type::regular: break;
    // The reason stays empty here on purpose: callers take an empty reason for "nothing there" and
    // word their own message, or stay silent where the file is optional.
    case fs::file_type::not_found: break;
    case fs::file_type::directory: reason = "is a folder, not a file"; break;
    case fs::file_type::fifo: reason = "is a named pipe (FIFO), not a file"; break;
    case fs::file_type::socket: reason = "is a socket, not a file"; break;
    case fs::file_type::block:
    case fs::file_type::character: reason = "is a device, not a file"; break;
    default: reason = "is not a regular file"; break;
  }
  if (status.type() == fs::file_type::regular) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream buffer;
      buffer << in.rdbuf();
      // The failure state of the output buffer is not asked, because inserting an empty file sets
      // it. An empty file therefore comes back as an empty string and not as unreadable.
      if (!in.bad()) return buffer.str();
    }
    reason = "cannot be read";
  }
  // Written on each failing path, also when it is empty, so a caller need not clear its string
  // beforehand.
  if (why) *why = reason;
  return std::nullopt;
}

std::string Quoted(std::string_view utf8) { return "\"" + std::string(utf8) + "\""; }

// Cuts blanks and tabs only. The result is a view into the caller's text and lives no longer than
// that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// substr shortens the count when the text is shorter than the prefix, so short lines, and empty
// ones, simply compare unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "key: value" with the value trimmed; false when the line has another key.
bool KeyValue(std::string_view line, std::string_view key, std::string_view* value) {
  // The key must stand at the very start of the line with the colon right behind it: " letters: a"
  // and "letters : a" are both refused. The size test comes before the index, so that a line that
  // is just the key is not read past its end.
  if (!StartsWith(line, key) || line.size() <= key.size() || line[key.size()] != ':') return false;
  *value = Trim(line.substr(key.size() + 1));
  return true;
}

// A value followed by a comment ("letters   # letters | accents").
std::string_view WithoutComment(std::string_view value) {
  // The first "#" ends the value wherever it stands, so a value read this way cannot hold that
  // sign.
  const std::size_t hash = value.find('#');
  return Trim(hash == std::string_view::npos ? value : value.substr(0, hash));
}

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Turns the answer of a blank into its code and the letter the page shows.
bool InterpretAnswer(Kind kind, const std::u32string& answer, Blank& blank, std::string* error) {
  const std::string shown = Quoted(blank.answer);
  switch (kind) {
    case Kind::kLetters: {
      // "_" in a blank means that nothing belongs there. Its code is a space, here and in the
      // punctuation and h exercises.
      if (answer == U"_") {
        blank.code = ' ';
        return true;
      }
      // The case of the first letter decides the code: "ll" gives l, while "LL" and "Ll" give L.
      if (answer.size() == 2 && (answer[0] == 'l' || answer[0] == 'L') &&
          (answer[1] == 'l' || answer[1] == 'L')) {
        blank.code = static_cast<char>(answer[0]);
        return true;
      }
      // Unlike "ll", the double r has a single code of its own, so the case of the answer is not
      // kept in the code; it remains in blank.answer.
      if (answer.size() == 2 && (answer[0] == 'r' || answer[0] == 'R') &&
          (answer[1] == 'r' || answer[1] == 'R')) {
        blank.code = cp::kDoubleR;
        return true;
      }
      if (answer.size() == 1 && (answer[0] == 'l' || answer[0] == 'L')) {
        *error = "the key l always shows \"ll\": a blank " + shown + " cannot be answered";
        return false;
      }
      // ByteOf is negative for a character outside code page 437, so this one comparison turns
      // away such characters, the low control codes and the space. A letter such as ñ passes and
      // is stored as its one byte.
      if (answer.size() == 1 && ByteOf(answer[0]) > ' ' && answer[0] != '_') {
        blank.code = static_cast<char>(ByteOf(answer[0]));
        return true;
      }
      *error = "a blank of a letter exercise holds a letter such as \"b\", \"ll\" or \"rr\", not " + shown;
      return false;
    }
    case Kind::kAccents: {
      // The two strings are paired by position: í is at index 2 of the accented vowels, so the
      // page shows plain[2], an i, and the code is the apostrophe. An edit to one string must be
      // made in the other too.
      static const std::u32string plain = U"aeiou", accented = U"áéíóú";
      if (answer.size() == 1) {
        const char32_t c = answer[0];
        // A vowel without an accent is a valid answer as well. Its code is a space and the page
        // shows the vowel itself, so the blank looks the same whether or not an accent is due.
        if (plain.find(c) != std::u32string::npos) {
          blank.code = ' ';
          blank.cell = static_cast<char>(c);
          return true;
        }
        const std::size_t a = accented.find(c);
        if (a != std::u32string::npos) {
          blank.code = '\'';
          blank.cell = static_cast<char>(plain[a]);
          return true;
        }
        // ü stands outside the paired strings because it has a code of its own, "^", where the
        // acute vowels share the apostrophe.
        if (c == U'ü') {
          blank.code = '^';
          blank.cell = 'u';
          return true;
        }
      }
      *error = "a blank of an accent exercise holds one small vowel (a, é, ü ...), not " + shown;
      return false;
    }
    case Kind::kCapitals: {
      if (answer.size() == 1 && IsAsciiLetter(answer[0])) {
        const char c = static_cast<char>(answer[0]);
        // The page shows the small letter in both cases, so that it does not give the answer away.
        // "M" gives the code "+" and the cell m (77 + 32 = 109); "m" gives a space and the same
        // cell.
        blank.code = (c >= 'A' && c <= 'Z') ? '+' : ' ';
        blank.cell = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return true;
      }
      *error = "a blank of the capitals exercise holds one letter a to z or A to Z, not " + shown;
      return false;
    }
    case Kind::kPunctuation: {
      if (answer.size() == 1) {
        const char32_t c = answer[0];
        // An opening sign shares the code of its closing partner, and opens is what tells them
        // apart. "¿" becomes "?" with opens set, while "?" takes the general path below and leaves
        // opens alone.
        if (c == U'¿' || c == U'¡') {
          blank.code = c == U'¿' ? '?' : '!';
          blank.opens = true;
          return true;
        }
        if (c == '_') {
          blank.code = ' ';
          return true;
        }
        const int b = ByteOf(c);
        const bool letterOrDigit = IsAsciiLetter(c) || (c >= '0' && c <= '9') || b >= 0x80;
        // Accepts the visible ASCII signs from 0x21 to 0x7E that are neither letters nor digits.
        // ByteOf's negative result for unknown characters fails the first comparison.
        if (b > ' ' && b < 0x7F && !letterOrDigit) {
          blank.code = static_cast<char>(b);
          return true;
        }
      }
      *error = "a blank of the punctuation exercise holds one sign (¿ ? ¡ ! . ,), not " + shown;
      return false;
    }
    case Kind::kPunctuation2: {
      // The signs of the first course's punctuation, and: the colon and the
      // semicolon; « » and ( ), each pair one code that opens and closes in
      // turn; the ellipsis "..."; ".abr", the full stop of an abbreviation.
      if (answer == U"...") {
        // One code stands for all three dots, so AnsweredCells has to turn it back into a width of
        // three.
        blank.code = cp::kEllipsis;
        return true;
      }
      // The abbreviation stop has a code apart from the ordinary full stop, although both look the
      // same on the page. ParseText writes it as a plain "." in the solved text.
      if (answer == U".abr") {
        blank.code = cp::kAbbreviationStop;
        return true;
      }
      if (answer.size() == 1) {
        const char32_t c = answer[0];
        if (c == U'¿' || c == U'¡' || c == U'«' || c == '(') {
          blank.code = c == U'¿' ? '?' : c == U'¡' ? '!' : c == U'«' ? '"' : '(';
          blank.opens = true;
          return true;
        }
        // The closing sign gets exactly the code of its opening sign, "(" for both parentheses and
        // the double quote for both guillemets. Only the opens flag, not set here, keeps the two
        // apart.
        if (c == U'»' || c == ')') {
          blank.code = c == U'»' ? '"' : '(';
          return true;
        }
        if (c == '_') {
          blank.code = ' ';
          return true;
        }
        if (std::u32string_view(U"?!.,:;").find(c) != std::u32string_view::npos) {
          blank.code = static_cast<char>(c);
          return true;
        }
      }
      *error =
          "a blank of a punctuation exercise holds one sign (¿ ? ¡ ! . , : ; « » ( ), \"...\", "
          "\".abr\" for an abbreviation's full stop, \"_\" for none), not " +
          shown;
      return false;
    }
    case Kind::kHNone: {
      // The case is kept in the code, so "H" and "h" are two different answers.
      if (answer == U"h" || answer == U"H") {
        blank.code = static_cast<char>(answer[0]);
        return true;
      }
      if (answer == U"_") {
        blank.code = ' ';
        return true;
      }
      *error = "a blank of an h exercise holds \"h\" (or \"H\") or \"_\" for none, not " + shown;
      return false;
    }
    case Kind::kForms: break;  // ParseText looks the forms up
  }
  return false;
}

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty part. The
// result thus has one part more than there are bars, and callers test the count and the parts
// themselves.
std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t bar; (bar = text.find('|', from)) != std::string::npos; from = bar + 1) {
    parts.push_back(text.substr(from, bar - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

// "Por qué" from "por qué": the forms offered where the text has a capital.
std::string WithCapital(const std::string& form) {
  // Decoding first keeps a leading letter of several bytes whole. Only a to z are raised, so a
  // form that begins with é comes back unchanged.
  const std::u32string chars = DecodeUtf8(form, nullptr);
  if (chars.empty()) return form;
  std::string out = EncodeUtf8(chars[0] >= 'a' && chars[0] <= 'z' ? chars[0] - 32 : chars[0]);
  for (std::size_t i = 1; i < chars.size(); ++i) out += EncodeUtf8(chars[i]);
  return out;
}

// The forms a form-choice blank offers: written in the blank after "="
// ({por qué=porque|por qué}), or the exercise's group that holds the answer,
// capitalised where the answer is.
bool InterpretForms(const std::string& answer, const std::vector<std::vector<std::string>>* groups,
                    Blank& blank, std::string* error) {
  // The first "=" parts the right form from the offered ones. A blank that lists its own forms
  // does not consult the groups at all.
  const std::size_t equals = answer.find('=');
  std::string right = answer;
  if (equals != std::string::npos) {
    right = answer.substr(0, equals);
    blank.forms = SplitBars(answer.substr(equals + 1));
  } else {
    const bool capital = !right.empty() && right[0] >= 'A' && right[0] <= 'Z';
    // Groups are searched for the form with a small first letter, and the offers are then
    // capitalised again. With a group of "porque" and "por qué", the blank {Porque} is looked up
    // as "porque" and offers "Porque" and "Por qué".
    const std::string lower = capital ? static_cast<char>(right[0] + 32) + right.substr(1) : right;
    int found = 0;
    // A null pointer counts as no groups, in which case the blank must list its forms after "=".
    for (const std::vector<std::string>& group : groups ? *groups : std::vector<std::vector<std::string>>{}) {
      if (std::find(group.begin(), group.end(), lower) == group.end()) continue;
      ++found;
      blank.forms.clear();
      for (const std::string& f : group) blank.forms.push_back(capital ? WithCapital(f) : f);
    }
    if (found == 0) {
      *error = "no \"forms:\" group holds \"" + right +
               "\", so the blank would not offer its right form: declare the group or write {" + right +
               "=FORM|FORM...}";
      return false;
    }
    if (found > 1) {
      *error = "\"" + right + "\" is in " + std::to_string(found) +
               " \"forms:\" groups: write the forms in the blank";
      return false;
    }
  }
  // Drops the list behind "=", so that the solved text receives "por qué" and not "por
  // qué=porque|por qué".
  blank.answer = right;
  // Four is the most that the answer codes allow: the codes '1' to '4' set below, and the four
  // codes that build.h gives each group.
  if (blank.forms.size() < 2 || blank.forms.size() > 4) {
    *error = "a form choice offers two to four forms, not " + std::to_string(blank.forms.size());
    return false;
  }
  for (std::size_t i = 0; i < blank.forms.size(); ++i) {
    const std::string& f = blank.forms[i];
    if (f.empty() || f.find_first_of("{}_*") != std::string::npos) {
      *error = "the form \"" + f + "\" is empty or holds a sign the text gives a meaning ({ } _ *)";
      return false;
    }
    // Looks only among the forms before this one, so a form is not found as its own duplicate. Two
    // equal offers would leave it open which number is the right answer.
    if (std::find(blank.forms.begin(), blank.forms.begin() + static_cast<std::ptrdiff_t>(i), f) !=
        blank.forms.begin() + static_cast<std::ptrdiff_t>(i)) {
      *error = "the form \"" + f + "\" is offered twice";
      return false;
    }
  }
  const auto it = std::find(blank.forms.begin(), blank.forms.end(), right);
  if (it == blank.forms.end()) {
    std::string offered;
    for (const std::string& f : blank.forms) offered += (offered.empty() ? "\"" : ", \"") + f + "\"";
    *error = "the blank offers " + offered + " but not its right form \"" + right + "\"";
    return false;
  }
  // form counts from 0 and the code from '1'. In {por qué=porque|por qué} the right form is the
  // second, so form is 1 and the code is '2'.
  blank.form = static_cast<int>(it - blank.forms.begin());
  blank.code = static_cast<char>('1' + blank.form);
  return true;
}

}  // namespace

// Parses one source line by itself; blanks and highlighting cannot run on into the next. A faulty
// character or blank is reported and mostly left out while the loop goes on, so the caller gets a
// usable paragraph in any case and must look at the diagnostics to learn whether it is sound.
Paragraph ParseText(std::string_view utf8, int line, const std::string& file, const TextRules& rules,
                    Diagnostics& diagnostics) {
  Paragraph paragraph;
  paragraph.line = line;
  bool valid = true;
  const std::u32string chars = DecodeUtf8(utf8, &valid);
  if (!valid) diagnostics.Error(file, line, "the line is not valid UTF-8");
  bool highlightOpen = false;
  std::size_t blankStretchEnd = 0;  // the size of the bytes just after a blank's closing mark
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == '{' && rules.blanks) {
      const std::size_t close = chars.find('}', i + 1);
      const std::size_t reopen = chars.find('{', i + 1);
      // With no further "{", reopen is npos, the largest value, and the comparison is false. On a
      // fault only the "{" itself is skipped: in "a{b{c}" the first brace is reported, b becomes
      // plain text and {c} is still read as a blank.
      if (close == std::u32string::npos || reopen < close) {
        diagnostics.Error(file, line, "a \"{\" opens a blank that is not closed by \"}\"");
        continue;
      }
      const std::u32string inside = chars.substr(i + 1, close - i - 1);
      // The position moves to the closing brace before any check, so each "continue" below resumes
      // after the blank and does not read its inside as text.
      i = close;
      Blank blank;
      blank.line = line;
      std::u32string answer = inside;
      // "{:}" is the colon itself, "{::RULE}" the colon of rule RULE.
      const std::size_t colon = inside == U":" ? std::u32string::npos : inside.rfind(':');
      // The split is at the last colon, so the answer may itself hold one: "::RULE" divides at
      // index 1 into the answer ":" and the rule "RULE".
      if (colon != std::u32string::npos) {
        answer = inside.substr(0, colon);
        for (char32_t r : inside.substr(colon + 1)) blank.ruleText += EncodeUtf8(r);
      }
      for (char32_t a : answer) blank.answer += EncodeUtf8(a);
      std::string error;
      // Reached by "{}" and also by "{:RULE}", where a rule is given but nothing stands before the
      // colon.
      if (answer.empty()) {
        diagnostics.Error(file, line, "an empty blank \"{}\"");
        continue;
      }
      const bool interpreted = rules.kind == Kind::kForms
                                   ? InterpretForms(blank.answer, rules.groups, blank, &error)
                                   : InterpretAnswer(rules.kind, answer, blank, &error);
      if (!interpreted) {
        diagnostics.Error(file, line, error);
        continue;
      }
      // The forms do not pass through the character checks further down, which see only the text
      // around blanks, so they are checked here. The test below 0x20 covers both unknown
      // characters, which are negative, and those that share a byte with a control code.
      for (const std::string& f : blank.forms) {
        bool valid = true;
        for (char32_t fc : DecodeUtf8(f, &valid)) {
          if (ByteOf(fc) < 0x20) {
            diagnostics.Error(file, line,
                              "the form \"" + f + "\" holds " + Describe(fc) + ", not in code page 437");
            break;
          }
        }
      }
      // A bad or missing rule code is reported, but the blank is kept, so that the count of blanks
      // and the solved text still match the source.
      if (colon != std::u32string::npos) {
        blank.rule = ParseSourceCode(blank.ruleText, &error);
        if (!blank.rule) diagnostics.Error(file, line, "rule code \"" + blank.ruleText + "\": " + error);
      } else if (rules.ruleRequired) {
        diagnostics.Error(
            file, line, "the blank {" + blank.answer + "} names no rule: write {" + blank.answer + ":RULE}");
      }
      // In these kinds the blank is a bare "_". The others show a cell between two highlight
      // marks, because there the learner sees a letter or a gap that may or may not need a change.
      if (rules.kind == Kind::kLetters || rules.kind == Kind::kHNone || rules.kind == Kind::kForms) {
        paragraph.bytes += '_';
      } else {
        // Blanks side by side share one marked stretch: the tutor's writer
        // takes the colours after a stretch from the cell before it, so a
        // stretch opened right after another would mark the rest of the row.
        if (!paragraph.bytes.empty() && paragraph.bytes.size() == blankStretchEnd) {
          // Takes away the closing mark of the blank before, so that this cell joins its stretch.
          // {á}{é} gives "²ae²" and not "²a²²e²".
          paragraph.bytes.pop_back();
        } else {
          paragraph.bytes += cp::kHighlight;
        }
        paragraph.bytes += blank.cell;
        paragraph.bytes += cp::kHighlight;
        // Any byte added after this makes the sizes differ, so the next blank opens a stretch of
        // its own. The test for empty bytes above keeps the starting value 0 from matching at the
        // beginning of a line.
        blankStretchEnd = paragraph.bytes.size();
      }
      // Taken before the answer is appended, so it is the byte offset where the answer starts in
      // the solved UTF-8 text. It does not fit paragraph.bytes, where marks are added and accented
      // letters take one byte.
      blank.at = paragraph.solved.size();
      if (blank.code == cp::kAbbreviationStop) {
        paragraph.solved += '.';
      } else if (blank.answer != "_") {
        paragraph.solved += blank.answer;
      }
      // Blanks are stored in reading order. FitRows matches them to the text by that order, and
      // PracticeKey builds its key from it.
      paragraph.blanks.push_back(blank);
      continue;
    }
    // Braces and underscores have a meaning only where blanks are allowed. In rule cards they are
    // ordinary characters.
    if (c == '}' && rules.blanks) {
      diagnostics.Error(file, line, "a \"}\" without its \"{\"");
      continue;
    }
    if (c == '*') {
      if (!rules.highlight) {
        diagnostics.Error(file, line,
                          "highlighting (\"*\") in an exercise or practice text would be taken "
                          "for a blank");
        continue;
      }
      // A doubled asterisk is one literal asterisk, and the extra step skips its second half. A
      // single one becomes the highlight mark in the bytes and adds nothing to the solved text, so
      // highlighted words reach the spelling check plain.
      if (i + 1 < chars.size() && chars[i + 1] == '*') {
        paragraph.bytes += '*';
        paragraph.solved += '*';
        ++i;
      } else {
        paragraph.bytes += cp::kHighlight;
        highlightOpen = !highlightOpen;
      }
      continue;
    }
    if (c == '_' && rules.blanks) {
      diagnostics.Error(file, line, "a \"_\" outside a blank would be taken for a blank");
      continue;
    }
    // Tests the source character, while the later test below 0x20 looks at its code page 437 byte.
    // Both are needed: an arrow is a printable character in Unicode, yet its byte lies among the
    // control codes.
    if (c < 0x20 || c == 0x7F) {
      diagnostics.Error(file, line, "control character " + Describe(c) + " in a text");
      continue;
    }
    const int byte = ByteOf(c);
    if (byte < 0) {
      diagnostics.Error(file, line, "character " + Describe(c) + " is not in code page 437");
      continue;
    }
    if (byte == static_cast<std::uint8_t>(cp::kHighlight)) {
      diagnostics.Error(file, line,
                        rules.highlight ? "\"²\" is the highlight mark: write highlighting as *word*"
                                        : "\"²\" is the highlight mark and would be taken for a blank");
      continue;
    }
    if (byte == static_cast<std::uint8_t>(cp::kEndOfSection)) {
      diagnostics.Error(file, line, "\"■\" is reserved: it ends sections and separates warned words");
      continue;
    }
    if (byte < 0x20) {
      diagnostics.Error(file, line,
                        Describe(c) + " is the control code " + std::to_string(byte) +
                            " in the tutor's files; write \"=\" for an arrow");
      continue;
    }
    // One character adds one byte here but may add several to the solved text: é is one byte in
    // the first and two in the second. Offsets must not be carried from one to the other.
    paragraph.bytes += static_cast<char>(byte);
    paragraph.solved += EncodeUtf8(c);
  }
  if (highlightOpen) diagnostics.Error(file, line, "highlighting opened with \"*\" is not closed");
  return paragraph;
}

namespace {

std::string Rel(const std::string& folder, const fs::path& name) {
  return folder + "/" + name.filename().string();
}

// Sorted regular files of a folder whose extension is `ext` (any case).
std::vector<fs::path> FilesIn(const fs::path& dir, std::string_view ext) {
  // A missing folder gives an empty list and no error; the caller decides whether files from it
  // are required.
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // Folders and other files that are not regular stay in, so that reading
    // them says what they are.
    std::string e = entry.path().extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold in names with accents.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    if (e == ext) files.push_back(entry.path());
  }
  // The order in which a folder is listed is not defined. Sorting gives the same order of cards
  // and of messages on each run.
  std::sort(files.begin(), files.end());
  return files;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// A "forms:" line: two to four written forms of one group of words.
void AddGroup(const std::string& value, const std::string& file, int line,
              std::vector<std::vector<std::string>>& groups, Diagnostics& d) {
  std::vector<std::string> forms;
  for (const std::string& f : SplitBars(value)) forms.emplace_back(Trim(f));
  if (forms.size() < 2 || forms.size() > 4) {
    d.Error(file, line, "a \"forms:\" group has two to four forms separated by \"|\"");
    return;
  }
  // InterpretForms finds a group by one of its forms, so a form shared by two groups would make
  // that search ambiguous. A faulty line adds no group at all.
  for (const std::vector<std::string>& g : groups) {
    for (const std::string& f : forms) {
      if (std::find(g.begin(), g.end(), f) != g.end()) {
        d.Error(file, line, "the form \"" + f + "\" is in an earlier group already");
        return;
      }
    }
  }
  groups.push_back(forms);
}

void ReadExercise(const fs::path& src, int index, Exercise& exercise, Diagnostics& d) {
  // Index 0 gives "01.txt", index 8 "09.txt" and index 9 "10.txt".
  const std::string name = (index < 9 ? "0" : "") + std::to_string(index + 1) + ".txt";
  exercise.index = index;
  exercise.file = std::string("exercises/") + name;
  std::string why;
  const std::optional<std::string> text = ReadWhole(src / "exercises" / name, &why);
  if (!text) {
    d.Error(exercise.file, 0, why.empty() ? "missing: the course needs the exercises 01 to 12" : why);
    return;
  }
  exercise.present = true;
  // The kind must be set in the exercise before this call; ReadCourse does so from its defaults
  // and kinds.txt.
  const Kind kind = exercise.kind;
  const std::vector<std::string> lines = SplitLines(*text);
  bool inText = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int line = static_cast<int>(n + 1);
    const std::string_view l = lines[n];
    // This comes before the split into header and text, so a line that begins with "#" is a
    // comment in both, and a paragraph cannot start with that sign.
    if (StartsWith(l, "#")) continue;
    if (inText) {
      if (Trim(l).empty()) continue;
      // Only the end of a text line is trimmed. Blanks at its start are kept and reach the page as
      // an indent.
      std::string_view body = l;
      while (!body.empty() && (body.back() == ' ' || body.back() == '\t')) body.remove_suffix(1);
      exercise.paragraphs.push_back(
          ParseText(body, line, exercise.file, {kind, &exercise.groups, true, true, false}, d));
      // Must follow the parsing, since the widths come from the parsed blanks. It changes the
      // paragraph in place, inside the exercise.
      FitRows(kind, exercise.paragraphs.back());
      continue;
    }
    std::string_view value;
    if (Trim(l).empty()) continue;
    if (Trim(l) == "---") {
      inText = true;
    } else if (KeyValue(l, "forms", &value)) {
      if (kind != Kind::kForms) {
        d.Error(exercise.file, line, "\"forms:\" groups belong to an exercise of the kind forms");
        continue;
      }
      AddGroup(std::string(WithoutComment(value)), exercise.file, line, exercise.groups, d);
    } else if (KeyValue(l, "letters", &value)) {
      // Also serves as the flag for "letters seen": lines count from 1, so 0 at the end means that
      // there was no such line.
      exercise.lettersLine = line;
      const Paragraph letters = ParseText(WithoutComment(value), line, exercise.file, {}, d);
      // The bytes are kept and not the UTF-8 text, so the limit of 40 counts an accented letter
      // once.
      exercise.letters = letters.bytes;
      if (exercise.letters.empty()) d.Error(exercise.file, line, "the exercise names no letters");
      if (exercise.letters.size() > 40) {
        d.Error(
            exercise.file, line,
            "the letters take " + std::to_string(exercise.letters.size()) + " bytes; the catalogue holds 40");
      }
    } else {
      d.Error(exercise.file, line, "expected \"letters: ...\", \"forms: ...\" or \"---\" before the text");
    }
  }
  if (exercise.lettersLine == 0) d.Error(exercise.file, 1, "the exercise has no \"letters:\" line");
  if (!inText) d.Error(exercise.file, static_cast<int>(lines.size()), "no \"---\" line before the text");
}

void ReadRules(const fs::path& path, Course& course, Diagnostics& d) {
  const std::string file = Rel("rules", path);
  std::string why;
  const std::optional<std::string> text = ReadWhole(path, &why);
  if (!text) {
    d.Error(file, 0, why.empty() ? "cannot be read" : why);
    return;
  }
  // The kind, the groups and the current card carry over from line to line. A card copies the kind
  // at its "rule" line, so a later "kind:" line applies to the cards that follow and leaves the
  // current one as it is.
  std::optional<Kind> kind;
  std::vector<std::vector<std::string>> groups;  // for practices of the kind forms
  Card* card = nullptr;
  const std::vector<std::string> lines = SplitLines(*text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int line = static_cast<int>(n + 1);
    const std::string_view l = lines[n];
    if (StartsWith(l, "#") || Trim(l).empty()) continue;
    std::string_view value;
    if (KeyValue(l, "kind", &value)) {
      Kind k;
      if (KindFromName(WithoutComment(value), &k)) {
        kind = k;
      } else {
        d.Error(file, line,
                "the kind is one of letters, accents, capitals, punctuation, hnone, forms, punctuation2");
      }
      continue;
    }
    if (KeyValue(l, "forms", &value)) {
      AddGroup(std::string(WithoutComment(value)), file, line, groups, d);
      continue;
    }
    if (StartsWith(l, "rule ") || StartsWith(l, "rule\t")) {
      const std::string code(Trim(l.substr(5)));
      std::string error;
      const std::optional<RuleCode> parsed = ParseSourceCode(code, &error);
      // Cleared before the code is judged, so that after a bad rule code the lines below are
      // reported as belonging to no rule and are not added to the card before it.
      card = nullptr;
      if (!parsed) {
        d.Error(file, line, "rule code \"" + code + "\": " + error);
        continue;
      }
      if (!kind) d.Error(file, line, "a \"kind:\" line must come before the first rule");
      // Looks through the cards of all rule files read so far. The records are compared and not
      // the source spelling, so two spellings that give the same record also clash.
      for (const Card& other : course.cards) {
        if (other.Record() == RecordOf(*parsed)) {
          d.Error(file, line,
                  "rule " + code + " is written twice (also " + other.file + ":" +
                      std::to_string(other.line) + ")");
        }
      }
      course.cards.push_back(Card{});
      // push_back may move all the cards, so the pointer is taken anew after each one. It must not
      // be kept across a later push_back.
      card = &course.cards.back();
      card->file = file;
      card->line = line;
      card->code = *parsed;
      // Without a "kind:" line, already reported above, letters stands in, so that the rest of the
      // card can still be checked in the same run.
      card->kind = kind.value_or(Kind::kLetters);
      continue;
    }
    // At most one of the four flags is true, and value then belongs to that key. The later code
    // can pick its target by the flags alone.
    const bool isStatement = KeyValue(l, "statement", &value);
    const bool isExamples = !isStatement && KeyValue(l, "examples", &value);
    const bool isWatch = !isStatement && !isExamples && KeyValue(l, "watch", &value);
    const bool isPractice = !isStatement && !isExamples && !isWatch && KeyValue(l, "practice", &value);
    if (!isStatement && !isExamples && !isWatch && !isPractice) {
      d.Error(file, line, "expected kind:, forms:, rule, statement:, examples:, watch: or practice:");
      continue;
    }
    if (card == nullptr) {
      d.Error(file, line, "this line belongs to no rule: start the card with \"rule CODE\"");
      continue;
    }
    if (isPractice) {
      if (card->kind == Kind::kPunctuation) {
        d.Error(file, line, "rules of punctuation have no practice (exercise 12 offers none)");
        continue;
      }
      if (value.empty()) {
        d.Error(file, line, "an empty practice line would end the practice's section");
        continue;
      }
      // Practice blanks need not name a rule, since the card is the rule. The groups are those of
      // the "forms:" lines above this point in the same file, so a group must be written before
      // the practice that uses it.
      card->practice.push_back(ParseText(value, line, file, {card->kind, &groups, true, false, false}, d));
      FitRows(card->kind, card->practice.back());
      continue;
    }
    std::string* target = isStatement ? &card->statement : isExamples ? &card->examples : &card->watch;
    int* targetLine = isStatement  ? &card->statementLine
                      : isExamples ? &card->examplesLine
                                   : &card->watchLine;
    // The stored line number doubles as the mark that the part was given. The first text is kept
    // and the repeat dropped.
    if (*targetLine != 0) {
      d.Error(file, line,
              std::string("the card has its ") +
                  (isStatement  ? "statement"
                   : isExamples ? "examples"
                                : "watch words") +
                  " already (line " + std::to_string(*targetLine) + ")");
      continue;
    }
    *targetLine = line;
    // Card texts allow highlighting but no blanks, the reverse of exercise and practice texts.
    const Paragraph p = ParseText(value, line, file, {card->kind, nullptr, false, false, true}, d);
    *target = p.bytes;
    // The parts are joined in the order in which the source writes them, one a line, with no line
    // end before the first.
    if (!card->solvedText.empty()) card->solvedText += '\n';
    card->solvedText += p.solved;
  }
  // The course also holds the cards of files read earlier. Filtering by file keeps a card without
  // a statement from being reported again after each further file.
  for (const Card& c : course.cards) {
    if (c.file == file && c.statementLine == 0) d.Error(file, c.line, "the card has no statement");
  }
}

void ReadHelp(const fs::path& path, const std::string& outName, Course& course, Diagnostics& d) {
  HelpPage page;
  page.file = Rel("help", path);
  page.outName = outName;
  std::string why;
  const std::optional<std::string> text = ReadWhole(path, &why);
  if (!text) {
    d.Error(page.file, 0, why.empty() ? "cannot be read" : why);
    return;
  }
  const std::vector<std::string> lines = SplitLines(*text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int line = static_cast<int>(n + 1);
    const std::string_view l = lines[n];
    if (StartsWith(l, "#")) continue;
    // Lines that begin with "#" were already skipped as comments, so this catches the sign further
    // in. The "#" in compiled lines is thus always the start of an escape written below.
    if (l.find('#') != std::string_view::npos) {
      d.Error(page.file, line, "a help page cannot show \"#\": the viewer reads it as an escape");
      continue;
    }
    // Control codes are allowed here: they become "#" escapes, so that no
    // line end or end-of-file byte stands in the file.
    std::string compiled;
    std::size_t shown = 0;
    bool highlightOpen = false;
    bool valid = true;
    const std::u32string chars = DecodeUtf8(l, &valid);
    if (!valid) d.Error(page.file, line, "the line is not valid UTF-8");
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const char32_t c = chars[i];
      if (c == '*') {
        if (i + 1 < chars.size() && chars[i + 1] == '*') {
          compiled += '*';
          ++i;
        } else {
          compiled += cp::kHighlight;
          highlightOpen = !highlightOpen;
        }
        // Counts the highlight mark as well as the literal asterisk toward the width of the line.
        ++shown;
        continue;
      }
      if (c < 0x20 || c == 0x7F) {
        d.Error(page.file, line, "control character " + Describe(c) + " in a text");
        continue;
      }
      const int byte = ByteOf(c);
      if (byte < 0) {
        d.Error(page.file, line, "character " + Describe(c) + " is not in code page 437");
        continue;
      }
      if (byte == static_cast<std::uint8_t>(cp::kHighlight)) {
        d.Error(page.file, line, "\"²\" is the highlight mark: write highlighting as *word*");
        continue;
      }
      ++shown;
      // Signs whose byte lies below 0x20 are written as "#" and two digits, so byte 26 becomes
      // "#26": one character shown but three stored. The two counts can therefore drift far apart.
      if (byte < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "#%02d", byte);
        compiled += escape;
      } else {
        compiled += static_cast<char>(byte);
      }
    }
    if (highlightOpen) d.Error(page.file, line, "highlighting opened with \"*\" is not closed");
    // Storage is the hard limit and the width of the box only a warning. 27 signs written as
    // escapes compile to 81 characters and fail here, although just 27 would be shown.
    if (compiled.size() > 80) {
      d.Error(page.file, line,
              "the line takes " + std::to_string(compiled.size()) +
                  " characters once compiled; the help viewer keeps 80");
    } else if (shown > 54) {
      d.Warn(page.file, line,
             "the line is " + std::to_string(shown) + " characters long; the help box shows 54");
    }
    // Both lists grow together, also for a line with faults, so the same index gives a line and
    // its number in the source. Comment lines and lines refused for a "#" have no entry.
    page.lines.push_back(compiled);
    page.lineNumbers.push_back(line);
  }
  if (page.lines.size() > 100) {
    // More than 100 lines guarantees that index 100 exists. It is the 101st line of the page, the
    // first that the viewer would not read.
    d.Error(
        page.file, page.lineNumbers[100],
        "the help page has " + std::to_string(page.lines.size()) + " lines; the viewer reads the first 100");
  }
  course.help.push_back(page);
}

// The rows that a picture's message leaves empty for it, counted from the
// picture's first row (30 pixels above the middle of the screen) on the
// screen where they are fewest, CGA's: the picture must draw nothing outside
// them, or it covers a word of its message.
struct PicturePlace {
  std::string_view outName;
  int firstRow;  // the line above the picture reaches down to the row before
  int endRow;    // the next line of the message starts here
  std::string_view message;
};
// endRow is not included: Libro.Fts may draw on rows 7 to 37, which is 31 rows.
constexpr PicturePlace kPicturePlaces[] = {
    {"N#1.Fts", 0, 38, "the stage-end message"},
    {"Diploma.Fts", 0, 50, "the praise for a grade above 85"},
    {"Saludo.Fts", 0, 50, "the praise for a grade above 85"},
    {"Libro.Fts", 7, 38, "the advice to read the rules"},
};

void CheckPicturePlace(const Picture& picture, Diagnostics& d) {
  const auto place = std::find_if(std::begin(kPicturePlaces), std::end(kPicturePlaces),
                                  [&](const PicturePlace& p) { return p.outName == picture.outName; });
  // A picture that is not in the table has no message around it to respect here, and its rows are
  // not limited.
  if (place == std::end(kPicturePlaces)) return;
  // The last line of the file is never drawn.
  const int drawn = static_cast<int>(picture.rows.size()) - 1;
  int first = -1, last = -1;
  for (int n = 0; n < drawn; ++n) {
    // A row that is empty or holds only "0" draws nothing, so blank rows at the top and bottom do
    // not count against the place.
    if (picture.rows[n].find_first_not_of('0') == std::string::npos) continue;
    if (first < 0) first = n;
    last = n;
  }
  // Nothing is drawn at all, so no row can cover the message.
  if (first < 0) return;
  if (first < place->firstRow) {
    d.Error(picture.file, first + 1,
            "the picture draws on its row " + std::to_string(first) + "; " + std::string(place->message) +
                " has a line of text down to row " + std::to_string(place->firstRow - 1) +
                " (on CGA): leave the first " + std::to_string(place->firstRow) + " rows empty");
  }
  if (last >= place->endRow) {
    d.Error(picture.file, last + 1,
            "the picture is " + std::to_string(last + 1) + " rows high; " + std::string(place->message) +
                " leaves it " + std::to_string(place->endRow) + " (on CGA) before its next line of text");
  }
}

void ReadPicture(const fs::path& path, const std::string& outName, Course& course, Diagnostics& d) {
  Picture picture;
  picture.file = Rel("pictures", path);
  picture.outName = outName;
  std::string why;
  const std::optional<std::string> text = ReadWhole(path, &why);
  if (!text) {
    d.Error(picture.file, 0, why.empty() ? "cannot be read" : why);
    return;
  }
  picture.rows = SplitLines(*text);
  if (picture.rows.size() < 2) {
    d.Error(picture.file, 1, "a picture needs at least two lines: its last line is never drawn");
  }
  for (std::size_t n = 0; n < picture.rows.size(); ++n) {
    const std::string& row = picture.rows[n];
    const int line = static_cast<int>(n + 1);
    if (row.size() > 255) d.Error(picture.file, line, "a picture row is at most 255 pixels wide");
    for (char c : row) {
      // The signs from "0" to "?" follow each other in ASCII, so the distance from "0" is the
      // colour: ":" is 10 and "?" is 15. The break leaves one message for a row, however many
      // signs are wrong.
      if (c < '0' || c > '?') {
        d.Error(picture.file, line,
                std::string("\"") + c + "\" is not a pixel: use 0 (none), 1-9 and :;<=>? (colours 10-15)");
        break;
      }
    }
  }
  CheckPicturePlace(picture, d);
  course.pictures.push_back(picture);
}

// Shown character of a drawing cell: code page 437, with "␀" for byte 0.
int ScreenByte(char32_t c) { return c == U'\u2400' ? 0 : ByteOf(c); }

void ReadScreen(const fs::path& src, Course& course, Diagnostics& d) {
  Screen& screen = course.screen;
  screen.file = "screen/GF_PRES.txt";
  std::string why;
  const std::optional<std::string> text = ReadWhole(src / "screen" / "GF_PRES.txt", &why);
  if (!text) {
    d.Error(screen.file, 0, why.empty() ? "missing: the page background is needed" : why);
    return;
  }
  screen.present = true;
  const std::vector<std::string> lines = SplitLines(*text);
  enum Block { kNone, kDrawing, kAttributes, kLegend } block = kNone;
  std::vector<std::pair<int, std::u32string>> drawing, attributes;
  std::map<char32_t, int> legend;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int line = static_cast<int>(n + 1);
    const std::string& l = lines[n];
    // Rows of the drawing and of the map are taken as they stand.
    if (block == kDrawing && drawing.size() < 25) {
      // Until 25 rows are in, each line is taken as a row, even one that looks like a heading or a
      // comment. A drawing that is one row short swallows "attributes:", which the count of rows
      // below then reports.
      drawing.emplace_back(line, DecodeUtf8(l, nullptr));
      continue;
    }
    if (block == kAttributes && attributes.size() < 25) {
      attributes.emplace_back(line, DecodeUtf8(l, nullptr));
      continue;
    }
    if (l == "drawing:") {
      block = kDrawing;
      continue;
    }
    if (l == "attributes:") {
      block = kAttributes;
      continue;
    }
    if (l == "legend:") {
      block = kLegend;
      continue;
    }
    if (StartsWith(l, "#") || Trim(l).empty()) continue;
    if (block == kLegend) {
      // "K 1F  any description"
      const std::u32string chars = DecodeUtf8(l, nullptr);
      unsigned value = 0;
      // The key may take several bytes in UTF-8, so the digits are looked for after its encoded
      // length and one blank. "K 1F" is read from offset 2 and gives 31.
      if (chars.size() >= 4 && chars[1] == ' ' &&
          std::sscanf(l.c_str() + EncodeUtf8(chars[0]).size() + 1, "%2x", &value) == 1) {
        legend[chars[0]] = static_cast<int>(value);
      } else {
        d.Error(screen.file, line, "a legend line is a key, a blank and two hexadecimal digits");
      }
      continue;
    }
    d.Error(screen.file, line, "expected drawing:, attributes: or legend:");
  }
  // Leaves before the image is filled. The loop below indexes 25 rows of both lists without
  // further tests and relies on this check.
  if (drawing.size() != 25 || attributes.size() != 25) {
    d.Error(screen.file, 0, "the background needs 25 rows of drawing and 25 rows of attributes");
    return;
  }
  for (int r = 0; r < 25; ++r) {
    const auto& [dLine, dRow] = drawing[r];
    const auto& [aLine, aRow] = attributes[r];
    // Short drawing rows are allowed and are filled up with blanks below; attribute rows have no
    // such filling and need all 80 keys.
    if (dRow.size() > 80) d.Error(screen.file, dLine, "a drawing row has at most 80 characters");
    if (aRow.size() != 80) d.Error(screen.file, aLine, "an attribute row has exactly 80 keys");
    for (int c = 0; c < 80; ++c) {
      const char32_t ch = c < static_cast<int>(dRow.size()) ? dRow[c] : U' ';
      const int byte = ScreenByte(ch);
      if (byte < 0) {
        d.Error(screen.file, dLine, "character " + Describe(ch) + " is not in code page 437");
      }
      // Used when the row is too short or the key is unknown. Both are reported, but the cell
      // still gets a value.
      int attr = 0x07;
      if (c < static_cast<int>(aRow.size())) {
        const auto it = legend.find(aRow[c]);
        if (it == legend.end()) {
          d.Error(screen.file, aLine, "the key " + Describe(aRow[c]) + " is not in the legend");
        } else {
          attr = it->second;
        }
      }
      // Each cell takes two bytes, the character and then its attribute, so a row is 160 bytes.
      // Row 1, column 2 goes to bytes 164 and 165, and the last cell ends at byte 3999.
      screen.image[r * 160 + c * 2] = static_cast<std::uint8_t>(byte < 0 ? '?' : byte);
      screen.image[r * 160 + c * 2 + 1] = static_cast<std::uint8_t>(attr);
    }
  }
}

// The lines of the course folder's `name`, a file a course may lack: nothing
// when it is missing, or cannot be read (which is said).
std::optional<std::vector<std::string>> OptionalLines(const fs::path& src, const std::string& name,
                                                      Diagnostics& d) {
  std::string why;
  const std::optional<std::string> text = ReadWhole(src / name, &why);
  if (!text) {
    // An empty reason means that the file is not there, which is allowed. Anything else at that
    // path is reported, so that a folder of that name does not pass for a missing file.
    if (!why.empty()) d.Error(name, 0, why);
    return std::nullopt;
  }
  return SplitLines(*text);
}

// The exercises that the lines of a file with a line for each exercise 01
// to 12 name: an exercise named twice, or never, is said.
class ExerciseLines {
 public:
  // `what` is what a line gives its exercise: "kind", "texts".
  ExerciseLines(std::string file, std::string what) : file_(std::move(file)), what_(std::move(what)) {}

  // True when exercise `index` (0 to 11) is named for the first time, by
  // line `line`; else the repeat is said.
  bool Take(int index, int line, Diagnostics& d) {
    // Holds the line that first named the exercise, with 0 for none, so it is both the flag and
    // the number shown in the message about a repeat.
    int& first = seen_[static_cast<std::size_t>(index)];
    if (first != 0) {
      const std::string number = (index < 9 ? "0" : "") + std::to_string(index + 1);
      d.Error(file_, line,
              "exercise " + number + " has its " + what_ + " already (line " + std::to_string(first) + ")");
      return false;
    }
    first = line;
    return true;
  }

  // Says each exercise that no line named.
  void SayMissing(Diagnostics& d) const {
    // To be called after the last line. An exercise whose only line was refused before Take also
    // counts as not named, so it gets a second message here.
    for (int i = 0; i < 12; ++i) {
      if (seen_[static_cast<std::size_t>(i)] == 0)
        d.Error(file_, 0, "exercise " + std::to_string(i + 1) + " has no " + what_);
    }
  }

 private:
  std::string file_;
  std::string what_;
  std::array<int, 12> seen_{};
};

// kinds.txt: "NN KIND [ITEMS]" a line, one for each exercise 01 to 12;
// ITEMS, where written, must be the letters of the exercise.
void ReadKinds(const fs::path& src, Course& course, std::array<std::string, 12>& items, Diagnostics& d) {
  const std::optional<std::vector<std::string>> file = OptionalLines(src, "kinds.txt", d);
  if (!file) return;
  // Set as soon as the file can be read, whatever its lines hold. ReadCourse later uses it to
  // allow a course without pictures and page background of its own.
  course.hasKinds = true;
  ExerciseLines exercises("kinds.txt", "kind");
  const std::vector<std::string>& lines = *file;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int line = static_cast<int>(n + 1);
    const std::string_view l = WithoutComment(lines[n]);
    if (l.empty()) continue;
    // The words are split at white space, so ITEMS is a single word and anything behind it is
    // ignored. When it is left out, rest stays empty and ReadCourse makes no comparison.
    std::istringstream in{std::string(l)};
    std::string number, name, rest;
    in >> number >> name >> rest;
    Kind kind;
    // Requiring exactly two digits means that stoi below cannot throw. "07" gives index 6, while
    // "00" gives -1 and "13" gives 12, both refused by the range test.
    const bool numbered = number.size() == 2 && std::isdigit(static_cast<unsigned char>(number[0])) &&
                          std::isdigit(static_cast<unsigned char>(number[1]));
    const int index = numbered ? std::stoi(number) - 1 : -1;
    if (index < 0 || index > 11) {
      d.Error("kinds.txt", line, "a line is \"NN KIND [ITEMS]\" with NN from 01 to 12");
      continue;
    }
    if (!KindFromName(name, &kind)) {
      d.Error("kinds.txt", line,
              "the kind is one of letters, accents, capitals, punctuation, hnone, forms, punctuation2");
      continue;
    }
    // Comes after the checks, so a faulty line does not use up its exercise. On a repeat, the kind
    // given first stays.
    if (!exercises.Take(index, line, d)) continue;
    course.exercises[index].kind = kind;
    items[index] = rest;
  }
  exercises.SayMissing(d);
}

// stages.txt: "NN USE | STAGE" a line, one for each exercise 01 to 12.
void ReadStages(const fs::path& src, Course& course, Diagnostics& d) {
  const std::optional<std::vector<std::string>> file = OptionalLines(src, "stages.txt", d);
  if (!file) return;
  course.hasStages = true;
  ExerciseLines exercises("stages.txt", "texts");
  const std::vector<std::string>& lines = *file;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int line = static_cast<int>(n + 1);
    // Only a "#" at the start makes a comment here. Further in, it belongs to the text, so this
    // line is not cut the way kinds.txt is.
    const std::string_view l = Trim(lines[n]);
    if (l.empty() || StartsWith(l, "#")) continue;
    const std::size_t bar = l.find('|');
    const bool numbered = l.size() > 3 && std::isdigit(static_cast<unsigned char>(l[0])) &&
                          std::isdigit(static_cast<unsigned char>(l[1])) && l[2] == ' ';
    // "12" gives 1 * 10 + 2 - 1 = 11, the last exercise.
    const int index = numbered ? (l[0] - '0') * 10 + (l[1] - '0') - 1 : -1;
    if (index < 0 || index > 11 || bar == std::string_view::npos) {
      d.Error("stages.txt", line, "a line is \"NN USE | STAGE\" with NN from 01 to 12");
      continue;
    }
    if (!exercises.Take(index, line, d)) continue;
    // The two digits and the blank take positions 0 to 2, so a bar found in a numbered line is at
    // 3 or later and bar - 3 cannot go below zero.
    const Paragraph use = ParseText(Trim(l.substr(3, bar - 3)), line, "stages.txt", {}, d);
    const Paragraph stage = ParseText(Trim(l.substr(bar + 1)), line, "stages.txt", {}, d);
    // The title screen's line and the stage's message are drawn in a
    // graphic font on one line each.
    if (use.bytes.empty() || use.bytes.size() > 30 || stage.bytes.empty() || stage.bytes.size() > 60) {
      d.Error("stages.txt", line, "the use takes 1 to 30 characters and the stage 1 to 60");
    }
    // Stored even when the length is wrong; the error already reported marks the course as faulty.
    course.uses[static_cast<std::size_t>(index)] = use.bytes;
    course.stages[static_cast<std::size_t>(index)] = stage.bytes;
  }
  exercises.SayMissing(d);
}

}  // namespace

Course ReadCourse(const fs::path& src, Diagnostics& d) {
  Course course;
  std::error_code ec;
  if (!fs::is_directory(src, ec)) {
    d.Error(".", 0, "the course folder does not exist");
    return course;
  }
  std::array<std::string, 12> items;
  // The defaults come first, so that kinds.txt replaces only what it names and a course without it
  // keeps the usual kinds. Both must be done before ReadExercise, which reads the blanks by kind.
  for (int i = 0; i < 12; ++i) course.exercises[i].kind = KindOfExercise(i);
  ReadKinds(src, course, items, d);
  ReadStages(src, course, d);
  for (int i = 0; i < 12; ++i) {
    Exercise& e = course.exercises[i];
    ReadExercise(src, i, e, d);
    // The letters are stored in code page 437 while kinds.txt is UTF-8, so they are converted back
    // before they are compared.
    if (!items[i].empty() && Utf8Of(e.letters) != items[i]) {
      d.Error("kinds.txt", 0,
              "exercise " + std::to_string(i + 1) + " names the letters \"" + items[i] + "\", its text \"" +
                  Utf8Of(e.letters) + "\"");
    }
  }
  for (const fs::path& path : FilesIn(src / "rules", ".txt")) ReadRules(path, course, d);

  const std::vector<fs::path> helpFiles = FilesIn(src / "help", ".txt");
  // Goes by the list of pages the tutor opens and not by the folder, so other text files in it are
  // ignored. Names match in any case, and the output name comes from the list, not from the source
  // file.
  for (const NamedFile& named : kHelpFiles) {
    const auto it = std::find_if(helpFiles.begin(), helpFiles.end(), [&](const fs::path& p) {
      return Lower(p.stem().string()) == Lower(named.stem);
    });
    if (it == helpFiles.end()) {
      d.Error(std::string("help/") + named.stem + ".txt", 0,
              "missing: the tutor opens " + std::string(named.outName));
    } else {
      ReadHelp(*it, named.outName, course, d);
    }
  }
  // A second course may show the first's pictures and page background: the
  // build copies them when its folder has none.
  std::error_code ec2;
  // The folder decides, not its files: once a second course has a "pictures" folder, each picture
  // in the list must be in it.
  const bool ownPictures = !course.hasKinds || fs::exists(src / "pictures", ec2);
  const std::vector<fs::path> pictureFiles = FilesIn(src / "pictures", ".fts");
  for (const NamedFile& named : kPictureFiles) {
    if (!ownPictures) break;
    const auto it = std::find_if(pictureFiles.begin(), pictureFiles.end(), [&](const fs::path& p) {
      return Lower(p.stem().string()) == Lower(named.stem);
    });
    if (it == pictureFiles.end()) {
      d.Error(std::string("pictures/") + named.stem + ".fts", 0,
              "missing: the tutor opens " + std::string(named.outName));
    } else {
      ReadPicture(*it, named.outName, course, d);
    }
  }
  // When this is skipped, ReadScreen does not set screen.present, so the Course itself shows that
  // it brought no background.
  if (!course.hasKinds || fs::exists(src / "screen", ec2)) ReadScreen(src, course, d);
  return course;
}

}  // namespace coursec
