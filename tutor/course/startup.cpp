// Start-up and shutdown: every file the tutor will open is verified before
// anything is shown, then the course runs in colour text mode and the program
// says goodbye on a cleared screen.
#include "tutor/course/startup.h"

#include "pc/pc.h"
#include "tutor/course/course.h"
#include "tutor/program_state.h"
#include "tutor/rules/text.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/writer.h"

namespace tutor {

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

  ResetProgram();
  Program().graphicsOpen = false;
  pc::SetVideoMode(2);
  PaperScheme(1);
  pc::ClearScreen();
  pc::SetVideoMode(3);

  RunCourse();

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
