// Start-up and shutdown: every file the tutor will open is verified before
// anything is shown, then the course runs in colour text mode and the program
// says goodbye on a cleared screen.
#include "tutor/course/startup.h"

#include "pc/pc.h"
#include "tutor/course/course.h"
#include "tutor/course/kinds.h"
#include "tutor/program_state.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/start.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

// Checked in this order; only the first missing one is reported.
// "DEFAULT.FNT" is the graphics module's 8x8 bitmap font (font 0).
const std::array<BoundedText<12>, 28> StartupFiles = {
    "ATT.BGI",     "CGA.BGI",     "EGAVGA.BGI",  "HERC.BGI",    "IBM8514.BGI", "PC3270.BGI",  "GOTH.CHR",
    "LITT.CHR",    "SANS.CHR",    "TRIP.CHR",    "GF_EXA.DAT",  "REGLAS.DAT",  "DIPLOMA.FTS", "LIBRO.FTS",
    "N#1.FTS",     "SALUDO.FTS",  "EJERC1.HLP",  "EJERC3.HLP",  "EJERC5.HLP",  "EJERC7.HLP",  "EJERC9.HLP",
    "EJERC11.HLP", "EJERC12.HLP", "GF_PRAC.HLP", "GF_PRES.SCR", "DEFAULT.FNT", "GF_EJER.TXT", "GF_PRAC.TXT",
};

int TutorMain() {
  // The check runs on the screen as the program found it; only the first
  // missing file is reported.
  const BoundedText<12>* missing = nullptr;
  for (const BoundedText<12>& name : StartupFiles) {
    if (!CheckFile(name, "Archivo NO existe|")) {
      missing = &name;
      break;
    }
  }
  StirRandom();
  if (missing != nullptr) {
    pc::ReportMissingFile(missing->View());
    return 0;
  }
  // A course's list of kinds that is there but wrong ends the program as a
  // missing file does, once its problem dialog has been answered.
  ExerciseKinds kinds;
  if (!LoadExerciseKinds(kinds)) return 0;
  FormGroups forms;
  if (!LoadFormGroups(kinds, forms)) return 0;
  ExerciseStages stages;
  if (!LoadExerciseStages(stages)) return 0;

  ResetProgram();
  Program().graphicsOpen = false;
  pc::SetVideoMode(2);
  PaperScheme(1);
  pc::ClearScreen();
  pc::SetVideoMode(3);

  RunCourse(kinds, forms, stages);

  PaperScheme(1);
  pc::ClearScreen();
  MarkScheme(1);
  WriteAt(1, 1, " * * * Gracias por usar  Grafolin * * * ");
  PaperScheme(1);
  WriteAt(1, 4, "");
  pc::ConsoleNewLine();
  SetCursorShape(7, 8);
  return 0;
}

}  // namespace tutor
