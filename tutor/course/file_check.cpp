// The file check and the random stir of start-up, kept apart from the
// program's entry so that the toolkit (the help viewer) can use CheckFile
// without bringing in the whole course.
#include "pc/pc.h"
#include "tutor/course/startup.h"
#include "tutor/screen/dialog.h"

namespace tutor {

// Checked in this order; only the first missing one is reported.
// "DEFAULT.FNT" is the graphics module's 8x8 bitmap font (font 0).
const std::array<BoundedText<12>, 28> StartupFiles = {
    "ATT.BGI",     "CGA.BGI",     "EGAVGA.BGI",  "HERC.BGI",    "IBM8514.BGI", "PC3270.BGI",  "GOTH.CHR",
    "LITT.CHR",    "SANS.CHR",    "TRIP.CHR",    "GF_EXA.DAT",  "REGLAS.DAT",  "DIPLOMA.FTS", "LIBRO.FTS",
    "N#1.FTS",     "SALUDO.FTS",  "EJERC1.HLP",  "EJERC3.HLP",  "EJERC5.HLP",  "EJERC7.HLP",  "EJERC9.HLP",
    "EJERC11.HLP", "EJERC12.HLP", "GF_PRAC.HLP", "GF_PRES.SCR", "DEFAULT.FNT", "GF_EJER.TXT", "GF_PRAC.TXT",
};

bool CheckFile(const Text& name, const Text& problemText) {
  const bool present = pc::FileExists(name.View());
  if (!present) MessageDialog(0, 12, Text("Problema ") + problemText + name, "Ok", "", false);
  return present;
}

void StirRandom() {
  const int hundredths = pc::GetTime().hundredths;
  for (int i = 0; i < hundredths; ++i) pc::Random(777);
}

}  // namespace tutor
