// Terminal output of the text screen (see screen_writer.h).
#include "pc/terminal/screen_writer.h"

#include "pc/machine.h"

namespace pc::terminal {
namespace {

// VGA colour numbers to ANSI colour numbers (VGA: blue is 1, ANSI: red is 1).
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Unchanged cells shorter than this between two changed runs are rewritten
// rather than skipped with a cursor move.
constexpr int kJoinGap = 4;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendGlyph(std::string& out, std::uint8_t ch) {
  // 0x00 and 0xFF are blanks on the screen; a plain space keeps every
  // terminal's column count right.
  if (ch == 0x00 || ch == 0xFF) {
    out += ' ';
  } else {
    AppendUtf8(out, UnicodeOf(ch));
  }
}

void MoveTo(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

CursorLook CursorLookOf(std::uint8_t start, std::uint8_t end) {
  if ((start & 0x20) != 0 || (start & 0x1F) > (end & 0x1F)) return CursorLook::kHidden;
  return (start & 0x1F) <= 4 ? CursorLook::kBlock : CursorLook::kUnderline;
}

std::string ColourSequence(std::uint8_t attribute, bool truecolor, int shownAttribute) {
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  bool fgChanged = shownAttribute < 0 || (shownAttribute & 15) != fg;
  bool bgChanged = shownAttribute < 0 || ((shownAttribute >> 4) & 7) != bg;
  if (!fgChanged && !bgChanged) return {};
  std::string out = "\x1b[";
  auto rgb = [](std::uint32_t c) {
    return std::to_string(c >> 16) + ";" + std::to_string((c >> 8) & 255) + ";" + std::to_string(c & 255);
  };
  if (fgChanged) {
    out += truecolor ? "38;2;" + rgb(kVgaPalette[fg])
                     : std::to_string(fg < 8 ? 30 + kAnsiOf[fg] : 90 + kAnsiOf[fg - 8]);
  }
  if (bgChanged) {
    if (fgChanged) out += ';';
    out += truecolor ? "48;2;" + rgb(kVgaPalette[bg]) : std::to_string(40 + kAnsiOf[bg]);
  }
  return out + "m";
}

bool ScreenWriter::HasBlink(const TextFrame& frame) {
  for (std::size_t i = 1; i < kScreenBytes; i += 2) {
    if (frame.cells[i] & 0x80) return true;
  }
  return false;
}

std::string ScreenWriter::Update(const TextFrame& frame) {
  std::string out;
  // The cells as they look now: a blinking cell in its off phase is a blank
  // in its background colour; the blink bit itself is never sent.
  std::array<std::uint8_t, kScreenBytes> look;
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    std::uint8_t ch = frame.cells[i];
    std::uint8_t attr = frame.cells[i + 1];
    if ((attr & 0x80) && !frame.blinkVisible) ch = ' ';
    look[i] = ch;
    look[i + 1] = attr & 0x7F;
  }
  if (!valid_) {
    // Colours reset before the clear, so the rest of a larger terminal
    // stays in its own background.
    out += "\x1b[0m\x1b[H\x1b[2J";
    colour_ = -1;
    cursorColumn_ = cursorRow_ = 0;
    lookKnown_ = false;
  }
  for (int r = 0; r < kRows; ++r) {
    int c = 0;
    while (c < kColumns) {
      auto same = [&](int col) {
        std::size_t at = static_cast<std::size_t>(r * kColumns + col) * 2;
        return valid_ && look[at] == shown_[at] && look[at + 1] == shown_[at + 1];
      };
      if (same(c)) {
        ++c;
        continue;
      }
      // A changed run: extend it over short unchanged gaps.
      int end = c + 1;
      for (int k = end; k < kColumns; ++k) {
        if (!same(k)) {
          end = k + 1;
        } else if (k - end + 1 >= kJoinGap) {
          break;
        }
      }
      if (cursorRow_ != r + 1 || cursorColumn_ != c + 1) MoveTo(out, c + 1, r + 1);
      for (int k = c; k < end; ++k) {
        std::size_t at = static_cast<std::size_t>(r * kColumns + k) * 2;
        if (colour_ != (look[at + 1] & 0x7F)) {
          out += ColourSequence(look[at + 1], truecolor_, colour_);
          colour_ = look[at + 1];
        }
        AppendGlyph(out, look[at]);
        shown_[at] = look[at];
        shown_[at + 1] = look[at + 1];
      }
      // After the last column the terminal's cursor position is not certain.
      cursorRow_ = r + 1;
      cursorColumn_ = end < kColumns ? end + 1 : 0;
      c = end;
    }
  }
  valid_ = true;

  CursorLook want = CursorLookOf(frame.cursorStart, frame.cursorEnd);
  if (want != CursorLook::kHidden &&
      (cursorRow_ != frame.cursorRow || cursorColumn_ != frame.cursorColumn)) {
    MoveTo(out, frame.cursorColumn, frame.cursorRow);
    cursorColumn_ = frame.cursorColumn;
    cursorRow_ = frame.cursorRow;
  }
  if (!lookKnown_ || want != look_) {
    if (want == CursorLook::kHidden) {
      out += "\x1b[?25l";
    } else {
      // DECSCUSR: 1 blinking block, 3 blinking underline, as a VGA shows them.
      out += want == CursorLook::kBlock ? "\x1b[1 q" : "\x1b[3 q";
      out += "\x1b[?25h";
    }
    look_ = want;
    lookKnown_ = true;
  }
  return out;
}

}  // namespace pc::terminal
