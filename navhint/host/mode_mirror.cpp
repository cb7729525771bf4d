// A small scanner of the program's output: ESC [ ? Pm h / l, ESC = and
// ESC >, and ESC c (full reset). Everything else is skipped quickly.
#include "navhint/host/mode_mirror.h"

#include <cstring>

namespace navhint {

void ModeMirror::Apply(int mode, bool on) {
  for (std::size_t i = 0; i < kModes.size(); ++i)
    if (kModes[i] == mode) wanted_[i] = on;
}

void ModeMirror::ApplyCsi() {
  if (intermediate_ || params_.size() < 2 || params_[0] != '?') return;
  const char final = params_.back();
  if (final != 'h' && final != 'l') return;
  int value = 0;
  for (std::size_t i = 1; i + 1 < params_.size(); ++i) {
    const char c = params_[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 100000) return;
    } else if (c == ';') {
      Apply(value, final == 'h');
      value = 0;
    } else {
      return;
    }
  }
  Apply(value, final == 'h');
}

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
        state_ = State::Ground;
        if (c == '[') {
          state_ = State::Csi;
          params_.clear();
          intermediate_ = false;
        } else if (c == '=') {
          wanted_.back() = true;
        } else if (c == '>') {
          wanted_.back() = false;
        } else if (c == 'c') {
          wanted_.fill(false);
        } else if (c == 0x1B) {
          state_ = State::Escape;
        }
        break;
      case State::Csi:
        if (c >= 0x30 && c <= 0x3F) {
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
    }
    ++p;
  }
}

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

}  // namespace navhint
