// A scanner of the programs' output. It follows the terminal modes that
// change what the keyboard and mouse send (cursor key and keypad modes,
// mouse reports, focus events, bracketed paste): typed bytes go to the
// programs unchanged, so the real terminal must be in the modes they asked
// for. It also knows when the output is between escape sequences and whether
// the scroll region is the whole screen, for skipping text that scrolls off.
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
  // The same, for a while: the next TakeChanges sets them all again.
  std::string Suspend();
  // Every followed mode off, whatever was seen: safe from any thread.
  static std::string AllOff();

  // Outside any escape sequence or control string.
  bool InGround() const { return state_ == State::Ground; }
  // Line feeds at the bottom scroll the whole screen of `rows` rows.
  bool FullScrollRegion(int rows) const {
    return !sideMargins_ && regionTop_ <= 1 && (regionBottom_ == 0 || regionBottom_ >= rows);
  }

 private:
  void Apply(int mode, bool on);
  void ApplyCsi();
  void Reset();

  // The private modes followed, and the keypad mode (last).
  static constexpr std::array<int, 10> kModes = {1, 9, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 2004};
  std::array<bool, kModes.size() + 1> wanted_{};
  std::array<bool, kModes.size() + 1> applied_{};
  int regionTop_ = 0;  // as the last DECSTBM gave them; 0 is the default
  int regionBottom_ = 0;
  bool sideMargins_ = false;  // DECLRMM

  enum class State { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };
  State state_ = State::Ground;
  bool stringEndsWithBell_ = false;  // OSC strings may end with BEL
  std::string params_;
  bool intermediate_ = false;
};

}  // namespace navhint
