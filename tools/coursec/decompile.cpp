// Decompiling the course (written below).
#include "tools/coursec/decompile.h"

namespace coursec {

SourceFiles Decompile(const std::filesystem::path& in, Diagnostics& diagnostics) {
  (void)in;
  diagnostics.Error(".", 0, "decompiling is not ready");
  return {};
}

}  // namespace coursec
