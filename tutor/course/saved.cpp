// The saved exercise: F2 keeps the number of the current exercise in
// "Paused.Dat", F3 reads it back and makes the course go on from there.
#include <array>
#include <vector>

#include "tutor/course/course_state.h"
#include "tutor/course/startup.h"
#include "tutor/rules/text.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/writer.h"

namespace tutor {

namespace {
constexpr std::string_view kSavedFile = "Paused.Dat";
}  // namespace

void Course::SaveExercise() {
  const std::array<std::uint8_t, 1> bytes{exerciseIndex};
  // The file is replaced whole, so a failure leaves the old one as it was.
  const int rc = pc::ReplaceFile(kSavedFile, bytes);
  if (rc == pc::kDiskWriteError) pc::RunError(rc);
  if (rc != pc::kOk) return;  // the file could not be made: nothing to confirm
  const bool confirmed = MessageDialog(
      0, 12,
      Cp("Ejercicio exitosamente grabado. Utilice ²F3² para restaurarlo|Presione <Enter> para "
         "continuar"),
      Cp(" ◄─┘ "), Text(), false);
  // Leaving the confirmation with Esc ends the exercise after this page.
  if (!confirmed) endOfSection = true;
  PaperScheme(1);
  ClearPromptRow(21);
}

bool Course::RestoreExercise() {
  if (!CheckFile(Text(kSavedFile), Cp(": NO se encontró "))) return false;
  std::vector<std::uint8_t> bytes;
  if (const int rc = pc::ReadWholeFile(kSavedFile, bytes); rc != pc::kOk) pc::RunError(rc);
  if (bytes.empty() || bytes[0] >= kExerciseCount) {
    MessageDialog(0, 12, Cp("Problema : Paused.Dat no indica ningún ejercicio"), Text("Ok"), Text(),
                  false);
    return false;
  }
  // The box stays until the next exercise page replaces the screen.
  MessageDialog(0, 12, Cp("     Restaurando ejercicio     |¡Espere! Gracias"), Text(), Text(), true);
  endOfSection = true;
  exerciseIndex = bytes[0];
  restored = true;
  return true;
}

}  // namespace tutor
