// The course compiler reading an exercise source: the fuzzed text stands in
// for exercises/NN.txt of the fixture course (NN from the selector byte).
#include <cstdio>

#include "tests/fuzz/coursec_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int number = 1;
  if (!text.empty()) {
    number = static_cast<std::uint8_t>(text.back()) % 12 + 1;
    text.remove_suffix(1);
  }
  char name[32];
  std::snprintf(name, sizeof name, "exercises/%02d.txt", number);
  fuzz::CoursecFolder::Get().Run(name, text);
  return 0;
}
