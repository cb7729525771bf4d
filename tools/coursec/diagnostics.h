// Faults found in the course sources, collected so that every one is
// reported (as "file:line: message") before the compiler gives up.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace coursec {

struct Diagnostic {
  std::string file;  // relative to the folder being read, e.g. "exercises/01.txt"
  int line = 0;      // 1-based; 0 when the fault concerns the whole file
  std::string message;
  bool warning = false;

  // "file:line: message", or "file:line: warning: message", with every byte
  // that a terminal could take for a control shown escaped.
  std::string Format() const;
};

// A text as it may be shown on a terminal: control characters (C0, DEL, C1),
// the characters that reorder or break lines (U+2028, U+2029, the bidi
// controls) and bytes that are not UTF-8 become "\xHH" or "\uHHHH".
std::string Escaped(std::string_view text);

class Diagnostics {
 public:
  // Only the first diagnostics are kept, as compilers do: a source of
  // millions of faults must not fill the memory or the terminal.
  static constexpr std::size_t kKept = 50;

  void Error(const std::string& file, int line, const std::string& message);
  void Warn(const std::string& file, int line, const std::string& message);

  bool HasErrors() const { return errors_ > 0; }
  int ErrorCount() const { return errors_; }
  // The diagnostics kept, in the order found, and how many were left out.
  const std::vector<Diagnostic>& All() const { return all_; }
  std::size_t LeftOut() const { return leftOut_; }

  // Writes the diagnostics kept, with `base` put before each file name (the
  // folder the user named on the command line), and then a line saying how
  // many were left out, if any.
  void Print(std::ostream& out, const std::string& base) const;

 private:
  void Add(Diagnostic diagnostic);

  std::vector<Diagnostic> all_;
  std::size_t leftOut_ = 0;
  int errors_ = 0;
};

}  // namespace coursec
