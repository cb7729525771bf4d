// The page background GF_PRES.SCR: loaded by every attempt, under the
// exercise pages whose blanks are then found on the screen.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Input in = fuzz::Split(data, size);
  const auto exercise = static_cast<std::uint8_t>(in.selector % 12);
  fuzz::Workspace::Get().Prepare(
      {{"GF_PRES.SCR", std::string(in.file)}, {"GF_EJER.TXT", fuzz::TinyExerciseTexts()}});
  fuzz::RunProgram(fuzz::AttemptScript(exercise), [&] { fuzz::RunExercises(exercise, 2); });
  return 0;
}
