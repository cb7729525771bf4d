// The guard's scanner: ground text is skipped with memchr up to the next
// ESC, and only the end of each stretch of text is decoded, for the
// character a repeat would repeat.
#include "navhint/host/sequence_guard.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "navhint/host/terminal_writer.h"

namespace navhint {
namespace {

constexpr char kCancel = 0x18;  // CAN ends a sequence unfinished

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

void SequenceGuard::NoteGraphic(const char* from, const char* to) {
  // The last character of the text, controls aside (they change nothing
  // libvterm would repeat).
  const char* at = to;
  while (at > from && IsControl(static_cast<unsigned char>(at[-1]))) --at;
  if (at == from) return;
  const auto last = static_cast<unsigned char>(at[-1]);
  if (last < 0x80) {
    lastGraphic_ = last;
    return;
  }
  // A UTF-8 character: its lead byte, at most three continuation bytes back.
  const char* lead = at - 1;
  while (lead > from && at - lead < 4 && (static_cast<unsigned char>(*lead) & 0xC0) == 0x80) --lead;
  const auto first = static_cast<unsigned char>(*lead);
  const int size = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
  if (size == 0 || size != at - lead || first > 0xF4) {
    lastGraphic_ = kUnknown;  // cut, or not UTF-8: libvterm's guess is not ours
    return;
  }
  char32_t c = first & (0x7F >> size);
  for (const char* p = lead + 1; p < at; ++p) c = (c << 6) | (static_cast<unsigned char>(*p) & 0x3F);
  lastGraphic_ = c;
}

void SequenceGuard::Repeat(int times, Model& model) {
  // As the library means its repeat: characters up to the end of the row,
  // no further. The width is what the first one takes.
  const int before = model.Room();
  if (before <= 0) return;
  std::string one;
  AppendUtf8(one, lastGraphic_);
  model.Write(one.data(), one.size());
  const int after = model.Room();
  const int width = before - after;
  if (width <= 0 || after <= 0) return;
  const int more = std::min(times - 1, after / width);
  expansion_.clear();
  for (int i = 0; i < more; ++i) expansion_ += one;
  model.Write(expansion_.data(), expansion_.size());
}

void SequenceGuard::NoteDcsByte(unsigned char c) {
  // The library leaves controls out of a control string's command and text;
  // a request that holds one is answered here.
  if (IsControl(c)) {
    oddStatusRequest_ = true;
    return;
  }
  if (state_ == State::DcsCommand) {
    if (dcsCommand_.size() < 3) dcsCommand_ += static_cast<char>(c);
    if (c >= 0x40 && c <= 0x7E) {
      state_ = State::String;
      statusRequest_ = dcsCommand_ == "$q";
    }
    return;
  }
  if (!statusRequest_) return;
  if (dcsText_.size() < 2) {
    dcsText_ += static_cast<char>(c);
  } else {
    oddStatusRequest_ = true;
  }
}

void SequenceGuard::StopHolding(Model& model) {
  if (!holding_) return;
  holding_ = false;
  model.Write(held_.data(), held_.size());
  held_.clear();
}

void SequenceGuard::Cancel() {
  state_ = State::Ground;
  dcs_ = statusRequest_ = holding_ = false;
  held_.clear();
}

bool SequenceGuard::KnownStatusRequest() const {
  // The settings libvterm 0.1.4 reports: SGR, the scroll margins, the
  // cursor's shape and character protection.
  return !oddStatusRequest_ &&
         (dcsText_ == "m" || dcsText_ == "r" || dcsText_ == "s" || dcsText_ == " q" || dcsText_ == "\"q");
}

void SequenceGuard::Filter(const char* bytes, std::size_t length, Model& model) {
  const char* end = bytes + length;
  const char* from = bytes;  // not yet written
  const char* text = bytes;  // start of the ground text being read
  const char* at = bytes;
  // A control string ends at `at`, its terminator's last byte. A DCS other
  // than a request the library answers is cancelled there instead, and a
  // status request answered as the library means to: "not a valid request".
  const auto endString = [&] {
    if (dcs_) {
      if (holding_ && statusRequest_ && KnownStatusRequest()) {
        held_.append(from, at + 1);
        from = at + 1;
        StopHolding(model);
      } else {
        StopHolding(model);
        model.Write(from, static_cast<std::size_t>(at - from));
        model.Write(&kCancel, 1);
        from = at + 1;
        if (statusRequest_) model.Reply("\x1bP0$r\x1b\\");
      }
    }
    dcs_ = statusRequest_ = false;
    state_ = State::Ground;
    text = at + 1;
  };
  // A control string cancelled or cut short by another sequence at `at`:
  // the library acts on neither.
  const auto leaveString = [&] {
    if (holding_) {
      held_.append(from, at);
      from = at;
      StopHolding(model);
    }
    dcs_ = statusRequest_ = false;
  };
  while (at < end) {
    const auto c = static_cast<unsigned char>(*at);
    switch (state_) {
      case State::Ground: {
        const auto* esc = static_cast<const char*>(std::memchr(at, 0x1B, static_cast<std::size_t>(end - at)));
        if (esc == nullptr) {
          at = end;
          continue;
        }
        NoteGraphic(text, esc);
        state_ = State::Escape;
        at = esc + 1;
        continue;
      }
      case State::Escape:
        // Controls other than CAN and SUB are carried out inside a sequence
        // without ending it, DEL is ignored, and libvterm reads a "[" after
        // intermediate bytes or bytes above 0x7F as the start of a CSI too:
        // ESC NUL [, ESC $ [ and ESC 0xFB [ begin one. In UTF-8 mode only
        // DCS and OSC are control strings: ESC X, ESC ^ and ESC _ are
        // escape sequences of two bytes, and the bytes 0x80-0x9F are text.
        if ((IsControl(c) && c != 0x18 && c != 0x1A) || c == 0x1B || (c >= 0x20 && c <= 0x2F) || c >= 0x80)
          break;
        if (c == '[') {
          state_ = State::Csi;
          csiPart_ = CsiPart::Leader;
          separators_ = count_ = 0;
          plainArguments_ = true;
        } else if (c == ']') {
          state_ = State::String;
          statusRequest_ = false;
        } else if (c == 'P') {
          state_ = State::DcsCommand;
          dcs_ = true;
          dcsCommand_.clear();
          dcsText_.clear();
          statusRequest_ = oddStatusRequest_ = false;
          model.Write(from, static_cast<std::size_t>(at - from));
          from = at;
          holding_ = true;
        } else {
          state_ = State::Ground;
          text = at + 1;
        }
        break;
      case State::Csi:
        // Leader bytes (< = > ?) come first, then arguments, then
        // intermediate bytes; any out of that order ends it unfinished.
        if (c >= 0x3C && c <= 0x3F && csiPart_ == CsiPart::Leader) {
          plainArguments_ = false;
        } else if ((c >= 0x3C && c <= 0x3F) ||
                   (c >= 0x30 && c <= 0x3B && csiPart_ == CsiPart::Intermediates)) {
          state_ = State::Ground;
          text = at + 1;
        } else if (c >= 0x30 && c <= 0x3B) {
          csiPart_ = CsiPart::Arguments;
          if (c == ';' || c == ':') {
            if (separators_ < kMaxCsiArguments) ++separators_;
          } else if (separators_ == 0 && c <= '9') {
            count_ = std::min(count_ * 10 + (c - '0'), 1 << 16);
          }
          if (separators_ >= kMaxCsiArguments) {
            model.Write(from, static_cast<std::size_t>(at - from));
            from = at + 1;
          }
        } else if (c >= 0x20 && c <= 0x2F) {
          plainArguments_ = false;
          csiPart_ = CsiPart::Intermediates;
        } else if (c == 0x1B) {
          state_ = State::Escape;
        } else if (c == 0x18 || c == 0x1A || c >= 0x80) {
          // Cancelled; a byte above 0x7F ends it unfinished too.
          state_ = State::Ground;
          text = at + 1;
        } else if (c >= 0x40 && c <= 0x7E) {
          if (c == 'b' && plainArguments_ && lastGraphic_ >= 0x80) {
            // The sequence is cancelled, and the characters written instead.
            model.Write(from, static_cast<std::size_t>(at - from));
            model.Write(&kCancel, 1);
            from = at + 1;
            if (lastGraphic_ != kUnknown) Repeat(std::max(count_, 1), model);
          }
          state_ = State::Ground;
          text = at + 1;
        }
        break;
      case State::DcsCommand:
      case State::String:
        if (c == 0x07) {
          endString();
        } else if (c == 0x18 || c == 0x1A) {
          leaveString();
          state_ = State::Ground;
          text = at + 1;
        } else if (c == 0x1B) {
          state_ = State::StringEscape;
        } else if (dcs_) {
          NoteDcsByte(c);
          // Held only while it may still be a request the library answers.
          const bool mayBe = state_ == State::DcsCommand ? std::string_view("$q").starts_with(dcsCommand_)
                                                         : statusRequest_ && !oddStatusRequest_;
          if (holding_ && !mayBe) {
            held_.append(from, at + 1);
            from = at + 1;
            StopHolding(model);
          }
        }
        break;
      case State::StringEscape:
        if (c == '\\') {
          endString();
        } else if (c == 0x18 || c == 0x1A) {
          leaveString();
          state_ = State::Ground;
          text = at + 1;
        } else if (IsControl(c) && c != 0x1B) {
          // Carried out; the ESC still waits for its "\\", and the library
          // reads the ESC into the text.
          oddStatusRequest_ = true;
          if (holding_) {
            held_.append(from, at + 1);
            from = at + 1;
            StopHolding(model);
          }
        } else {
          leaveString();
          state_ = State::Escape;  // a new sequence: this byte is its first
          continue;
        }
        break;
    }
    ++at;
  }
  if (state_ == State::Ground) NoteGraphic(text, end);
  if (holding_) {
    held_.append(from, end);
  } else {
    model.Write(from, static_cast<std::size_t>(end - from));
  }
}

}  // namespace navhint
