// The exercise texts GF_EJER.TXT: the course finds the section of one
// exercise (the selector byte) in the fuzzed file and answers its pages,
// with the bundled catalogue.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Input in = fuzz::Split(data, size);
  const auto exercise = static_cast<std::uint8_t>(in.selector % 12);
  fuzz::Workspace::Get().Prepare({{"GF_EJER.TXT", std::string(in.file)}});
  fuzz::RunProgram(fuzz::AttemptScript(exercise), [&] { fuzz::RunExercises(exercise, 2); });
  return 0;
}
