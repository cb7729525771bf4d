// Collecting and printing the compiler's faults and warnings.
#include "tools/coursec/diagnostics.h"

#include <cstdio>
#include <filesystem>

namespace coursec {

namespace {

// The length of the UTF-8 sequence at `at` and its code point; 0 when the
// bytes there are not one.
std::size_t Utf8At(std::string_view s, std::size_t at, char32_t& c) {
  // Reads through unsigned char so that bytes from 0x80 up compare as positive. The first byte is
  // read at once, so `at` must be inside the text.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const unsigned char lead = b(0);
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || at + length > s.size()) return 0;
  // The shift leaves the lead byte's own bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  // "é" is C3 A9: C3 leaves 3, and 3 * 64 + 0x29 is 0xE9.
  c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode are no characters.
  if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  return length;
}

bool Unsafe(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  char escape[12];
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = Utf8At(text, i, c);
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += escape;
      // Moves on by one byte, so a good character right behind a bad byte is still recognised.
      ++i;
      continue;
    }
    if (Unsafe(c)) {
      std::snprintf(escape, sizeof escape, c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string Diagnostic::Format() const {
  std::string text = Escaped(file) + ":" + std::to_string(line) + ": ";
  if (warning) text += "warning: ";
  return text + Escaped(message);
}

void Diagnostics::Add(Diagnostic diagnostic) {
  // Past the limit a diagnostic is counted but its text is dropped.
  if (all_.size() < kKept) {
    all_.push_back(std::move(diagnostic));
  } else {
    ++leftOut_;
  }
}

void Diagnostics::Error(const std::string& file, int line, const std::string& message) {
  Add({file, line, message, false});
  // Counted apart from the kept list, so HasErrors still holds when fifty warnings have filled it.
  ++errors_;
}

void Diagnostics::Warn(const std::string& file, int line, const std::string& message) {
  Add({file, line, message, true});
}

void Diagnostics::Print(std::ostream& out, const std::string& base) const {
  for (const Diagnostic& d : all_) {
    // Works on a copy, so the stored file names stay relative.
    Diagnostic shown = d;
    if (!base.empty()) shown.file = (std::filesystem::path(base) / d.file).string();
    out << shown.Format() << '\n';
  }
  if (leftOut_ > 0) {
    out << "coursec: " << leftOut_ << " more diagnostic" << (leftOut_ == 1 ? "" : "s")
        << " left out (only the first " << kKept << " are shown)\n";
  }
}

}  // namespace coursec
