// The terminal writer. A wide character covers two cells, so a change next
// to one redraws the pair; the cursor is hidden while a frame is drawn.
#include "navhint/host/terminal_writer.h"

#include <algorithm>

#include "pc/pc.h"

namespace navhint {
namespace {

void AppendNumber(std::string& out, unsigned n) { out += std::to_string(n); }

void AppendColour(std::string& out, std::uint32_t c, bool background) {
  const unsigned base = background ? 40 : 30;
  if (c == colour::kDefault) {
    out += background ? ";49" : ";39";
  } else if ((c & 0x3000000u) == 0x1000000u) {
    const unsigned i = c & 0xFF;
    out += ';';
    if (i < 8) {
      AppendNumber(out, base + i);
    } else if (i < 16) {
      AppendNumber(out, base + 60 + i - 8);
    } else {
      AppendNumber(out, base + 8);
      out += ";5;";
      AppendNumber(out, i);
    }
  } else {
    out += ';';
    AppendNumber(out, base + 8);
    out += ";2;";
    AppendNumber(out, (c >> 16) & 0xFF);
    out += ';';
    AppendNumber(out, (c >> 8) & 0xFF);
    out += ';';
    AppendNumber(out, c & 0xFF);
  }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) { pc::AppendUtf8(out, c); }

void TerminalWriter::Reset(int columns, int rows, bool cleared) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  TermCell start;
  if (!cleared) start.width = -1;
  shown_.assign(static_cast<std::size_t>(columns_) * rows_, start);
  penKnown_ = false;
  atColumn_ = atRow_ = -1;
  cursorKnown_ = false;
}

void TerminalWriter::MoveTo(int column, int row, std::string& out) {
  if (column == atColumn_ && row == atRow_) return;
  out += "\x1b[";
  AppendNumber(out, static_cast<unsigned>(row + 1));
  out += ';';
  AppendNumber(out, static_cast<unsigned>(column + 1));
  out += 'H';
  atColumn_ = column;
  atRow_ = row;
}

void TerminalWriter::SetPen(const TermCell& cell, std::string& out) {
  if (penKnown_ && pen_.attrs == cell.attrs && pen_.fg == cell.fg && pen_.bg == cell.bg) return;
  out += "\x1b[0";
  if (cell.attrs & cellattr::kBold) out += ";1";
  if (cell.attrs & cellattr::kItalic) out += ";3";
  if (cell.attrs & cellattr::kUnderline) out += ";4";
  if (cell.attrs & cellattr::kBlink) out += ";5";
  if (cell.attrs & cellattr::kReverse) out += ";7";
  if (cell.attrs & cellattr::kStrike) out += ";9";
  if (cell.fg != colour::kDefault) AppendColour(out, cell.fg, false);
  if (cell.bg != colour::kDefault) AppendColour(out, cell.bg, true);
  out += 'm';
  pen_ = cell;
  penKnown_ = true;
}

void TerminalWriter::UpdateRow(int row, std::span<const TermCell> cells, std::string& out) {
  if (row < 0 || row >= rows_ || columns_ <= 0) return;
  const int n = std::min<int>(columns_, static_cast<int>(cells.size()));
  TermCell* shown = &shown_[static_cast<std::size_t>(row) * columns_];
  // Which cells to draw: the changed ones, with the other half of any wide
  // character that they touch, before or now.
  std::vector<bool> draw(static_cast<std::size_t>(n), false);
  bool any = false;
  for (int c = 0; c < n; ++c) {
    if (cells[c] == shown[c]) continue;
    any = true;
    draw[c] = true;
    if (c > 0 && (cells[c].width == 0 || shown[c].width == 0)) draw[c - 1] = true;
    if (c + 1 < n && (cells[c].width == 2 || shown[c].width == 2)) draw[c + 1] = true;
  }
  if (!any) return;
  if (cursorKnown_ && cursor_.visible) {
    out += "\x1b[?25l";
    cursor_.visible = false;
    cursorHidden_ = true;
  }
  for (int c = 0; c < n; ++c) {
    if (!draw[c]) continue;
    const TermCell& cell = cells[c];
    if (cell.width == 0) {
      // Covered by the wide character before it, drawn with it; alone it is a blank.
      if (c > 0 && cells[c - 1].width == 2) {
        shown[c] = cell;
        continue;
      }
    }
    MoveTo(c, row, out);
    SetPen(cell, out);
    if (cell.width == 0 || cell.chars[0] == 0) {
      out += ' ';
    } else {
      for (char32_t ch : cell.chars) {
        if (ch == 0) break;
        AppendUtf8(out, ch);
      }
    }
    shown[c] = cell;
    if (cell.width == 0) shown[c].width = -1;  // drawn as a blank: not what was asked
    const int advance = cell.width == 2 ? 2 : 1;
    if (cell.width == 2 && c + 1 < n) shown[c + 1] = cells[c + 1];
    atColumn_ += advance;
    // At the right edge the terminal's wrap is pending: position unknown.
    if (atColumn_ >= columns_) atColumn_ = atRow_ = -1;
    if (cell.width == 2) ++c;
  }
}

void TerminalWriter::PlaceCursor(TermCursor cursor, std::string& out) {
  const bool moved =
      !cursorKnown_ || cursor.column != cursor_.column || cursor.row != cursor_.row || cursorHidden_;
  if (cursor.visible && moved) {
    MoveTo(cursor.column, cursor.row, out);
  }
  if (!cursorKnown_ || cursor.visible != cursor_.visible) out += cursor.visible ? "\x1b[?25h" : "\x1b[?25l";
  if (!cursor.visible && moved) {
    // Hidden cursors are still placed, for programs that read the position.
    MoveTo(cursor.column, cursor.row, out);
  }
  cursor_ = cursor;
  cursorKnown_ = true;
  cursorHidden_ = false;
}

}  // namespace navhint
