// The bundled courses: they compile without a fault, the first decompiles
// to sources that compile to the same bytes, their solved texts are Spanish
// that the dictionary knows, and each course folder holds every file the
// tutor opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/coursec_test_util.h"
#include "tools/coursec/decompile.h"

namespace {

using namespace coursec_test;

fs::path Course() { return SourceDir() / "course"; }
// Both bundled courses' sources.
const std::array<const char*, 2> kCourses = {"course", "course2"};

fs::path Course2Dir() {
  const char* dir = std::getenv("GRAFOLIN_COURSE2_DIR");
  return dir ? fs::path(dir) : fs::path(GRAFOLIN_TEST_COURSE2_DIR);
}

// Fills `course` even when it returns false. Every diagnostic is appended to `faults`, which is
// never cleared, so warnings can stand there after a successful load; only errors make the result
// false.
bool Load(const fs::path& dir, coursec::Course* course, std::string* faults) {
  coursec::Diagnostics d;
  *course = coursec::ReadCourse(dir, d);
  coursec::CheckCourse(*course, d);
  for (const auto& diagnostic : d.All()) *faults += diagnostic.Format() + "\n";
  return !d.HasErrors();
}

TEST(BundledCourse, CompilesWithoutFault) {
  for (const char* name : kCourses) {
    coursec::Course course;
    std::string faults;
    EXPECT_TRUE(Load(SourceDir() / name, &course, &faults)) << name << "\n" << faults;
  }
}

// The second course names its kinds; each exercise has 50 to 85 blanks.
TEST(BundledCourse, SecondCourseHasItsKindsAndBlanks) {
  coursec::Course course;
  std::string faults;
  ASSERT_TRUE(Load(SourceDir() / "course2", &course, &faults)) << faults;
  EXPECT_TRUE(course.hasKinds);
  for (const coursec::Exercise& e : course.exercises) {
    EXPECT_GE(e.BlankCount(), 50) << e.file;
    EXPECT_LE(e.BlankCount(), 85) << e.file;
  }
}

TEST(BundledCourse, DecompilesToSourcesThatGiveTheSameBytes) {
  coursec::Course course;
  std::string faults;
  ASSERT_TRUE(Load(Course(), &course, &faults)) << faults;
  const coursec::FileMap first = coursec::CompileCourse(course);
  TempDir dir;
  std::string error;
  ASSERT_TRUE(coursec::WriteFiles(first, dir.path() / "out", &error)) << error;
  coursec::Diagnostics d;
  const coursec::SourceFiles sources = coursec::Decompile(dir.path() / "out", d);
  ASSERT_FALSE(d.HasErrors());
  ASSERT_TRUE(coursec::WriteFiles(sources, dir.path() / "src", &error)) << error;
  coursec::Course again;
  ASSERT_TRUE(Load(dir.path() / "src", &again, &faults)) << faults;
  const coursec::FileMap second = coursec::CompileCourse(again);
  for (const auto& [name, bytes] : first) {
    // The count comes first because at() throws on a name that is absent; this way a file lost on
    // the way is reported by name and the loop goes on.
    EXPECT_TRUE(second.count(name) && second.at(name) == bytes) << name;
  }
}

// Every card of the first course is reached by a blank of some exercise,
// but those of what the ear settles between vowels, and every card's words
// to watch go on its statement in a small letter.
TEST(BundledCourse, EveryCardButTheEarsIsReachedAndItsWatchLineStartsSmall) {
  coursec::Course course;
  std::string faults;
  ASSERT_TRUE(Load(Course(), &course, &faults)) << faults;
  std::set<int> reached;
  for (const coursec::Exercise& e : course.exercises) {
    for (const coursec::Paragraph& p : e.paragraphs) {
      for (const coursec::Blank& b : p.blanks) {
        if (b.rule) reached.insert(coursec::RecordOf(*b.rule));
      }
    }
  }
  const std::set<int> byTheEar = {37, 45, 46, 49, 50};
  for (const coursec::Card& card : course.cards) {
    const std::string code = coursec::SourceText(card.code);
    EXPECT_EQ(reached.count(card.Record()) == 0, byTheEar.count(card.code.number) != 0)
        << "card " << code << (reached.count(card.Record()) ? " is reached" : " is reached by no exercise");
    if (card.watch.empty()) continue;
    // Code page 437: a-z, or a small letter with an accent (0x81-0x8D, 0x91,
    // 0x93-0x98, 0xA0-0xA4).
    const auto first = static_cast<unsigned char>(card.watch[0]);
    const bool small = (first >= 'a' && first <= 'z') || (first >= 0x81 && first <= 0x8D) || first == 0x91 ||
                       (first >= 0x93 && first <= 0x98) || (first >= 0xA0 && first <= 0xA4);
    EXPECT_TRUE(small) << "the watch line of card " << code << " starts with byte " << int(first);
  }
}

std::set<std::string> AllowedWords(const fs::path& course) {
  std::set<std::string> words;
  std::istringstream in(ReadFile(course / "allowed-words.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    words.insert(line.substr(0, line.find_first_of(" \t#")));
  }
  return words;
}

TEST(BundledCourse, SolvedTextsAreKnownToTheSpanishDictionary) {
  if (std::system("command -v hunspell >/dev/null 2>&1") != 0 ||
      !fs::exists("/usr/share/hunspell/es_ES.dic")) {
    GTEST_FAIL()
        << "hunspell with the es_ES dictionary is not installed (scripts/install-deps.sh installs it): "
           "this test cannot run";
  }
  for (const char* name : kCourses) {
    SCOPED_TRACE(name);
    const fs::path source = SourceDir() / name;
    // The spelling is checked whatever other faults the course has.
    coursec::Course course;
    std::string faults;
    Load(source, &course, &faults);
    TempDir dir;
    std::string solved = coursec::SolvedTexts(course);
    // The forced break and the double arrow are layout, not words; the rule
    // cards name letters ("con b") and pieces of words ("-aba", "bi-"), which
    // are not words either.
    for (std::size_t at = solved.find("·"); at != std::string::npos; at = solved.find("·")) {
      solved.replace(at, std::string("·").size(), " ");
    }
    std::replace(solved.begin(), solved.end(), '=', ' ');
    std::string words;
    std::istringstream tokens(solved);
    for (std::string line; std::getline(tokens, line);) {
      std::istringstream in(line);
      for (std::string token; in >> token;) {
        std::size_t letters = 0;
        for (unsigned char c : token) letters += std::isalpha(c) || (c >= 0xC0);
        if (token.find('-') != std::string::npos || letters <= 2) continue;
        words += token + " ";
      }
      words += "\n";
    }
    WriteFile(dir.path() / "solved.txt", words);
    const std::string command = "hunspell -i UTF-8 -d es_ES -l < " + (dir.path() / "solved.txt").string() +
                                " > " + (dir.path() / "unknown.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::set<std::string> allowed = AllowedWords(source);
    std::set<std::string> unknown;
    std::istringstream in(ReadFile(dir.path() / "unknown.txt"));
    for (std::string word; std::getline(in, word);) {
      if (!allowed.count(word)) unknown.insert(word);
    }
    std::string list;
    for (const std::string& w : unknown) list += "  " + w + "\n";
    EXPECT_TRUE(unknown.empty()) << "words hunspell does not know (fix them, or add them to " << name
                                 << "/allowed-words.txt once reviewed):\n"
                                 << list;
  }
}

TEST(BundledCourse, CourseFolderHoldsEveryFileTheTutorOpens) {
  const std::string dir = CourseDir().string();
  const std::array<const char*, 29> names = {
      "ATT.BGI",     "CGA.BGI",     "EGAVGA.BGI",  "HERC.BGI",    "IBM8514.BGI", "PC3270.BGI",
      "GOTH.CHR",    "LITT.CHR",    "SANS.CHR",    "TRIP.CHR",    "GF_EXA.DAT",  "REGLAS.DAT",
      "DIPLOMA.FTS", "LIBRO.FTS",   "N#1.FTS",     "SALUDO.FTS",  "EJERC1.HLP",  "EJERC3.HLP",
      "EJERC5.HLP",  "EJERC7.HLP",  "EJERC9.HLP",  "EJERC11.HLP", "EJERC12.HLP", "GF_PRAC.HLP",
      "GF_PRES.SCR", "DEFAULT.FNT", "GF_EJER.TXT", "GF_PRAC.TXT", "CABALLO.FTS"};
  std::set<std::string> present;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    present.insert(name);
  }
  for (const char* name : names) EXPECT_TRUE(present.count(name)) << name << " is missing from " << dir;

  // The second course: the same files, and its kinds and forms.
  std::set<std::string> second;
  for (const auto& entry : fs::directory_iterator(Course2Dir(), ec)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    second.insert(name);
  }
  for (const char* name : names)
    EXPECT_TRUE(second.count(name)) << name << " is missing from " << Course2Dir();
  for (const char* name : {"GF_TIPOS.TXT", "GF_FORM.TXT", "GF_ETAPA.TXT"}) {
    EXPECT_TRUE(second.count(name)) << name << " is missing from " << Course2Dir();
  }
}

}  // namespace
