// Faults found in the course sources, collected so that every one is
// reported (as "file:line: message") before the compiler gives up.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace coursec {

struct Diagnostic {
  std::string file;  // relative to the folder being read, e.g. "exercises/01.txt"
  int line = 0;      // 1-based; 0 when the fault concerns the whole file
  std::string message;
  bool warning = false;

  // "file:line: message", or "file:line: warning: message".
  std::string Format() const;
};

class Diagnostics {
 public:
  void Error(const std::string& file, int line, const std::string& message);
  void Warn(const std::string& file, int line, const std::string& message);

  bool HasErrors() const { return errors_ > 0; }
  int ErrorCount() const { return errors_; }
  const std::vector<Diagnostic>& All() const { return all_; }

  // Writes every diagnostic, in the order found, with `base` put before each
  // file name (the folder the user named on the command line).
  void Print(std::ostream& out, const std::string& base) const;

 private:
  std::vector<Diagnostic> all_;
  int errors_ = 0;
};

}  // namespace coursec
