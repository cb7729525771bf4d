// The saved exercise: F2 keeps the number of the current exercise in
// "Paused.Dat", F3 reads it back and makes the course go on from there.
#include <array>
#include <vector>

#include "tutor/course/course_state.h"
#include "tutor/rules/page.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/start.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {
constexpr std::string_view kSavedFile = "Paused.Dat";

// The second line of the failed save's dialog: why, in at most 38 bytes.
Text SaveFaultText(pc::SaveFault fault) {
  switch (fault) {
    case pc::SaveFault::kFolderReadOnly: return Cp("La carpeta es de solo lectura.");
    case pc::SaveFault::kFileReadOnly: return Cp("Paused.Dat es de solo lectura.");
    case pc::SaveFault::kNotAFile: return Cp("Paused.Dat no es un archivo.");
    case pc::SaveFault::kDiskFull: return Cp("No queda espacio en el disco.");
    case pc::SaveFault::kDiskReadOnly: return Cp("El disco no admite escritura.");
    default: return Cp("Error de escritura en el disco.");
  }
}
}  // namespace

void Course::SaveExercise() {
  const std::array<std::uint8_t, 1> bytes{exerciseIndex};
  // The file is replaced whole, so a failure leaves the old one as it was;
  // the learner is told why and stays at the blank.
  pc::SaveFault fault = pc::SaveFault::kNone;
  if (pc::ReplaceFile(kSavedFile, bytes, &fault) != pc::kOk) {
    MessageDialog(0, 12, Cp("   No se pudo grabar el ejercicio   |") + SaveFaultText(fault), Text("Ok"),
                  Text(), false);
    return;
  }
  const bool confirmed =
      MessageDialog(0, 12,
                    Cp("Ejercicio exitosamente grabado. Utilice ²F3² para restaurarlo|Presione <Enter> para "
                       "continuar"),
                    Cp(" ◄─┘ "), Text(), false);
  // Leaving the confirmation with Esc ends the exercise after this page.
  if (!confirmed) progress.EndAfterThisPage();
  PaperScheme(1);
  ClearPromptRow(21);
}

bool Course::RestoreExercise() {
  if (!CheckFile(Text(kSavedFile), Cp(": NO se encontró "))) return false;
  std::vector<std::uint8_t> bytes;
  if (const int rc = pc::ReadWholeFile(kSavedFile, bytes); rc != pc::kOk) pc::RunError(rc);
  if (bytes.empty() || bytes[0] >= kExerciseCount) {
    MessageDialog(0, 12, Cp("Problema : Paused.Dat no indica ningún ejercicio"), Text("Ok"), Text(), false);
    return false;
  }
  // The box stays until the next exercise page replaces the screen.
  MessageDialog(0, 12, Cp("     Restaurando ejercicio     |¡Espere! Gracias"), Text(), Text(), true);
  exerciseIndex = bytes[0];
  progress.Restore();
  return true;
}

}  // namespace tutor
