// Terminal modes that change what the keyboard and mouse send (cursor key
// and keypad modes, mouse reports, focus events, bracketed paste). Typed
// bytes go to the programs unchanged, so the real terminal must be in the
// modes the programs asked for: this watches their output for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace navhint {

class ModeMirror {
 public:
  // Reads program output; sequences cut between calls are followed.
  void Scan(const char* bytes, std::size_t length);
  // The sequences that bring the real terminal to the modes seen so far,
  // or nothing when it is there already.
  std::string TakeChanges();
  // The sequences that turn every mode set on the real terminal off again.
  std::string ResetAll();

 private:
  void Apply(int mode, bool on);
  void ApplyCsi();

  // The private modes followed, and the keypad mode (last).
  static constexpr std::array<int, 10> kModes = {1, 9, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 2004};
  std::array<bool, kModes.size() + 1> wanted_{};
  std::array<bool, kModes.size() + 1> applied_{};

  enum class State { Ground, Escape, Csi } state_ = State::Ground;
  std::string params_;
  bool intermediate_ = false;
};

}  // namespace navhint
