// The output scanner: escape sequences (ESC, intermediates, final), CSI
// sequences, and the control strings (OSC, DCS, SOS, PM, APC) up to their
// terminator, with plain text skipped quickly. Where it is unsure whether a
// sequence has ended, it says it has not.
#include "navhint/host/mode_mirror.h"

#include <cstring>
#include <vector>

namespace navhint {

// Only the wanted state is recorded here; nothing reaches the terminal until TakeChanges. Modes
// not in kModes are dropped, except that 69 also sets sideMargins_.
void ModeMirror::Apply(int mode, bool on) {
  if (mode == 69) sideMargins_ = on;
  for (std::size_t i = 0; i < kModes.size(); ++i)
    if (kModes[i] == mode) wanted_[i] = on;
}

// applied_ is left alone, so the next TakeChanges switches off whatever is still on.
void ModeMirror::Reset() {
  wanted_.fill(false);
  regionTop_ = regionBottom_ = 0;
  sideMargins_ = false;
}

// Scan appends the final byte before calling, so params_ is never empty here and its last
// character is the final.
void ModeMirror::ApplyCsi() {
  const char final = params_.back();
  if (intermediate_) {
    if (final == 'p' && params_.size() == 1) regionTop_ = regionBottom_ = 0;  // DECSTR
    return;
  }
  const bool isPrivate = !params_.empty() && params_[0] == '?';
  // The list starts with one zero, so a missing parameter reads as 0: "5;20r" gives a region of 5
  // to 20, a bare "r" gives 0 and 0.
  std::vector<int> values(1, 0);
  for (std::size_t i = isPrivate ? 1 : 0; i + 1 < params_.size(); ++i) {
    const char c = params_[i];
    if (c >= '0' && c <= '9') {
      // No digit is added once the value reaches 100000, so it peaks at 999999 and cannot
      // overflow.
      if (values.back() < 100000) values.back() = values.back() * 10 + (c - '0');
    } else if (c == ';') {
      values.push_back(0);
    } else {
      return;  // another private marker or a sub-parameter: not followed
    }
  }
  if (isPrivate && (final == 'h' || final == 'l')) {
    for (int v : values) Apply(v, final == 'h');
  } else if (!isPrivate && final == 'r') {
    regionTop_ = values[0];
    regionBottom_ = values.size() > 1 ? values[1] : 0;
  }
}

// The state and params_ outlive the call, so a sequence split between two buffers is picked up
// where it stopped.
void ModeMirror::Scan(const char* bytes, std::size_t length) {
  const char* p = bytes;
  const char* end = bytes + length;
  while (p < end) {
    const auto c = static_cast<unsigned char>(*p);
    switch (state_) {
      case State::Ground: {
        const void* esc = std::memchr(p, 0x1B, static_cast<std::size_t>(end - p));
        if (esc == nullptr) return;
        p = static_cast<const char*>(esc) + 1;
        state_ = State::Escape;
        continue;
      }
      case State::Escape:
        // Ground is the default for a byte that completes the sequence; the branches below
        // override it where more must follow.
        state_ = State::Ground;
        if (c == '[') {
          state_ = State::Csi;
          params_.clear();
          intermediate_ = false;
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
          state_ = State::String;
          stringEndsWithBell_ = c == ']';
        } else if (c >= 0x20 && c <= 0x2F) {
          state_ = State::EscapeIntermediate;
        } else if (c == '=') {
          // The last slot of wanted_ holds the ESC = / ESC > setting, which has no mode number.
          wanted_.back() = true;
        } else if (c == '>') {
          wanted_.back() = false;
        } else if (c == 'c') {
          Reset();
        } else if (c == 0x1B) {
          state_ = State::Escape;
        } else if (c < 0x20 && c != 0x18 && c != 0x1A) {
          state_ = State::Escape;  // a control character inside the sequence is executed
        }
        break;
      case State::EscapeIntermediate:
        if (c >= 0x30 && c <= 0x7E) {
          state_ = State::Ground;
        } else if (c == 0x1B) {
          state_ = State::Escape;
        } else if (c == 0x18 || c == 0x1A) {
          state_ = State::Ground;
        }
        break;
      case State::Csi:
        if (c >= 0x30 && c <= 0x3F) {
          // Parameter bytes past 64 are dropped, which bounds the memory an unending sequence can
          // take.
          if (params_.size() < 64) params_ += static_cast<char>(c);
        } else if (c >= 0x20 && c <= 0x2F) {
          intermediate_ = true;
        } else if (c >= 0x40 && c <= 0x7E) {
          params_ += static_cast<char>(c);
          ApplyCsi();
          state_ = State::Ground;
        } else if (c == 0x1B) {
          state_ = State::Escape;
        } else if (c == 0x18 || c == 0x1A) {
          state_ = State::Ground;
        }
        break;
      case State::String:
        if (c == 0x1B) {
          state_ = State::StringEscape;
        } else if ((c == 0x07 && stringEndsWithBell_) || c == 0x18 || c == 0x1A) {
          state_ = State::Ground;
        }
        break;
      case State::StringEscape:
        if (c == '\\') {
          state_ = State::Ground;
          break;
        }
        // ESC and anything but '\' ends the string and starts a sequence.
        state_ = State::Escape;
        // The byte is not consumed: after ESC [ inside a string, the Escape state sees the '['
        // again and opens a CSI sequence.
        continue;
    }
    ++p;
  }
}

// Sends just the difference between wanted_ and applied_, then makes them equal. A mode switched
// on and off again between two calls produces no output.
std::string ModeMirror::TakeChanges() {
  std::string out;
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    if (wanted_[i] == applied_[i]) continue;
    out += "\x1b[?" + std::to_string(kModes[i]) + (wanted_[i] ? "h" : "l");
    applied_[i] = wanted_[i];
  }
  if (wanted_.back() != applied_.back()) {
    out += wanted_.back() ? "\x1b=" : "\x1b>";
    applied_.back() = wanted_.back();
  }
  return out;
}

std::string ModeMirror::ResetAll() {
  wanted_.fill(false);
  return TakeChanges();
}

// ResetAll clears wanted_, so it is saved and put back. applied_ stays all off, and the next
// TakeChanges therefore turns the programs' modes on again.
std::string ModeMirror::Suspend() {
  const auto wanted = wanted_;
  std::string out = ResetAll();
  wanted_ = wanted;
  return out;
}

// Uses no tracked state, so it can be built before any output is scanned and covers every mode in
// kModes, whatever is set.
std::string ModeMirror::AllOff() {
  std::string out;
  for (int mode : kModes) out += "\x1b[?" + std::to_string(mode) + "l";
  return out + "\x1b>";
}

}  // namespace navhint
