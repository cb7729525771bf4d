// Checking the course against everything the tutor relies on, and writing
// the code page 437 files the tutor reads.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tools/coursec/course.h"
#include "tools/coursec/diagnostics.h"

namespace coursec {

// Output file name -> its bytes.
using FileMap = std::map<std::string, std::string>;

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
// exercise `index` (0-11); empty when they can. A practice accepts only the
// keys of the letters: no space bar, no Enter.
std::string Unanswerable(int index, const std::string& letters, char code, char cell, bool practice);

// Writes the files into `out` so that none is left half written: all go
// into a fresh folder inside `out` first and are then moved into place.
[[nodiscard]] bool WriteFiles(const FileMap& files, const std::filesystem::path& out, std::string* error);

}  // namespace coursec
