// The guard's scanner: ground text is skipped with memchr up to the next
// ESC, and only the end of each stretch of text is decoded, for the
// character a repeat would repeat.
#include "navhint/host/sequence_guard.h"

#include <algorithm>
#include <cstring>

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

void SequenceGuard::Repeat(int times, const std::function<void(const char*, std::size_t)>& write,
                           const std::function<int()>& room) {
  // As the library means its repeat: characters up to the end of the row,
  // no further. The width is what the first one takes.
  const int before = room();
  if (before <= 0) return;
  std::string one;
  AppendUtf8(one, lastGraphic_);
  write(one.data(), one.size());
  const int after = room();
  const int width = before - after;
  if (width <= 0 || after <= 0) return;
  const int more = std::min(times - 1, after / width);
  expansion_.clear();
  for (int i = 0; i < more; ++i) expansion_ += one;
  write(expansion_.data(), expansion_.size());
}

void SequenceGuard::Filter(const char* bytes, std::size_t length,
                           const std::function<void(const char*, std::size_t)>& write,
                           const std::function<int()>& room) {
  const char* end = bytes + length;
  const char* from = bytes;  // not yet written
  const char* text = bytes;  // start of the ground text being read
  const char* at = bytes;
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
        // ESC NUL [, ESC $ [ and ESC 0xFB [ begin one.
        if ((IsControl(c) && c != 0x18 && c != 0x1A) || c == 0x1B || (c >= 0x20 && c <= 0x2F) || c >= 0x80)
          break;
        if (c == '[') {
          state_ = State::Csi;
          separators_ = count_ = 0;
          plainArguments_ = true;
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
          state_ = State::String;
        } else {
          state_ = State::Ground;
          text = at + 1;
        }
        break;
      case State::Csi:
        if (c >= 0x30 && c <= 0x3F) {
          if (c >= '<') plainArguments_ = false;
          if (c == ';' || c == ':') {
            if (separators_ < kMaxCsiArguments) ++separators_;
          } else if (separators_ == 0 && c <= '9') {
            count_ = std::min(count_ * 10 + (c - '0'), 1 << 16);
          }
          if (separators_ >= kMaxCsiArguments) {
            write(from, static_cast<std::size_t>(at - from));
            from = at + 1;
          }
        } else if (c >= 0x20 && c <= 0x2F) {
          plainArguments_ = false;
        } else if (c == 0x1B) {
          state_ = State::Escape;
        } else if (c == 0x18 || c == 0x1A) {
          state_ = State::Ground;
          text = at + 1;
        } else if (c >= 0x40 && c <= 0x7E) {
          if (c == 'b' && plainArguments_ && lastGraphic_ >= 0x80) {
            // The sequence is cancelled, and the characters written instead.
            write(from, static_cast<std::size_t>(at - from));
            write(&kCancel, 1);
            from = at + 1;
            if (lastGraphic_ != kUnknown) Repeat(std::max(count_, 1), write, room);
          }
          state_ = State::Ground;
          text = at + 1;
        }
        break;
      case State::String:
        if (c == 0x07 || c == 0x18 || c == 0x1A) {
          state_ = State::Ground;
          text = at + 1;
        } else if (c == 0x1B) {
          state_ = State::StringEscape;
        }
        break;
      case State::StringEscape:
        if (c == '\\') {
          state_ = State::Ground;
          text = at + 1;
          break;
        }
        state_ = State::Escape;  // a new sequence: this byte is its first
        continue;
    }
    ++at;
  }
  if (state_ == State::Ground) NoteGraphic(text, end);
  write(from, static_cast<std::size_t>(end - from));
}

}  // namespace navhint
