// Checking the course against everything the tutor relies on, and writing
// the code page 437 files the tutor reads.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/coursec/course.h"
#include "tools/coursec/diagnostics.h"

namespace coursec {

// Output file name -> its bytes.
using FileMap = std::map<std::string, std::string>;

// The groups of forms that the form choices offer, in the order of
// GF_FORM.TXT (line 1 is group 0). A form choice's answer code is
// kFirstFormCode + 4 * group + form (form 0 to 3 within its group).
inline constexpr int kFirstFormCode = 0x21;
inline constexpr std::size_t kMaxFormGroups = 55;  // codes up to 0xFC
std::vector<std::vector<std::string>> FormGroups(const Course& course);

// The course-wide checks: blanks, pages, rule codes and cards, practices,
// answers the exercises can produce, the page background.
void CheckCourse(const Course& course, Diagnostics& diagnostics);

// The compiled files (GF_EXA.DAT, GF_EJER.TXT, REGLAS.DAT, GF_PRAC.TXT,
// GF_PRES.SCR, the help pages and the pictures) of a checked course.
FileMap CompileCourse(const Course& course);

// The solved texts (every blank filled with its answer), one text a line,
// for the spelling check: exercises, rule cards, practices.
std::string SolvedTexts(const Course& course);

// Why the learner cannot give `code` at a blank that shows `cell` in the
// exercise `index` (0-11) of `course`; empty when they can. A letter
// practice accepts only the keys of the letters: no space bar, no Enter.
std::string Unanswerable(const Course& course, int index, char code, char cell, bool practice);

// Writes the files into `out` so that none is left half written: all go
// into a fresh folder inside `out` first and are then moved into place.
[[nodiscard]] bool WriteFiles(const FileMap& files, const std::filesystem::path& out, std::string* error);

}  // namespace coursec
