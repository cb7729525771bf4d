// The course compiler: the record ladder, the faults it reports on broken
// sources, the layout of the files it writes, and compile -> decompile ->
// compile giving the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/coursec_test_util.h"
#include "tools/coursec/decompile.h"
#include "tools/coursec/ladder.h"
#include "tools/coursec/pages.h"

namespace {

using namespace coursec_test;
using coursec::Diagnostics;

TEST(RecordLadder, CatalogueCodesNameTheirRecords) {
  const std::vector<std::pair<std::string, int>> cases = {{"12 ", 12},
                                                          {"18c", 20},
                                                          {"19 ", 22},
                                                          {"19e", 26},
                                                          {"20 ", 27},
                                                          {"\xFE"
                                                           "3 ",
                                                           127},
                                                          {"\xFE"
                                                           "5b",
                                                           130},
                                                          {" 7 ", 7},
                                                          {"\xFE"
                                                           "9 ",
                                                           135}};
  for (const auto& [code, record] : cases) {
    std::string error;
    const auto parsed = coursec::ParseCatalogueCode(code, &error);
    ASSERT_TRUE(parsed) << code << ": " << error;
    EXPECT_EQ(coursec::RecordOf(*parsed), record) << code;
    // Written back, the code is the same 3 bytes, left-justified.
    std::string trimmed = code.substr(code.find_first_not_of(' '));
    trimmed = trimmed.substr(0, trimmed.find_last_not_of(' ') + 1);
    trimmed.resize(3, ' ');
    EXPECT_EQ(coursec::CatalogueText(*parsed), trimmed) << code;
  }
}

TEST(RecordLadder, SubRulesAreThoseTheLadderLeavesRoomFor) {
  const std::map<int, int> lettered = {{18, 4}, {19, 5}, {32, 2}, {36, 2}, {56, 2}, {57, 3}, {68, 2},
                                       {69, 3}, {70, 4}, {87, 2}, {88, 4}, {89, 2}, {97, 2}, {105, 3}};
  for (int n = 1; n <= coursec::kHighestRule; ++n) {
    const auto it = lettered.find(n);
    EXPECT_EQ(coursec::SubRuleCount(n), it == lettered.end() ? 1 : it->second) << "rule " << n;
  }
  // Every record up to the last one is reached by exactly one code.
  for (int record = 1; record <= 135; ++record) {
    const auto code = coursec::CodeOfRecord(record);
    ASSERT_TRUE(code) << record;
    EXPECT_EQ(coursec::RecordOf(*code), record);
  }
  EXPECT_FALSE(coursec::CodeOfRecord(136));
}

TEST(RecordLadder, SourceCodesOutsideTheGrammarAreRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"17a", "rule 17 has no sub-rules: write it without a letter"},
      {"18e", "rule 18 has sub-rules a to d only"},
      {"110", "rule numbers go from 1 to 109"},
      {"0", "rule numbers go from 1 to 109"},
      {"1x", "a rule code ends in at most one letter a to e"},
      {"18C", "a rule code ends in at most one letter a to e"},
      {"", "a rule code is a number 1 to 109 with an optional letter a to e"}};
  for (const auto& [code, message] : cases) {
    std::string error;
    EXPECT_FALSE(coursec::ParseSourceCode(code, &error)) << code;
    EXPECT_EQ(error, message) << code;
  }
  std::string error;
  const auto code = coursec::ParseSourceCode("105b", &error);
  ASSERT_TRUE(code);
  EXPECT_EQ(coursec::CatalogueText(*code),
            "\xFE"
            "5b");
}

// Reads and checks a course folder; the formatted diagnostics.
std::vector<std::string> Faults(const fs::path& dir, coursec::Course* course = nullptr) {
  Diagnostics d;
  coursec::Course read = coursec::ReadCourse(dir, d);
  // The checks run even when reading has already reported faults, so one call returns the faults
  // of both stages, warnings included. A test that expects an empty list therefore demands a
  // course without warnings too.
  coursec::CheckCourse(read, d);
  // The course is handed back whether or not it has faults; callers that go on to compile it
  // assert first that the list is empty.
  if (course) *course = read;
  std::vector<std::string> lines;
  for (const auto& diagnostic : d.All()) lines.push_back(diagnostic.Format());
  return lines;
}

std::string Exercise(const std::string& letters, const std::string& text) {
  return "# test\nletters: " + letters + "\n---\n" + text + "\n";
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The other tests change one file of this fixture and look at what is reported, so a fault in the
// fixture itself would blur them. When this one fails, look at it first.
TEST(CourseCompiler, FixtureHasNoFault) {
  TempDir dir;
  CopyFixture(dir.path());
  EXPECT_EQ(Faults(dir.path()), std::vector<std::string>{});
}

struct BrokenCase {
  const char* name;
  std::string file;      // relative to the course folder
  std::string content;   // replaces the file
  std::string expected;  // one of the diagnostics
};

TEST(CourseCompiler, EachBrokenSourceGetsItsFault) {
  const std::string card3 = "kind: letters\nrule 3\nstatement: Regla.\nexamples: cantaba\n";
  const std::vector<BrokenCase> cases = {
      {"character outside code page 437", "exercises/01.txt", Exercise("b|v", "Á{b:3}ía."),
       "exercises/01.txt:4: character U+00C1 \"Á\" is not in code page 437"},
      {"a stray underscore", "exercises/01.txt", Exercise("b|v", "ha_{b:3}ía."),
       "exercises/01.txt:4: a \"_\" outside a blank would be taken for a blank"},
      {"blank split by a hard cut", "exercises/09.txt",
       Exercise("'|^", Repeat("a", 69) + "{ó:75}" + Repeat("b", 10)),
       "exercises/09.txt:4: the tutor would find 0 blanks on the pages, but the text has 1"},
      {"no blanks", "exercises/01.txt", Exercise("b|v", "Nada que hacer."),
       "exercises/01.txt:2: the exercise has no blanks"},
      {"more blanks than rule codes fit", "exercises/01.txt", Exercise("b|v", Repeat("{b:3}a ", 86)),
       "exercises/01.txt:4: the exercise has 86 blanks; the catalogue holds rule codes for 85 at most"},
      {"letter blank in an accent exercise", "exercises/09.txt", Exercise("'|^", "{b:75}ien."),
       "exercises/09.txt:4: a blank of an accent exercise holds one small vowel (a, é, ü ...), not \"b\""},
      {"punctuation blank holding a letter", "exercises/12.txt", Exercise("?|!|.|,", "Hola{a:108}"),
       "exercises/12.txt:4: a blank of the punctuation exercise holds one sign (¿ ? ¡ ! . ,), not \"a\""},
      {"highlighting in an exercise", "exercises/01.txt", Exercise("b|v", "*ha*{b:3}ía."),
       "exercises/01.txt:4: highlighting (\"*\") in an exercise or practice text would be taken for a blank"},
      {"four pages", "exercises/01.txt", Exercise("b|v", "{b:3}a.\n" + Repeat("Otra línea.\n", 45)),
       "exercises/01.txt:49: the text needs 4 pages of 15 rows; an exercise has at most 3 (page 4 begins "
       "here)"},
      {"exactly three full pages", "exercises/01.txt",
       Exercise("b|v", "{b:3}a.\n" + Repeat("Otra línea.\n", 44)),
       "exercises/01.txt:48: the text fills page 3 to its last row, so the closing line opens a page 4; an "
       "exercise has at most 3 pages of 15 rows"},
      {"double letters overflow the row", "exercises/03.txt",
       Exercise("ll|y", "ca{ll:20}e " + Repeat("x", 60) + " ca{ll:20}e"),
       "exercises/03.txt:4: a row of 70 columns with 2 double-letter blanks (\"ll\", \"rr\") no longer fits "
       "in "
       "71 columns once answered"},
      {"rule code outside the grammar", "exercises/01.txt", Exercise("b|v", "ha{b:1x}ía"),
       "exercises/01.txt:4: rule code \"1x\": a rule code ends in at most one letter a to e"},
      {"sub-rule the ladder does not give", "exercises/01.txt", Exercise("b|v", "ha{b:17a}ía"),
       "exercises/01.txt:4: rule code \"17a\": rule 17 has no sub-rules: write it without a letter"},
      {"rule without a card", "exercises/01.txt", Exercise("b|v", "ha{b:5}ía"),
       "exercises/01.txt:4: rule 5 (record 5) has no card in the rules"},
      {"blank without a rule", "exercises/01.txt", Exercise("b|v", "ha{b}ía"),
       "exercises/01.txt:4: the blank {b} names no rule: write {b:RULE}"},
      {"practice past row 20", "rules/letras.txt",
       card3 + "practice: Canta{b}a.\n" + Repeat("practice: Otra línea.\n", 12) + "practice: Canta{b}a.\n",
       "rules/letras.txt:5: the practice shows 1 blanks on the screen, but its answer key has 2"},
      {"card past row 20", "rules/letras.txt",
       "kind: letters\nrule 3\nstatement: " + Repeat("Regla·", 12) +
           "\nexamples: cantaba\npractice: Canta{b}a.\n",
       "rules/letras.txt:2: the card does not fit rows 8 to 20 (statement, \"Ejemplos: \", examples, warned "
       "words)"},
      {"rule used in exercise 1 without practice", "rules/letras.txt", card3,
       "rules/letras.txt:2: rule 3 is used in exercise 1, which offers a practice: the card needs one"},
      {"practice answer the practice cannot take", "rules/letras.txt", card3 + "practice: Canta{b}a y{_}.\n",
       "rules/letras.txt:5: the practice accepts only the keys \"b|v\" (no space bar, no Enter): every blank "
       "needs one of them"},
      {"practice blank that decides nothing", "rules/letras.txt",
       "kind: letters\nrule 60\nstatement: Regla.\nexamples: jefe\npractice: Me lo di{j}o y me lo "
       "di{j}eron.\n",
       "rules/letras.txt:5: the blank of \"dijo\" decides nothing: g and j sound alike only before e and i "
       "and at "
       "the end of a word"},
      {"practice of the wrong kind", "rules/acentos.txt",
       "kind: letters\nrule 75\nstatement: Regla.\nexamples: canción\npractice: Canta{b}a.\n",
       "rules/acentos.txt:5: rule 75 is used in exercise 9 (accents), but its practice is of letters"},
      {"help line over 80", "help/Ejerc1.txt", Repeat("x", 81) + "\n",
       "help/Ejerc1.txt:1: the line takes 81 characters once compiled; the help viewer keeps 80"},
      {"help line over the box", "help/Ejerc1.txt", Repeat("x", 55) + "\n",
       "help/Ejerc1.txt:1: warning: the line is 55 characters long; the help box shows 54"},
      {"help arrows count three bytes", "help/Ejerc1.txt", Repeat("←", 27) + "\n",
       "help/Ejerc1.txt:1: the line takes 81 characters once compiled; the help viewer keeps 80"},
      {"help over 100 lines", "help/Ejerc1.txt", Repeat("línea\n", 101),
       "help/Ejerc1.txt:101: the help page has 101 lines; the viewer reads the first 100"},
      {"capital sign outside exercise 11", "exercises/01.txt", Exercise("b|v", "ha{+:3}ía"),
       "exercises/01.txt:4: a capital sign \"+\" is answered only in exercise 11"},
      {"accent outside exercises 9 and 10", "exercises/01.txt", Exercise("b|v", "ha{':3}ía"),
       "exercises/01.txt:4: an accent answer is given only in exercises 9 and 10"},
      {"sign not in the letters", "exercises/01.txt", Exercise("b|v", "ha{x:3}ía"),
       "exercises/01.txt:4: \"x\" cannot be typed in exercise 1: its letters are \"b|v\""},
      {"question mark that would open", "exercises/12.txt", Exercise("?|!|.|,", "Dónde{?:106} Aquí{?:106}"),
       "exercises/12.txt:4: this \"?\" would be shown as \"¿\": question and exclamation marks open and "
       "close in "
       "turn"},
      {"exclamation closing a question", "exercises/12.txt", Exercise("?|!|.|,", "{¿:106}Dónde{!:107}"),
       "exercises/12.txt:4: \"!\" closes the \"¿\" of line 4"},
      {"full stop before an accented letter", "exercises/12.txt", Exercise("?|!|.|,", "Ven{.:108} él viene."),
       "exercises/12.txt:4: the letter after this full stop is \"é\": the tutor capitalises only a to z and "
       "would capitalise a later letter"},
      {"paragraph over 255 bytes", "exercises/01.txt", Exercise("b|v", "{b:3}" + Repeat("a", 255)),
       "exercises/01.txt:4: the paragraph takes 256 bytes once compiled; a line of the exercise texts holds "
       "255"},
      {"letters over 40 bytes", "exercises/01.txt", Exercise(Repeat("b|", 21), "ha{b:3}ía"),
       "exercises/01.txt:2: the letters take 42 bytes; the catalogue holds 40"},
      {"card texts over 255 bytes", "rules/letras.txt",
       card3.substr(0, card3.size() - 1) + ", " + Repeat("a", 200) + "\nwatch: " + Repeat("b", 60) +
           "\npractice: Canta{b}a.\n",
       "rules/letras.txt:4: the examples and the watch words take 270 bytes together; a card text holds 255"},
      {"page background without its rows", "screen/GF_PRES.txt", "",
       "screen/GF_PRES.txt:0: the background needs 25 rows of drawing and 25 rows of attributes"},
  };
  for (const BrokenCase& c : cases) {
    TempDir dir;
    CopyFixture(dir.path());
    // A case's file replaces the fixture's whole; faults that follow from
    // that are allowed beside the expected one.
    WriteFile(dir.path() / c.file, c.content);
    const std::vector<std::string> faults = Faults(dir.path());
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.expected), faults.end())
        << c.name << "\nexpected: " << c.expected << "\ngot:\n"
        << [&] {
             std::string all;
             for (const auto& f : faults) all += "  " + f + "\n";
             return all;
           }();
  }
}

// Each case is one exercise text of one blank; "" where the blank is a real
// doubt, else the reason the compiler gives for refusing it.
TEST(CourseCompiler, ABlankThatDecidesNothingIsRefused) {
  struct DoubtCase {
    std::string file, letters, text, reason;
  };
  const std::string ex1 = "exercises/01.txt", ex3 = "exercises/03.txt", ex5 = "exercises/05.txt",
                    ex7 = "exercises/07.txt", ex9 = "exercises/09.txt", ex11 = "exercises/11.txt",
                    ex12 = "exercises/12.txt";
  const std::string gj = "g and j sound alike only before e and i and at the end of a word";
  const std::string ear = "between vowels a single r and \"rr\" sound different, so the ear settles it";
  const std::string unstressed = "is not stressed, so a tilde there would change how the word is said";
  const std::vector<DoubtCase> cases = {
      {ex1, "b|v", "ha{b:3}ía", ""},
      {ex7, "g|j", "di{j:60}o", "\"dijo\" decides nothing: " + gj},
      {ex7, "g|j", "Jor{g:51}e di{j:60}eron", ""},
      {ex7, "g|j", "{G:51}ato", "\"gato\" decides nothing: " + gj},
      {ex7, "g|j", "relo{j:60}.", ""},
      {ex7, "g|j", "ba{j:60}ísimo", ""},
      {ex3, "ll|y", "Ho{y:25} es lunes.", "\"hoy\" decides nothing: y sounds like ll only before a vowel"},
      {ex3, "ll|y", "pan {y:25} vino", "\"y\" decides nothing: y sounds like ll only before a vowel"},
      {ex3, "ll|y", "la {y:25}egua y la ca{ll:20}e", ""},
      {ex3, "ll|y|i", "Ho{y:25} es lunes, pan {y:25} vino y mu{y:25} rico.", ""},
      {ex3, "ll|y|i", "cam{i:25}no",
       "\"camino\" decides nothing: a y could stand for this i only after a vowel at "
       "the end of a word, or alone"},
      {ex5, "r|rr", "t{r:37}es",
       "\"tres\" decides nothing: after \"t\" the r is soft and \"rr\" cannot stand"},
      {ex5, "r|rr", "{r:37}osa, hon{r:37}a, Is{r:37}ael, sub{r:37}ayar, ta{r:37}de, ma{r:37}, lib{r:37}o",
       ""},
      {ex5, "r|rr", "pe{r:37}o", "\"pero\" decides nothing: " + ear},
      {ex5, "r|rr", "to{rr:37}e", "\"torre\" decides nothing: " + ear},
      {ex5, "r|rr", "para{rr:41}ayos, auto{rr:42}etrato, a{rr:43}eglar, i{rr:44}eal", ""},
      {ex5, "r|rr", "ca{rr:45}etera", "\"carretera\" decides nothing: " + ear},
      {ex9, "'|^", "cu{i:75}dado", "\"cuidado\" decides nothing: its \"i\" " + unstressed},
      {ex9, "'|^", "proh{i:75}bir", "\"prohibir\" decides nothing: its \"i\" " + unstressed},
      {ex9, "'|^", "cas{a:75}", "\"casa\" decides nothing: its \"a\" " + unstressed},
      {ex9, "'|^", "árb{o:75}l",
       "\"árbol\" decides nothing: its \"o\" is not the stressed vowel, which has its tilde"},
      {ex9, "'|^", "m{e:75}sa, canci{ó:75}n, virr{e:75}y, cu{í:75}date, {e:75}l, gui{o:75}n", ""},
      {ex9, "'|^", "l{e:75}ntamente, r{á:75}pidamente, porqu{e:75}, ping{ü:75}ino, g{u:75}itarra", ""},
      {ex11, "+", "{m:98}esa", ""},
      {ex12, "?|!|.|,", "Mi hermano{_:109} vino{.:108}", ""},
  };
  for (const DoubtCase& c : cases) {
    TempDir dir;
    CopyFixture(dir.path());
    WriteFile(dir.path() / c.file, Exercise(c.letters, c.text));
    std::vector<std::string> refused;
    for (const std::string& f : Faults(dir.path())) {
      if (f.find("decides nothing") != std::string::npos) refused.push_back(f);
    }
    const std::vector<std::string> expected =
        c.reason.empty() ? std::vector<std::string>{}
                         : std::vector<std::string>{c.file + ":4: the blank of " + c.reason};
    EXPECT_EQ(refused, expected) << c.text;
  }
}

// The tutor capitalises the letter after a full stop only on the page the
// stop stands on: a sentence that begins on the next page must be written
// with its capital.
TEST(CourseCompiler, ASentenceOnTheNextPageAfterAFullStopMustBeWrittenCapital) {
  const std::string pageOne = Repeat("Una línea.\n", 14);  // rows 1 to 14 of page 1
  const std::string fault =
      "exercises/12.txt:18: the sentence after this full stop begins on the next page, where the tutor "
      "does not capitalise it: write its first letter as a capital";
  struct PageCase {
    const char* name;
    std::string text;
    bool refused;
  };
  const std::vector<PageCase> cases = {
      {"small letter on the next page", pageOne + "Fin{.:108}\nluego sigue.", true},
      {"capital on the next page", pageOne + "Fin{.:108}\nLuego sigue.", false},
      {"small letter on the same page", pageOne + "Fin{.:108} luego sigue.", false},
  };
  for (const PageCase& c : cases) {
    TempDir dir;
    CopyFixture(dir.path());
    WriteFile(dir.path() / "exercises/12.txt", Exercise("?|!|.|,", c.text));
    const std::vector<std::string> faults = Faults(dir.path());
    const bool refused = std::find(faults.begin(), faults.end(), fault) != faults.end();
    EXPECT_EQ(refused, c.refused) << c.name;
    const bool otherStopFault = std::any_of(faults.begin(), faults.end(), [](const std::string& f) {
      return f.find("full stop") != std::string::npos;
    });
    EXPECT_EQ(otherStopFault, c.refused) << c.name;
  }
}

TEST(CourseCompiler, FilesHaveTheLayoutTheTutorReads) {
  TempDir dir;
  CopyFixture(dir.path());
  coursec::Course course;
  ASSERT_EQ(Faults(dir.path(), &course), std::vector<std::string>{});
  coursec::FileMap files = coursec::CompileCourse(course);

  const std::string& catalogue = files["GF_EXA.DAT"];
  ASSERT_EQ(catalogue.size(), 12u * 553u);
  // Exercise 11: letters "+", four blanks, codes left-justified with "■5b".
  const std::string r10 = catalogue.substr(10 * 553, 553);
  EXPECT_EQ(r10.substr(0, 2), std::string("\x01+", 2));
  EXPECT_EQ(r10.substr(41, 5), std::string("\x04++ +", 5));
  EXPECT_EQ(r10.substr(297, 13),
            "\x0C"
            "98 98 98 \xFE"
            "5b");
  // Exercise 6: "rr" is stored as 0xFC.
  EXPECT_EQ(catalogue.substr(5 * 553 + 41, 3), "\x02\xFCr");

  // Texts: CR LF lines, a "■" line after each section, blanks as the tutor finds them.
  const std::string& texts = files["GF_EJER.TXT"];
  EXPECT_EQ(std::count(texts.begin(), texts.end(), '\xFE'), 12 + 0);
  EXPECT_NE(texts.find("La canci\xFDo\xFDn del \xFD"
                       "a\xFDrbol"),
            std::string::npos);
  EXPECT_NE(texts.find("\xFD_\xFD"
                       "D\xA2nde est\xA0s\xFD_\xFD"),
            std::string::npos);
  EXPECT_EQ(texts.substr(texts.size() - 3), "\xFE\r\n");

  // Rule cards: placed by the ladder, as many records as the highest.
  const std::string& rules = files["REGLAS.DAT"];
  ASSERT_EQ(rules.size(), 135u * 512u);
  const std::string card20 = rules.substr((27 - 1) * 512, 512);  // rule 20 is record 27
  EXPECT_EQ(card20.substr(1, 18), "Palabras de uso co");
  const std::string card7 = rules.substr((7 - 1) * 512, 512);
  EXPECT_NE(card7.find("invierno\xFEsin excepciones (*)"), std::string::npos);
  EXPECT_EQ(rules.substr(0, 512), std::string(512, '\0'));

  // Practices: sections aligned with the records, the key first.
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    std::string all = files["GF_PRAC.TXT"];
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t end = all.find("\r\n", at);
      out.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }();
  std::vector<std::vector<std::string>> sections(1);
  for (const std::string& l : lines) {
    if (l.empty()) {
      sections.emplace_back();
    } else {
      sections.back().push_back(l);
    }
  }
  ASSERT_EQ(sections.size(), 135u);
  EXPECT_EQ(sections[2], (std::vector<std::string>{"bb", "Canta_a y baila_a."}));
  EXPECT_EQ(sections[51 - 1],
            (std::vector<std::string>{"\xFC\xFC", "Un anti_obo y un auto_etrato."}));  // rule 42
  EXPECT_TRUE(sections[0].empty());

  // Help: arrows as "#" escapes; pictures: CR LF.
  EXPECT_NE(files["Ejerc1.Hlp"].find("#27 o #24"), std::string::npos);
  EXPECT_EQ(files["GF_PRES.SCR"].size(), 4000u);
  EXPECT_EQ(files["N#1.Fts"].find('\n'), files["N#1.Fts"].find('\r') + 1);
}

TEST(CourseCompiler, DecompiledFixtureCompilesToTheSameBytes) {
  TempDir dir;
  CopyFixture(dir.path() / "src");
  coursec::Course course;
  ASSERT_EQ(Faults(dir.path() / "src", &course), std::vector<std::string>{});
  const coursec::FileMap first = coursec::CompileCourse(course);
  std::string error;
  ASSERT_TRUE(coursec::WriteFiles(first, dir.path() / "out", &error)) << error;

  Diagnostics d;
  const coursec::SourceFiles sources = coursec::Decompile(dir.path() / "out", d);
  EXPECT_FALSE(d.HasErrors());
  ASSERT_TRUE(coursec::WriteFiles(sources, dir.path() / "again", &error)) << error;
  coursec::Course again;
  ASSERT_EQ(Faults(dir.path() / "again", &again), std::vector<std::string>{});
  const coursec::FileMap second = coursec::CompileCourse(again);
  // With equal counts and each name of the first set found in the second, neither set can have a
  // file that the other lacks.
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) {
    EXPECT_TRUE(second.count(name) && second.at(name) == bytes) << name;
  }
}

TEST(CourseCompiler, LayoutFollowsTheTutorsPages) {
  // A paragraph of 20 rows: 15 on page 1, 5 on page 2; a text ending on row
  // 20 makes the closing line open one more page.
  std::vector<std::string> twenty(20, "una fila");
  const coursec::SectionLayout a = coursec::LayOutSection(twenty);
  EXPECT_EQ(a.pages, 2);
  EXPECT_EQ(a.rows[15].page, 2);
  EXPECT_EQ(a.rows[15].row, 6);
  const coursec::SectionLayout b = coursec::LayOutSection(std::vector<std::string>(15, "x"));
  EXPECT_EQ(b.pages, 2);
  // A lone mark highlights nothing; a pair highlights what lies between.
  const auto cells = coursec::CellsOf(
      "ab\xFD"
      "cd\xFD"
      "e\xFD"
      "f");
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ((std::vector<bool>{cells[0].highlighted, cells[2].highlighted, cells[3].highlighted,
                               cells[4].highlighted, cells[5].highlighted}),
            (std::vector<bool>{false, true, true, false, false}));
}

TEST(CoursecProgram, BrokenCourseWritesNothingAndReportsFileLine) {
  const std::string bin = BinDir().string();
  TempDir dir;
  CopyFixture(dir.path() / "src");
  WriteFile(dir.path() / "src/exercises/05.txt", Exercise("r|rr", "La {r:37}osa y el pe{rr:41x}o."));
  const std::string command = bin + "/coursec build " + (dir.path() / "src").string() + " " +
                              (dir.path() / "out").string() + " 2>" + (dir.path() / "err").string();
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_TRUE(!fs::exists(dir.path() / "out") || fs::is_empty(dir.path() / "out"));
  EXPECT_NE(ReadFile(dir.path() / "err")
                .find((dir.path() / "src/exercises/05.txt").string() +
                      ":4: rule code \"41x\": a rule code ends in at most one letter a to e"),
            std::string::npos)
      << ReadFile(dir.path() / "err");

  // Fixed, it builds into the same folder.
  WriteFile(dir.path() / "src/exercises/05.txt", Exercise("r|rr", "La {r:37}osa y el anti{rr:42}obo."));
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.path() / "err");
  EXPECT_EQ(fs::file_size(dir.path() / "out/GF_EXA.DAT"), 12u * 553u);
}

}  // namespace

namespace {

// An underscore drawn into the background would be counted as a blank during answer entry, where
// no answer belongs to it.
TEST(CourseCompiler, PageBackgroundMustNotShowABlankInTheBox) {
  TempDir dir;
  CopyFixture(dir.path());
  std::string screen = ReadFile(dir.path() / "screen/GF_PRES.txt");
  // Row 10 of the drawing, column 10: inside the exercise box.
  std::size_t at = screen.find("drawing:\n") + 9;
  // "drawing:" and its line feed are 9 bytes, so the search starts at row 1; nine line feeds later
  // it stands at the start of row 10.
  for (int row = 1; row < 10; ++row) at = screen.find('\n', at) + 1;
  // Takes the first gap of three spaces and overwrites one of them, so the row keeps its width and
  // the rest of the drawing does not move.
  screen.replace(screen.find("   ", at), 1, "_");
  WriteFile(dir.path() / "screen/GF_PRES.txt", screen);
  const std::vector<std::string> faults = Faults(dir.path());
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].rfind("screen/GF_PRES.txt:0: the cell at column ", 0), 0u) << faults[0];
  EXPECT_NE(faults[0].find(", row 10 would be taken for a blank"), std::string::npos) << faults[0];
}

}  // namespace

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += "  " + l + "\n";
  return all;
}

TEST(CourseCompiler, RawControlBytesOfASourceAreShownEscaped) {
  // Each source echoes a piece of itself into a diagnostic; a terminal must
  // get none of its control bytes (ESC, BEL, CSI as C1, a bidi override) nor
  // bytes that are not UTF-8.
  const std::vector<BrokenCase> cases = {
      {"ESC in a rule code", "exercises/01.txt", Exercise("b|v", "ha{b:\x1b[2J}ía"),
       "exercises/01.txt:4: rule code \"\\x1B[2J\": a rule code is a number 1 to 109 with an optional "
       "letter a to e"},
      {"C1 CSI and a bidi override in a rule code", "exercises/01.txt",
       Exercise("b|v", "ha{b:1\xc2\x9b\xe2\x80\xae}ía"),
       "exercises/01.txt:4: rule code \"1\\u009B\\u202E\": a rule code ends in at most one letter a to e"},
      {"BEL as a pixel", "pictures/Libro.fts", "0000\n00\a0\n0000\n",
       "pictures/Libro.fts:2: \"\\x07\" is not a pixel: use 0 (none), 1-9 and :;<=>? (colours 10-15)"},
      {"a byte that is not UTF-8", "pictures/Libro.fts",
       "0000\n00\xff"
       "0\n0000\n",
       "pictures/Libro.fts:2: \"\\xFF\" is not a pixel: use 0 (none), 1-9 and :;<=>? (colours 10-15)"},
  };
  for (const BrokenCase& c : cases) {
    TempDir dir;
    CopyFixture(dir.path());
    WriteFile(dir.path() / c.file, c.content);
    const std::vector<std::string> faults = Faults(dir.path());
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.expected), faults.end())
        << c.name << "\nexpected: " << c.expected << "\ngot:\n"
        << Joined(faults);
    for (const std::string& f : faults) {
      for (unsigned char b : f) EXPECT_FALSE(b < 0x20 || b == 0x7F || b == 0xFF) << c.name << ": " << f;
    }
  }
}

TEST(CourseCompiler, ASourceThatIsNotAFileSaysWhatItIs) {
  struct Case {
    const char* file;
    bool fifo;  // else a folder
    const char* expected;
  };
  const Case cases[] = {
      {"exercises/01.txt", false, "exercises/01.txt:0: is a folder, not a file"},
      {"exercises/02.txt", true, "exercises/02.txt:0: is a named pipe (FIFO), not a file"},
      {"rules/otras.txt", false, "rules/otras.txt:0: is a folder, not a file"},
      {"help/Ejerc1.txt", true, "help/Ejerc1.txt:0: is a named pipe (FIFO), not a file"},
      {"screen/GF_PRES.txt", false, "screen/GF_PRES.txt:0: is a folder, not a file"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    CopyFixture(dir.path());
    const fs::path path = dir.path() / c.file;
    fs::remove(path);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << c.file;
    } else {
      fs::create_directories(path / "sub");
    }
    // Opening a FIFO would block: the compiler never opens one.
    const std::vector<std::string> faults = Faults(dir.path());
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.expected), faults.end()) << c.file << "\ngot:\n"
                                                                                 << Joined(faults);
    for (const std::string& f : faults) EXPECT_EQ(f.find("letters:"), std::string::npos) << f;
  }
}

TEST(CoursecProgram, ShowsTheFirstDiagnosticsAndSaysHowManyWereLeftOut) {
  TempDir dir;
  CopyFixture(dir.path() / "src");
  // 3000 blanks without a rule in one paragraph, each its own fault.
  WriteFile(dir.path() / "src/exercises/01.txt", Exercise("b|v", Repeat("{b} ", 3000)));
  const std::string command = BinDir().string() + "/coursec check " + (dir.path() / "src").string() + " 2>" +
                              (dir.path() / "err").string();
  EXPECT_NE(std::system(command.c_str()), 0);
  std::istringstream err(ReadFile(dir.path() / "err"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), Diagnostics::kKept + 2) << Joined(lines);
  EXPECT_NE(lines[0].find("exercises/01.txt:4: the blank {b} names no rule"), std::string::npos) << lines[0];
  // The closing lines: how many were left out, and how many faults in all.
  const std::string& leftOut = lines[Diagnostics::kKept];
  EXPECT_EQ(leftOut.rfind("coursec: ", 0), 0u) << leftOut;
  EXPECT_NE(leftOut.find(" more diagnostics left out (only the first 50 are shown)"), std::string::npos)
      << leftOut;
  const int more = std::atoi(leftOut.c_str() + 9);
  EXPECT_GE(more, 3000 - 50);
  EXPECT_NE(lines.back().find(std::to_string(50 + more) + " faults in "), std::string::npos) << lines.back();
}

}  // namespace

namespace {

TEST(CourseCompiler, APictureMustFitTheRowsItsMessageLeaves) {
  // A picture of `rows` drawn rows (and the closing line, never drawn) with
  // pixels on the rows from `from` to `to` - 1.
  const auto picture = [](int from, int to, int rows) {
    std::string text;
    // Rows outside the range are empty but still present, which lets a case place a drawing lower
    // or leave space beneath it.
    for (int r = 0; r < rows; ++r) text += r >= from && r < to ? "001100\n" : "000000\n";
    return text + "000000\n";
  };
  const struct {
    const char* file;
    int from, to, rows;
    std::string expected;  // empty: no fault about the picture
  } cases[] = {
      {"pictures/N#1.fts", 0, 38, 38, ""},
      {"pictures/N#1.fts", 0, 39, 39,
       "pictures/N#1.fts:39: the picture is 39 rows high; the stage-end message leaves it 38 (on CGA) "
       "before its next line of text"},
      // Empty rows below the drawing do not count.
      {"pictures/N#1.fts", 2, 38, 60, ""},
      {"pictures/Saludo.fts", 0, 51, 51,
       "pictures/Saludo.fts:51: the picture is 51 rows high; the praise for a grade above 85 leaves it 50 "
       "(on CGA) before its next line of text"},
      {"pictures/Libro.fts", 7, 38, 38, ""},
      {"pictures/Libro.fts", 3, 30, 30,
       "pictures/Libro.fts:4: the picture draws on its row 3; the advice to read the rules has a line of "
       "text down to row 6 (on CGA): leave the first 7 rows empty"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    CopyFixture(dir.path());
    WriteFile(dir.path() / c.file, picture(c.from, c.to, c.rows));
    const std::vector<std::string> faults = Faults(dir.path());
    // The full list is compared, so a changed picture must cause its one fault and nothing else.
    const std::vector<std::string> expected =
        c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
    EXPECT_EQ(faults, expected) << c.file << " " << c.from << "-" << c.to << " of " << c.rows;
  }
}

}  // namespace

namespace {

using namespace coursec_test;

// The kinds of the fixture's exercises, as kinds.txt writes them, with the
// exercise `number` (1-12) given `kind` instead.
std::string KindsWith(int number, const std::string& kind) {
  const char* first[] = {"letters", "letters", "letters", "letters", "letters",  "letters",
                         "letters", "letters", "accents", "accents", "capitals", "punctuation"};
  std::string out = "# kinds of the test course\n";
  for (int i = 1; i <= 12; ++i) {
    out += (i < 10 ? "0" : "") + std::to_string(i) + " " + (i == number ? kind : first[i - 1]) + "\n";
  }
  return out;
}

std::vector<std::string> CourseFaults(const fs::path& dir) {
  Diagnostics d;
  coursec::Course course = coursec::ReadCourse(dir, d);
  coursec::CheckCourse(course, d);
  std::vector<std::string> lines;
  for (const auto& diagnostic : d.All()) lines.push_back(diagnostic.Format());
  return lines;
}

std::string Listed(const std::vector<std::string>& faults) {
  std::string all;
  for (const auto& f : faults) all += "  " + f + "\n";
  return all;
}

// Each case gives exercise 1 a kind and a text; the fault it must get, or ""
// where the text holds no fault of its blanks.
TEST(SecondCourseKinds, EachKindRefusesWhatItCannotAsk) {
  struct KindCase {
    const char* name;
    std::string kind, letters, text, expected;
  };
  const std::string ex1 = "exercises/01.txt:4: ";
  const std::vector<KindCase> cases = {
      {"form choice without its right form", "forms", "formas", "No sé {por qué=porque|porqué:3} llora.",
       ex1 + "the blank offers \"porque\", \"porqué\" but not its right form \"por qué\""},
      {"form choice in no group", "forms", "formas", "No sé {por qué:3} llora.",
       ex1 +
           "no \"forms:\" group holds \"por qué\", so the blank would not offer its right form: declare the "
           "group or write {por qué=FORM|FORM...}"},
      {"form choice of one form", "forms", "formas", "No sé {por qué=por qué:3} llora.",
       ex1 + "a form choice offers two to four forms, not 1"},
      {"row laid out for its longest form", "forms", "formas", Repeat("x", 60) + " {a=a|aaaaaaaaaaaaa:3} y",
       ""},
      {"row too long for its longest form", "forms", "formas",
       Repeat("x", 15) + "{a=a|" + Repeat("b", 60) + ":3}",
       ex1 +
           "a row of 16 columns no longer fits in 71 columns once its blanks hold their longest forms (75): "
           "break the text earlier with \"·\""},
      {"c before a sounds k", "letters c|z|s", "c|z|s", "La {c:3}asa y la ca{z:3}a.",
       ex1 + "the blank of \"casa\" decides nothing: a c before a, o, u, a consonant or the end of a word "
             "sounds "
             "k for every speaker"},
      {"c, z and s where they are doubts", "letters c|z|s", "c|z|s",
       "pe{c:3}es, ca{z:3}a, ca{s:3}a, {c:3}ine, lápi{z:3}, pe{z:3}", ""},
      {"x between vowels", "letters x|s", "x|s", "Un e{x:3}amen.",
       ex1 +
           "the blank of \"examen\" decides nothing: between vowels an x is heard as ks, so the ear tells it "
           "from s"},
      {"x and s before a consonant", "letters x|s", "x|s", "e{x:3}cursión, e{s:3}trella, {x:3}ilófono", ""},
      {"m before a vowel", "letters m|n", "m|n", "La ca{m:3}a.",
       ex1 +
           "the blank of \"cama\" decides nothing: before \"a\" the ear tells m from n; they are alike only "
           "before p, b, v, m, n, f and at the end of a word"},
      {"m and n where they are doubts", "letters m|n", "m|n", "ta{m:3}bién, e{n:3}viar, hi{m:3}no, álbu{m:3}",
       ""},
      {"h after c", "hnone", "h", "Un c{h:3}ocolate.",
       ex1 + "the blank of \"chocolate\" decides nothing: after \"c\" an h makes \"ch\", which is heard"},
      {"no h before a consonant", "hnone", "h", "Un pan{_:3}tano.",
       ex1 + "the blank of \"pantano\" decides nothing: an h stands only before a vowel or after one at the "
             "end "
             "of a word, so no h here is no doubt"},
      {"h and none where they are doubts", "hnone", "h",
       "{H:3}ay {_:3}ahí un {h:3}ueso. ¡A{h:3}, des{h:3}acer, {_:3}echo!", ""},
      {"quotation marks in turn", "punctuation2", "formas", "{«:3}Hola{«:3}",
       ex1 + "this \"«\" would be shown as \"»\": the \"«\" of line 4 is not closed yet"},
      {"a closing parenthesis first", "punctuation2", "signos", "Hola{):3} y",
       ex1 + "this \")\" would be shown as \"(\": parentheses open and close in turn"},
      {"every new sign", "punctuation2", "signos",
       "Dijo{::3} {«:3}Ven{»:3}{.:3} La Sra{.abr:3} Gil {(:3}mi tía{):3} llegó{;:3} luego{...:3}", ""},
  };
  for (const KindCase& c : cases) {
    TempDir dir;
    CopyFixture(dir.path());
    WriteFile(dir.path() / "kinds.txt", KindsWith(1, c.kind));
    WriteFile(dir.path() / "exercises/01.txt", Exercise(c.letters, c.text));
    std::vector<std::string> blankFaults;
    for (const std::string& f : CourseFaults(dir.path())) {
      // Rule 3's card is a letter card: that it does not fit another kind is
      // beside the point here.
      if (f.rfind("exercises/01.txt", 0) == 0) blankFaults.push_back(f);
    }
    if (c.expected.empty()) {
      EXPECT_EQ(blankFaults, std::vector<std::string>{}) << c.name;
    } else {
      EXPECT_NE(std::find(blankFaults.begin(), blankFaults.end(), c.expected), blankFaults.end())
          << c.name << "\nexpected: " << c.expected << "\ngot:\n"
          << Listed(blankFaults);
    }
  }
}

TEST(SecondCourseKinds, KindsFileFaultsAreSaid) {
  struct KindsCase {
    const char* name;
    std::string kinds, expected;
  };
  const std::vector<KindsCase> cases = {
      {"unknown kind", KindsWith(2, "vowels"),
       "kinds.txt:3: the kind is one of letters, accents, capitals, punctuation, hnone, forms, punctuation2"},
      {"exercise missing", "01 letters\n", "kinds.txt:0: exercise 2 has no kind"},
      {"exercise named twice", KindsWith(0, "") + "03 letters\n",
       "kinds.txt:14: exercise 03 has its kind already (line 4)"},
      {"letters that disagree", KindsWith(1, "letters c|z|s"),
       "kinds.txt:0: exercise 1 names the letters \"c|z|s\", its text \"b|v\""},
  };
  for (const KindsCase& c : cases) {
    TempDir dir;
    CopyFixture(dir.path());
    WriteFile(dir.path() / "kinds.txt", c.kinds);
    const std::vector<std::string> faults = CourseFaults(dir.path());
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.expected), faults.end())
        << c.name << "\nexpected: " << c.expected << "\ngot:\n"
        << Listed(faults);
  }
}

// A course with kinds.txt compiles GF_TIPOS.TXT, and its form choices into
// GF_FORM.TXT (one group a line) and answer codes that name group and form.
TEST(SecondCourseKinds, FilesOfTheNewKinds) {
  TempDir dir;
  CopyFixture(dir.path());
  std::string kinds = KindsWith(1, "forms");
  kinds.replace(kinds.find("02 letters"), 10, "02 hnone");
  WriteFile(dir.path() / "kinds.txt", kinds);
  WriteFile(dir.path() / "exercises/01.txt",
            "letters: formas\nforms: porque|por qué|porqué|por que\nforms: sino|si no\n---\n"
            "{Por qué:5} llora? No {sino:5} ríe, {porque=porque|por qué|porqué|por que:5} sí.\n");
  WriteFile(dir.path() / "exercises/02.txt", "letters: h\n---\n{H:6}ay {_:6}ahí un {h:6}ueso.\n");
  WriteFile(dir.path() / "rules/formas.txt",
            "kind: forms\nforms: también|tan bien\nrule 5\nstatement: Regla.\nexamples: también\n"
            "practice: Yo {también} y {tan bien}.\n");
  WriteFile(dir.path() / "rules/h.txt",
            "kind: hnone\nrule 6\nstatement: Regla.\nexamples: hueso\npractice: Un {h}ueso, {_}ahí.\n");
  coursec::Course course;
  const std::vector<std::string> faults = CourseFaults(dir.path());
  ASSERT_EQ(faults, std::vector<std::string>{});
  Diagnostics d;
  course = coursec::ReadCourse(dir.path(), d);
  coursec::FileMap files = coursec::CompileCourse(course);

  EXPECT_EQ(
      files["GF_TIPOS.TXT"],
      "01 forms\r\n02 hnone\r\n03 letters ll|y\r\n04 letters ll|y\r\n05 letters r|rr\r\n06 letters r|rr\r\n"
      "07 letters g|j\r\n08 letters g|j\r\n09 accents\r\n10 accents\r\n11 capitals\r\n12 punctuation\r\n");
  // Groups in the order met: the capitalised group is a group of its own.
  EXPECT_EQ(files["GF_FORM.TXT"],
            "Porque|Por qu\x82|Porqu\x82|Por que\r\nsino|si no\r\nporque|por qu\x82|porqu\x82|por que\r\n"
            "tambi\x82n|tan bien\r\n");
  const std::string& catalogue = files["GF_EXA.DAT"];
  // Group 0 form 1, group 1 form 0, group 2 form 0; h, none, h.
  EXPECT_EQ(catalogue.substr(41, 4), std::string("\x03\x22\x25\x29", 4));
  EXPECT_EQ(catalogue.substr(553 + 41, 4), std::string("\x03H h", 4));
  EXPECT_EQ(catalogue.substr(297, 4), std::string("\x09"
                                                  "5  ",
                                                  4));
  EXPECT_NE(files["GF_EJER.TXT"].find("_ llora? No _ r\xA1"
                                      "e, _ s\xA1."),
            std::string::npos);
  const std::string& practice = files["GF_PRAC.TXT"];
  EXPECT_NE(practice.find("\x2D\x2E\r\nYo _ y _.\r\n"), std::string::npos);
  EXPECT_NE(practice.find("h \r\nUn _ueso, _ah\xA1.\r\n"), std::string::npos);
}

}  // namespace

namespace {

using namespace coursec_test;

// stages.txt: the title screen's "usando: ..." and the stage's end, one
// line of GF_ETAPA.TXT each in exercise order; a broken line is said.
TEST(SecondCourseKinds, StagesGiveTheTitleAndStageTexts) {
  std::string stages = "# texts\n";
  for (int i = 12; i >= 1; --i) {
    stages += (i < 10 ? "0" : "") + std::to_string(i) + " uso " + std::to_string(i) + " | etapa " +
              std::to_string(i) + "\n";
  }
  stages.replace(stages.find("01 uso 1 | etapa 1"), 18, "01 h o nada | última etapa de la h");
  TempDir dir;
  CopyFixture(dir.path());
  WriteFile(dir.path() / "stages.txt", stages);
  Diagnostics d;
  coursec::Course course = coursec::ReadCourse(dir.path(), d);
  coursec::CheckCourse(course, d);
  ASSERT_FALSE(d.HasErrors());
  const std::string compiled = coursec::CompileCourse(course)["GF_ETAPA.TXT"];
  EXPECT_EQ(compiled.substr(0, compiled.find("\r\n", compiled.find("\r\n") + 2) + 2),
            "h o nada|\xA3ltima etapa de la h\r\nuso 2|etapa 2\r\n");

  const std::vector<std::pair<std::string, std::string>> broken = {
      {"13 uso | etapa\n", "stages.txt:1: a line is \"NN USE | STAGE\" with NN from 01 to 12"},
      {"01 uso sin etapa\n", "stages.txt:1: a line is \"NN USE | STAGE\" with NN from 01 to 12"},
      {"01 a | b\n01 c | d\n", "stages.txt:2: exercise 01 has its texts already (line 1)"},
      {"01 a | b\n", "stages.txt:0: exercise 2 has no texts"},
      {"01 " + std::string(31, 'u') + " | b\n",
       "stages.txt:1: the use takes 1 to 30 characters and the stage 1 to 60"},
  };
  for (const auto& [text, expected] : broken) {
    WriteFile(dir.path() / "stages.txt", text);
    Diagnostics faults;
    coursec::ReadCourse(dir.path(), faults);
    std::vector<std::string> lines;
    for (const auto& f : faults.All()) lines.push_back(f.Format());
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << text;
  }
}

}  // namespace
