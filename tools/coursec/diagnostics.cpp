// Collecting and printing the compiler's faults and warnings.
#include "tools/coursec/diagnostics.h"

#include <filesystem>

namespace coursec {

std::string Diagnostic::Format() const {
  std::string text = file + ":" + std::to_string(line) + ": ";
  if (warning) text += "warning: ";
  return text + message;
}

void Diagnostics::Error(const std::string& file, int line, const std::string& message) {
  all_.push_back({file, line, message, false});
  ++errors_;
}

void Diagnostics::Warn(const std::string& file, int line, const std::string& message) {
  all_.push_back({file, line, message, true});
}

void Diagnostics::Print(std::ostream& out, const std::string& base) const {
  for (const Diagnostic& d : all_) {
    Diagnostic shown = d;
    if (!base.empty()) shown.file = (std::filesystem::path(base) / d.file).string();
    out << shown.Format() << '\n';
  }
}

}  // namespace coursec
