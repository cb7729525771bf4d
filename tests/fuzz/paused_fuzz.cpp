// The saved exercise Paused.Dat: F3 at the first blank reads the fuzzed file
// and the course goes on with the exercise it names; later F2 saves again.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string saved(reinterpret_cast<const char*>(data), size);
  constexpr std::uint8_t kExercise = 4;
  fuzz::Workspace::Get().Prepare({{"Paused.Dat", saved}, {"GF_EJER.TXT", fuzz::TinyExerciseTexts()}});
  fuzz::RunProgram(fuzz::AttemptScript(kExercise, true), [&] { fuzz::RunExercises(kExercise, 3); });
  return 0;
}
