// The course compiler reading a rules source: the fuzzed text stands in for
// one of the fixture course's rules files (the selector byte picks which).
#include <array>

#include "tests/fuzz/coursec_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<const char*, 4> kFiles = {"rules/letras.txt", "rules/acentos.txt",
                                                        "rules/mayusculas.txt", "rules/puntuacion.txt"};
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t which = 0;
  if (!text.empty()) {
    which = static_cast<std::uint8_t>(text.back()) % kFiles.size();
    text.remove_suffix(1);
  }
  fuzz::CoursecFolder::Get().Run(kFiles[which], text);
  return 0;
}
