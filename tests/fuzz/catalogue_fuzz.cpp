// The exercise catalogue GF_EXA.DAT: the course reads the record of one
// exercise (the selector byte) from the fuzzed file and runs attempts of it
// over short exercise texts, to the grade, the review and the rule cards.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Input in = fuzz::Split(data, size);
  const auto exercise = static_cast<std::uint8_t>(in.selector % 12);
  fuzz::Workspace::Get().Prepare(
      {{"GF_EXA.DAT", std::string(in.file)}, {"GF_EJER.TXT", fuzz::TinyExerciseTexts()}});
  fuzz::RunProgram(fuzz::AttemptScript(exercise), [&] { fuzz::RunExercises(exercise, 3); });
  return 0;
}
