// Learner names: one key whatever the case or Unicode form, the rules of a
// name, the safe display of broken text; the Unicode tables against the
// Unicode Character Database's own test and source files where installed.
#include "record/learner_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "record/unicode.h"

namespace {

// Equality of the two keys is compared with the flag, so the table pins both directions: names
// that must meet in one key, and names that must stay apart because of an accent or a trailing
// space.
TEST(LearnerName, OneKeyWhateverTheCaseOrForm) {
  const std::string composed = "Jos\xC3\xA9", decomposed = "Jose\xCC\x81";
  // Some literals are split because a \x escape takes every hex digit after it: "\xAD" directly
  // followed by "a" would be read as one oversized escape, so the "a" starts a new literal.
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"Ana", "ana", true},
      {"Ana", "ANA", true},
      {composed, decomposed, true},
      {"JOS\xC3\x89", decomposed, true},  // JOSÉ
      {"Mar\xC3\xAD"
       "a Jos\xC3\xA9",
       "MARI\xCC\x81"
       "A JOSE\xCC\x81",
       true},
      {"\xC3\x91"
       "and\xC3\xBA",
       "N\xCC\x83"
       "ANDU\xCC\x81",
       true},  // Ñandú, NANDU with combining marks
      {"Stra\xC3\x9F"
       "e",
       "STRASSE", true},  // full folding: ß is ss
      {"Ana", "Ana ", false},
      {"Jose", composed, false},
      {"Ines", "In\xC3\xA9s", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record::NameKey(c.a) == record::NameKey(c.b), c.same) << c.a << " / " << c.b;
  }
  // Unlike the key, the normal form only composes: e plus U+0301 becomes the single é, but
  // capitals stay and malformed bytes pass through unchanged.
  EXPECT_EQ(record::NormalName(decomposed), composed) << "shown composed, its case kept";
  EXPECT_EQ(record::NormalName("ANA"), "ANA");
  EXPECT_EQ(record::NormalName("\xC3"), "\xC3") << "broken UTF-8 is given back as it is";
}

// An empty string from CheckLearnerName means the name is accepted; otherwise it returns the
// message. The good names include one of exactly 32 characters and two whose combining marks
// compose into an allowed letter.
TEST(LearnerName, TheRulesOfANameAreCheckedOnItsComposedForm) {
  for (std::string_view good :
       {"Ana", "ana-maría_2", "ÑANDÚ Ü", "x", "12345678901234567890123456789012", "Jose\xCC\x81",
        "Begon\xCC\x83"
        "a"}) {
    EXPECT_EQ(record::CheckLearnerName(good), "") << good;
  }
  // Each fault is only a fragment that must occur in the message, so a row can give just its
  // telling part, such as the code point. A fragment must not be empty, since an empty one is
  // found in every message.
  struct Case {
    std::string name, fault;
  } bad[] = {
      {"", "a learner's name cannot be empty"},
      {".", "a learner's name is made of letters, digits, spaces, '-' and '_', not '.' (U+002E)"},
      {"..", "not '..' (U+002E)"},
      {"a/b", "not 'a/b' (U+002F)"},
      {"a\\b", "not 'a\\\\b' (U+005C)"},
      {"Ana ", "cannot begin or end with a space"},
      {" Ana", "cannot begin or end with a space"},
      {"Ana\tB", "not 'Ana\\x09B' (U+0009)"},
      {"Ana\nB", "not 'Ana\\x0AB' (U+000A)"},
      {"a×b", "(U+00D7)"},
      {"a÷b", "(U+00F7)"},
      {"\xC3", "must be UTF-8 text, not '\\xC3'"},
      {"\xC3(", "must be UTF-8 text, not '\\xC3('"},
      {"An\xE1", "must be UTF-8 text, not 'An\\xE1'"},  // Latin-1 bytes
      {"€uro", "not '€uro' (U+20AC)"},
      {"x\xCC\x81", "(U+0301)"},  // a mark that composes with nothing of the alphabet
      {"\x1B[31mAna", "not '\\x1B[31mAna' (U+001B)"},
      {"123456789012345678901234567890123", "at most 32 characters, not 33"},
  };
  for (const Case& c : bad) {
    const std::string fault = record::CheckLearnerName(c.name);
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
  }
  // 32 characters composed, 33 code points as written: the composed form counts.
  EXPECT_EQ(record::CheckLearnerName(std::string(31, 'a') + "e\xCC\x81"), "");
}

// Valid printable text passes unchanged, while a control character or a malformed byte becomes
// \xHH. U+009B is stored as the bytes C2 9B but shows as the single \x9B. A backslash is doubled,
// so typed text that looks like an escape can't be mistaken for one.
TEST(LearnerName, EscapedTextShowsControlsAndBrokenBytes) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"Mar\xC3\xAD"
       "a",
       "Mar\xC3\xAD"
       "a"},
      {"a\x07"
       "b",
       "a\\x07b"},
      {"\xC2\x9B"
       "2J",
       "\\x9B2J"},  // C1 CSI
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"\xE2\x82", "\\xE2\\x82"},           // cut short
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xC0\xAF", "\\xC0\\xAF"},           // overlong "/"
      {"back\\slash", "back\\\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(record::EscapedText(c.text), c.shown) << c.shown;
}

// Turns a field of hex numbers separated by spaces into code points: "0044 0307" gives two, U+0044
// and U+0307. A blank field gives an empty string, and stoul throws on a word that doesn't start
// as a number.
std::u32string CodePoints(const std::string& field) {
  std::u32string out;
  std::istringstream in(field);
  for (std::string hex; in >> hex;) out += static_cast<char32_t>(std::stoul(hex, nullptr, 16));
  return out;
}

// Every line of the Unicode Character Database's own normalization test:
// c2 == NFC(c1) == NFC(c2) == NFC(c3), c4 == NFC(c4) == NFC(c5), and the same
// for NFD with c3 and c5.
TEST(Unicode, NormalizationTestOfTheCharacterDatabase) {
  const char* file = "/usr/share/unicode/NormalizationTest.txt.bz2";
  if (!std::ifstream(file)) GTEST_SKIP() << file << " is not installed (Debian's unicode-data)";
  FILE* in = ::popen((std::string("bzcat ") + file).c_str(), "r");
  ASSERT_NE(in, nullptr);
  std::string version;
  long checked = 0, failed = 0;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    std::string line = buffer;
    // The prefix is 20 characters long, so in "# NormalizationTest-15.1.0.txt" the ".txt" is found
    // at 26 and the 6 characters from 20 on give "15.1.0".
    if (version.empty() && line.rfind("# NormalizationTest-", 0) == 0)
      version = line.substr(20, line.find(".txt") - 20);
    // fgets keeps the newline, so a blank line isn't empty here; it yields a single field and is
    // dropped by the count of five below.
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    std::vector<std::u32string> c;
    std::istringstream fields(line);
    // The size is tested before getline, so reading stops after the fifth field and the trailing
    // remark never reaches CodePoints.
    for (std::string field; c.size() < 5 && std::getline(fields, field, ';');) c.push_back(CodePoints(field));
    if (c.size() < 5) continue;
    ++checked;
    // The indices are one below the column numbers: c[0] is c1 and c[4] is c5.
    const bool ok = record::Nfc(c[0]) == c[1] && record::Nfc(c[1]) == c[1] && record::Nfc(c[2]) == c[1] &&
                    record::Nfc(c[3]) == c[3] && record::Nfc(c[4]) == c[3] && record::Nfd(c[0]) == c[2] &&
                    record::Nfd(c[1]) == c[2] && record::Nfd(c[3]) == c[4];
    // The count rises only for a failing line, and only the first ten are printed; the total still
    // shows in the final check.
    if (!ok && ++failed <= 10) ADD_FAILURE() << "NormalizationTest line: " << line;
  }
  ::pclose(in);
  if (version != record::UnicodeVersion()) {
    GTEST_SKIP() << "the installed test is of Unicode " << version << ", the tables of "
                 << record::UnicodeVersion();
  }
  // Without a minimum count, input that ended early or held no data lines would pass with zero
  // failures.
  EXPECT_GT(checked, 15000);
  EXPECT_EQ(failed, 0);
}

// The tables in the source tree are what the generator makes from the
// installed database, when that is of the tables' Unicode version.
TEST(Unicode, TheTablesAreTheGeneratorsFromTheInstalledDatabase) {
#ifndef GRAFOLIN_PYTHON
  GTEST_SKIP() << "no python3 to run the generator";
#else
  std::ifstream folding("/usr/share/unicode/CaseFolding.txt");
  std::string first;
  // A file that could not be opened fails at getline too, so this one test covers both a missing
  // and an empty file.
  if (!std::getline(folding, first)) GTEST_SKIP() << "the Unicode Character Database is not installed";
  if (first.find("CaseFolding-" + std::string(record::UnicodeVersion()) + ".txt") == std::string::npos) {
    GTEST_SKIP() << "installed: " << first << "; the tables are of " << record::UnicodeVersion();
  }
  const std::string source = GRAFOLIN_TEST_SOURCE_DIR;
  FILE* in =
      ::popen((std::string(GRAFOLIN_PYTHON) + " " + source + "/record/make_unicode_tables.py").c_str(), "r");
  ASSERT_NE(in, nullptr);
  std::string made;
  char buffer[65536];
  // fread returns 0 only at the end or on an error, so the generator's whole output is gathered
  // whatever its size.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) made.append(buffer, n);
  // pclose waits for the generator and returns its status, so a script that stops with an error is
  // reported as well as a difference in the text.
  EXPECT_EQ(::pclose(in), 0);
  std::ifstream kept(source + "/record/unicode_tables.inc", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string tables((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both tables in full; the message
  // gives their sizes instead.
  EXPECT_TRUE(made == tables) << "record/unicode_tables.inc differs from the generator's output: "
                              << made.size() << " bytes made, " << tables.size() << " kept";
#endif
}

}  // namespace
