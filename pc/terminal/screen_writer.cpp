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

void AppendGlyph(std::string& out, std::uint8_t ch) {
  // 0x00 and 0xFF are blanks on the screen; a plain space keeps every
  // terminal's column count right.
  if (ch == 0x00 || ch == 0xFF) {
    out += ' ';
  } else {
    AppendUtf8(out, UnicodeOf(ch));
  }
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

// The index of an RGB colour in the xterm 256-colour palette (its 6x6x6 cube
// and grey ramp), -1 when the palette lacks it exactly.
int Palette256Of(std::uint32_t rgb) {
  static constexpr int kCube[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    for (int i = 0; i < 6; ++i) {
      if (kCube[i] == v) return i;
    }
    return -1;
  };
  int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 255),
      b = static_cast<int>(rgb & 255);
  int lr = level(r), lg = level(g), lb = level(b);
  if (lr >= 0 && lg >= 0 && lb >= 0) return 16 + 36 * lr + 6 * lg + lb;
  if (r == g && g == b && r >= 8 && r <= 238 && (r - 8) % 10 == 0) return 232 + (r - 8) / 10;
  return -1;
}

}  // namespace

std::string TerminalStrings::MoveTo(int column, int row) const {
  if (moves.size() == static_cast<std::size_t>(kColumns * kRows) && column >= 1 && column <= kColumns &&
      row >= 1 && row <= kRows) {
    return moves[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
  }
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

ScreenWriter::ScreenWriter(bool truecolor) {
  strings_.colours = truecolor ? ColourDepth::kTrueColour : ColourDepth::kSixteen;
}

CursorLook CursorLookOf(std::uint8_t start, std::uint8_t end) {
  if ((start & 0x20) != 0 || (start & 0x1F) > (end & 0x1F)) return CursorLook::kHidden;
  return (start & 0x1F) <= 4 ? CursorLook::kBlock : CursorLook::kUnderline;
}

std::string ColourSequence(std::uint8_t attribute, ColourDepth depth, int shownAttribute) {
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  bool fgChanged = shownAttribute < 0 || (shownAttribute & 15) != fg;
  bool bgChanged = shownAttribute < 0 || ((shownAttribute >> 4) & 7) != bg;
  if (!fgChanged && !bgChanged) return {};
  auto name = [&](int vga, bool background) -> std::string {
    std::uint32_t rgb = kVgaPalette[static_cast<std::size_t>(vga)];
    if (depth == ColourDepth::kTrueColour) {
      return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb >> 16) + ";" +
             std::to_string((rgb >> 8) & 255) + ";" + std::to_string(rgb & 255);
    }
    if (depth == ColourDepth::k256) {
      if (int index = Palette256Of(rgb); index >= 0)
        return (background ? "48;5;" : "38;5;") + std::to_string(index);
    }
    if (background) return std::to_string(40 + kAnsiOf[vga]);
    if (vga >= 8) return std::to_string(90 + kAnsiOf[vga - 8]);
    // A Linux console shows a bright colour by turning bold on, and keeps
    // it on for the next colour unless told.
    bool wasBright = shownAttribute >= 0 && (shownAttribute & 8) != 0;
    return (depth == ColourDepth::kEight && wasBright ? "22;" : "") + std::to_string(30 + kAnsiOf[vga]);
  };
  std::string out = "\x1b[";
  if (fgChanged) out += name(fg, false);
  if (bgChanged) {
    if (fgChanged) out += ';';
    out += name(bg, true);
  }
  return out + "m";
}

void ScreenWriter::SetOrigin(int left, int top) {
  if (left == left_ && top == top_) return;
  left_ = left;
  top_ = top;
  valid_ = false;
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
    out += strings_.resetColours + strings_.clearScreen;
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
      if (cursorRow_ != r + 1 || cursorColumn_ != c + 1) out += strings_.MoveTo(left_ + c + 1, top_ + r + 1);
      // A blank end of the row in one background is erased rather than
      // written, where that is shorter and the terminal can.
      int tail = end;
      if (end == kColumns && !strings_.eraseLine.empty() && terminalWidth_ == kColumns) {
        auto at = [&](int col) { return static_cast<std::size_t>(r * kColumns + col) * 2; };
        int background = look[at(kColumns - 1) + 1] & 0x70;
        while (tail > c && IsBlank(look[at(tail - 1)]) && (look[at(tail - 1) + 1] & 0x70) == background)
          --tail;
        if (static_cast<std::size_t>(kColumns - tail) <= strings_.eraseLine.size()) tail = end;
      }
      for (int k = c; k < end; ++k) {
        std::size_t at = static_cast<std::size_t>(r * kColumns + k) * 2;
        if (k < tail) {
          if (colour_ != (look[at + 1] & 0x7F)) {
            out += ColourSequence(look[at + 1], strings_.colours, colour_);
            colour_ = look[at + 1];
          }
          AppendGlyph(out, look[at]);
        } else if (k == tail) {
          if (colour_ < 0 || (colour_ & 0x70) != (look[at + 1] & 0x70)) {
            out += ColourSequence(look[at + 1], strings_.colours, colour_);
            colour_ = look[at + 1];
          }
          out += strings_.eraseLine;
        }
        shown_[at] = look[at];
        shown_[at + 1] = look[at + 1];
      }
      cursorRow_ = r + 1;
      if (tail < end) {
        cursorColumn_ = tail + 1;  // erasing leaves the cursor where it was
      } else {
        // After the last column the terminal's cursor position is not certain.
        cursorColumn_ = end < kColumns ? end + 1 : 0;
      }
      c = end;
    }
  }
  valid_ = true;

  CursorLook want = CursorLookOf(frame.cursorStart, frame.cursorEnd);
  if (want != CursorLook::kHidden && (cursorRow_ != frame.cursorRow || cursorColumn_ != frame.cursorColumn)) {
    out += strings_.MoveTo(left_ + frame.cursorColumn, top_ + frame.cursorRow);
    cursorColumn_ = frame.cursorColumn;
    cursorRow_ = frame.cursorRow;
  }
  if (!lookKnown_ || want != look_) {
    out += want == CursorLook::kHidden  ? strings_.hiddenCursor
           : want == CursorLook::kBlock ? strings_.blockCursor
                                        : strings_.underlineCursor;
    look_ = want;
    lookKnown_ = true;
  }
  return out;
}

}  // namespace pc::terminal
