// Output on its way into libvterm 0.1.4, with the sequences that fault it
// made harmless: a CSI sequence keeps its first 16 arguments (a 17th
// overruns the library's array), and a repeat (CSI Ps b) of a character
// other than ASCII is written out as the characters it stands for, at most
// to the end of the row (the library's own repeat of a wide character near
// the right margin writes past the row). The guard follows sequences and
// control strings across calls.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace navhint {

class SequenceGuard {
 public:
  // Passes `bytes` on to `write`, in pieces. `room` tells how many cells
  // the cursor has up to the end of its row, once the pieces before a
  // repeat are written.
  void Filter(const char* bytes, std::size_t length,
              const std::function<void(const char*, std::size_t)>& write, const std::function<int()>& room);

  static constexpr int kMaxCsiArguments = 16;

 private:
  enum class State { Ground, Escape, Csi, String, StringEscape };
  void NoteGraphic(const char* from, const char* to);
  void Repeat(int times, const std::function<void(const char*, std::size_t)>& write,
              const std::function<int()>& room);

  State state_ = State::Ground;
  int separators_ = 0;
  int count_ = 0;               // the first argument, while it is all digits
  bool plainArguments_ = true;  // no private marker, no intermediate byte
  // The character printed last, as libvterm would repeat it: 0 before any
  // (the model's own priming blank), kUnknown when it cannot be told.
  static constexpr char32_t kUnknown = 0xFFFFFFFF;
  char32_t lastGraphic_ = 0;
  std::string expansion_;
};

}  // namespace navhint
