// Headless key scripts that answer a compiled course correctly, from the
// catalogue's solutions, page by page as the tutor lays the texts out: for
// the benchmark of a whole run and for tests that walk the real tutor
// through its screens.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace coursec {

struct ReplayOptions {
  int first = 1;            // the exercise the tutor starts at (--exercise)
  int exercises = 12;       // answers exercises `first` to this one
  bool titleDumps = false;  // a "dump" event 20 s into every title screen
  std::string kinds;        // the course's GF_TIPOS.TXT; empty: the first course's kinds
  // The answer given to blank `blank` (from 0) of exercise `exercise` (from
  // 1) whose right answer is `right`; none: every answer right.
  std::function<unsigned char(int exercise, std::size_t blank, unsigned char right)> answer;
};

struct Replay {
  std::string script;  // every event waits so long that it is only delivered
                       // when the tutor blocks for a key
  std::size_t blanks = 0;
};

// From the bytes of GF_EXA.DAT and GF_EJER.TXT; none, with `error` said,
// for a course that is not complete.
std::optional<Replay> ReplayOf(const std::string& catalogue, const std::string& texts,
                               const ReplayOptions& options, std::string* error);

}  // namespace coursec
