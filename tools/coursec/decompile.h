// Turning compiled course files (GF_EXA.DAT, GF_EJER.TXT, REGLAS.DAT,
// GF_PRAC.TXT, GF_PRES.SCR, help pages, pictures) back into sources.
#pragma once

#include <filesystem>

#include "tools/coursec/build.h"
#include "tools/coursec/diagnostics.h"

namespace coursec {

// Source path relative to the source folder ("exercises/01.txt") -> text.
using SourceFiles = FileMap;

SourceFiles Decompile(const std::filesystem::path& in, Diagnostics& diagnostics);

}  // namespace coursec
