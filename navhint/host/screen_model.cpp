// The host screen: libvterm keeps the programs' screen; the colour text
// display memory of the simulated PC (B800h) is laid over it cell by cell.
// Damage from the model is merged per row and marks rows to redraw; a
// damaged cell loses the banner's overlay, since the programs wrote it.
//
// libvterm 0.1.4 is not safe with every input, so every call is guarded:
// sizes are clamped, damage rectangles checked, C1 controls sent in their
// 7-bit form, the scroll region reset before the screen shrinks under it,
// the state primed so that a repeat (CSI b) has a character to repeat, and
// the sequences that fault it made harmless (sequence_guard.h).
#include "navhint/host/screen_model.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/pc.h"

namespace navhint {
namespace {

constexpr std::uint32_t kColourTextLinear = 0xB8000;
constexpr std::uint32_t kColourTextSize = 0x8000;

constexpr std::array<std::uint32_t, 16> kVgaRgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The standard terminal colour of each VGA colour (their orders differ).
constexpr std::array<std::uint8_t, 8> kAnsiOfVga = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint32_t VgaColour(int index, bool truecolor) {
  if (!truecolor) return colour::Indexed(static_cast<std::uint8_t>(kAnsiOfVga[index & 7] + (index & 8)));
  const std::uint32_t rgb = kVgaRgb[index & 15];
  return colour::Rgb(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                     static_cast<std::uint8_t>(rgb));
}

std::uint32_t TermColour(const VTermColor& c, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return colour::kDefault;
  if (VTERM_COLOR_IS_INDEXED(&c)) return colour::Indexed(c.indexed.idx);
  return colour::Rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

std::uint8_t Clamp8(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Text that only prints and moves the cursor: printable characters, CR, LF
// and tab. UTF-8 encodings of C1 controls count as controls.
bool IsPlain(const char* b, std::size_t i, std::size_t n) {
  const auto c = static_cast<unsigned char>(b[i]);
  if (c == '\r' || c == '\n' || c == '\t') return true;
  if (c < 0x20 || c == 0x7F) return false;
  if (c == 0xC2 && i + 1 < n && static_cast<unsigned char>(b[i + 1]) >= 0x80 &&
      static_cast<unsigned char>(b[i + 1]) <= 0x9F)
    return false;
  if (c >= 0x80 && c <= 0x9F && i > 0 && static_cast<unsigned char>(b[i - 1]) == 0xC2) return false;
  return true;
}

// The last part [from, cut) of a run of plain text in `b` that scrolls off
// whole: it holds at least `rows` line feeds, so the cursor stands on the
// bottom row at its end, at column 0 (it ends with CR LF), and at least
// `rows` line feeds follow it in the same run, so that every row visible
// afterwards is written after it. False when there is no such part.
bool FindScrolledOff(const char* b, std::size_t n, int rows, std::size_t& from, std::size_t& cut) {
  const std::size_t need = static_cast<std::size_t>(rows);
  std::size_t end = n;
  while (end > 0) {
    while (end > 0 && !IsPlain(b, end - 1, n)) --end;
    std::size_t i = end;
    std::size_t after = 0;   // line feeds from i to the end of the run
    std::size_t before = 0;  // line feeds of the part, once its end is found
    bool found = false;
    while (i > 0 && IsPlain(b, i - 1, n)) {
      --i;
      if (b[i] != '\n') continue;
      if (found) {
        ++before;
      } else if (after >= need && i > 0 && b[i - 1] == '\r') {
        found = true;
        cut = i + 1;
        before = 1;
      }
      ++after;
    }
    if (found && before >= need) {
      from = i;
      return true;
    }
    end = i;
  }
  return false;
}

}  // namespace

struct HostScreen::Callbacks {
  static int Damage(VTermRect rect, void* user) {
    static_cast<HostScreen*>(user)->Damage(rect.start_row, rect.end_row, rect.start_col, rect.end_col);
    return 1;
  }
  static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* self = static_cast<HostScreen*>(user);
    self->modelColumn_ = pos.col;
    self->modelRow_ = pos.row;
    self->cursorVisible_ = visible != 0;
    // The programs' cursor is the BIOS cursor of page 0.
    self->SimPc::WriteByte(kBiosDataSegment, bda::kCursor, Clamp8(pos.col));
    self->SimPc::WriteByte(kBiosDataSegment, bda::kCursor + 1, Clamp8(pos.row));
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<HostScreen*>(user)->cursorVisible_ = value->boolean != 0;
    return 1;
  }
  static int Bell(void* user) {
    static_cast<HostScreen*>(user)->bellRung = true;
    return 1;
  }
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<HostScreen*>(user)->replies_.append(bytes, length);
  }
  static constexpr VTermScreenCallbacks kScreen = {&Damage, nullptr, &MoveCursor, &TermProp,
                                                   &Bell,   nullptr, nullptr,     nullptr};
};

HostScreen::HostScreen(int columns, int rows, bool truecolor)
    : columns_(ClampColumns(columns)), rows_(ClampRows(rows)), truecolor_(truecolor) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &Callbacks::kScreen, this);
  vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_ROW);
  vterm_screen_enable_altscreen(screen_, 1);
  Resize(columns_, rows_);
  vterm_screen_reset(screen_, 1);
  // A repeat before any character was printed loops for ever in libvterm:
  // a blank printed at the home position gives it one, and shows nothing.
  const char prime[] = " \x1b[H";
  vterm_input_write(vt_, prime, sizeof prime - 1);
  vterm_screen_flush_damage(screen_);
  replies_.clear();
}

HostScreen::~HostScreen() { vterm_free(vt_); }

void HostScreen::SyncBiosGeometry() {
  SimPc::WriteWord(kBiosDataSegment, bda::kColumns, static_cast<std::uint16_t>(std::min(columns_, 0xFFFF)));
  SimPc::WriteByte(kBiosDataSegment, bda::kRowsMinusOne, Clamp8(rows_ - 1));
}

int HostScreen::ClampColumns(int columns) { return std::clamp(columns, kMinColumns, kMaxColumns); }
int HostScreen::ClampRows(int rows) { return std::clamp(rows, 1, kMaxRows); }

void HostScreen::Resize(int columns, int rows) {
  columns = ClampColumns(columns);
  rows = ClampRows(rows);
  // Shrinking, libvterm frees twice when the screen ends above the top of
  // the scroll region and lines are fed, and reads past its rows later when
  // rows it drops below the cursor hold text: the region goes back to the
  // whole screen (as a terminal's does at a resize), the rows to be dropped
  // are cleared first, and the cursor stays where it was.
  if (rows < rows_) {
    VTermPos at;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
    const auto place = [](int row, int column) {
      return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    };
    // A sequence the output left open is cancelled first, in the model and
    // in the guard alike, so that both read what follows the same way.
    std::string prepare = "\x18\x1b[r";
    guard_.Cancel();
    const int firstDropped = std::max(rows, at.row + 1);
    if (firstDropped < rows_) prepare += place(firstDropped, 0) + "\x1b[J";
    prepare += place(at.row, at.col);
    vterm_input_write(vt_, prepare.data(), prepare.size());
  }
  // Our per-row buffers take the new size before libvterm reports damage in it.
  columns_ = columns;
  rows_ = rows;
  // The banner's cells were laid out for the old width: they are dropped,
  // and the next tick of an active banner writes them again.
  overlay_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
  rowOverlay_.assign(static_cast<std::size_t>(rows_), 0);
  dirty_.assign(static_cast<std::size_t>(rows_), 1);
  anyDirty_ = true;
  bannerCovered_ = true;
  rowCells_.resize(static_cast<std::size_t>(columns_));
  vterm_set_size(vt_, rows_, columns_);
  vterm_screen_flush_damage(screen_);
  SyncBiosGeometry();
}

void HostScreen::Feed(const char* bytes, std::size_t length) {
  // U+0080-U+009F in UTF-8 make libvterm print a glyph of width -1 (and
  // report damage that ends before it starts; the cursor then stands at
  // column -1): each goes in as the escape sequence that stands for the same
  // control. libvterm keeps a 0xC2 lead byte waiting across controls and
  // escape sequences, so a 0xC2 not followed at once by its second byte goes
  // in as U+FFFD, as libvterm shows it when text follows. The output is
  // edited in a copy only where a 0xC2 occurs; one at the end waits for the
  // byte that follows it.
  if (length == 0) return;
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string edited;
  const char* end = bytes + length;
  const char* from = bytes;
  // A 0xC2 and the byte after it, in `edited`: true when that byte is used.
  const auto lead = [&edited](unsigned char next) {
    if (next >= 0x80 && next <= 0x9F) {
      edited += '\x1b';
      edited += static_cast<char>(next - 0x40);
      return true;
    }
    if (next >= 0xA0 && next <= 0xBF) {
      edited += '\xC2';
      edited += static_cast<char>(next);
      return true;
    }
    edited += kReplacement;
    return false;
  };
  if (heldC2_) {
    heldC2_ = false;
    if (lead(static_cast<unsigned char>(bytes[0]))) ++from;
  }
  for (const char* at = from;
       (at = static_cast<const char*>(std::memchr(at, '\xC2', end - at))) != nullptr;) {
    edited.append(from, at);
    if (at + 1 == end) {
      from = end;
      heldC2_ = true;
      break;
    }
    from = lead(static_cast<unsigned char>(at[1])) ? at + 2 : at + 1;
    at = from;
  }
  if (!edited.empty() || heldC2_) {
    edited.append(from, end);
    bytes = edited.data();
    length = edited.size();
  }
  struct Guarded final : SequenceGuard::Model {
    explicit Guarded(HostScreen& screen) : screen(screen) {}
    void Write(const char* piece, std::size_t n) override { screen.WriteModel(piece, n); }
    int Room() override {
      VTermPos at;
      vterm_state_get_cursorpos(vterm_obtain_state(screen.vt_), &at);
      return screen.columns_ - at.col;
    }
    void Reply(std::string_view answer) override { screen.replies_.append(answer); }
    HostScreen& screen;
  } model(*this);
  guard_.Filter(bytes, length, model);
}

void HostScreen::WriteModel(const char* bytes, std::size_t length) {
  if (length == 0) return;
  vterm_input_write(vt_, bytes, length);
  vterm_screen_flush_damage(screen_);
}

void HostScreen::TypeKey(BiosKey key) {
  PressKey(key);
  BiosKey taken;
  TakeKey(taken);
}

void HostScreen::FeedOutput(const char* bytes, std::size_t length, ModeMirror& scanner) {
  std::size_t from = 0, cut = 0;
  if (!FindScrolledOff(bytes, length, rows_, from, cut)) {
    Feed(bytes, length);
    scanner.Scan(bytes, length);
    return;
  }
  scanner.Scan(bytes, from);
  // The plain text may begin inside a sequence (its parameters are printable):
  // the part starts where the sequence ends.
  while (!scanner.InGround() && from < cut) scanner.Scan(bytes + from++, 1);
  const auto lineFeeds = std::count(bytes + from, bytes + cut, '\n');
  if (scanner.InGround() && scanner.FullScrollRegion(rows_) && lineFeeds >= rows_) {
    Feed(bytes, from);
    bytesLeftOut += cut - from;
    const std::string bottom = "\x1b[" + std::to_string(rows_) + ";1H";
    Feed(bottom.data(), bottom.size());
    Feed(bytes + cut, length - cut);
  } else {
    Feed(bytes, length);
  }
  // Plain text changes no mode, but keeps the scanner in step.
  scanner.Scan(bytes + from, length - from);
}

std::string HostScreen::TakeReplies() {
  std::string r;
  r.swap(replies_);
  return r;
}

void HostScreen::Damage(int startRow, int endRow, int startColumn, int endColumn) {
  // Whatever the model reports, only rows and columns inside our buffers
  // are touched; a rectangle with no cells redraws its rows and keeps the
  // banner's cells.
  startRow = std::max(startRow, 0);
  endRow = std::min(endRow, rows_);
  startColumn = std::max(startColumn, 0);
  endColumn = std::min(endColumn, columns_);
  for (int r = startRow; r < endRow; ++r) {
    dirty_[r] = 1;
    if (!rowOverlay_[r] || startColumn >= endColumn) continue;
    std::uint8_t* cells = &overlay_[static_cast<std::size_t>(r) * columns_];
    if (std::find(cells + startColumn, cells + endColumn, 1) != cells + endColumn) bannerCovered_ = true;
    std::fill(cells + startColumn, cells + endColumn, 0);
    rowOverlay_[r] = std::any_of(cells, cells + columns_, [](std::uint8_t v) { return v != 0; });
  }
  if (startRow < endRow) anyDirty_ = true;
}

void HostScreen::WriteByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  const std::uint32_t linear = ((std::uint32_t{segment} << 4) + offset) & 0xFFFFF;
  if (linear < kColourTextLinear || linear >= kColourTextLinear + kColourTextSize) {
    SimPc::WriteByte(segment, offset, value);
    return;
  }
  const bool changed = SimPc::ReadByte(segment, offset) != value;
  SimPc::WriteByte(segment, offset, value);
  const std::size_t cell = (linear - kColourTextLinear) / 2;
  if (cell >= overlay_.size()) return;
  if (overlay_[cell] && !changed) return;
  overlay_[cell] = 1;
  const std::size_t row = cell / static_cast<std::size_t>(columns_);
  rowOverlay_[row] = 1;
  dirty_[row] = 1;
  anyDirty_ = true;
}

bool HostScreen::OverlayAt(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return false;
  return overlay_[static_cast<std::size_t>(row) * columns_ + column] != 0;
}

TermCell HostScreen::ModelCell(int column, int row) const {
  VTermScreenCell vc;
  TermCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &vc)) return cell;
  if (vc.chars[0] == 0xFFFFFFFFu) {
    cell.width = 0;
  } else {
    for (std::size_t i = 0; i < cell.chars.size() && i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i] != 0; ++i)
      cell.chars[i] = vc.chars[i];
    cell.width = vc.width == 2 ? 2 : 1;
  }
  if (vc.attrs.bold) cell.attrs |= cellattr::kBold;
  if (vc.attrs.underline) cell.attrs |= cellattr::kUnderline;
  if (vc.attrs.italic) cell.attrs |= cellattr::kItalic;
  if (vc.attrs.blink) cell.attrs |= cellattr::kBlink;
  if (vc.attrs.reverse) cell.attrs |= cellattr::kReverse;
  if (vc.attrs.strike) cell.attrs |= cellattr::kStrike;
  cell.fg = TermColour(vc.fg, false);
  cell.bg = TermColour(vc.bg, true);
  return cell;
}

TermCell HostScreen::CellAt(int column, int row) const {
  if (OverlayAt(column, row)) {
    const std::uint32_t at = (static_cast<std::uint32_t>(row) * columns_ + column) * 2;
    const std::uint8_t ch = Peek(kColourTextLinear + at);
    const std::uint8_t attr = Peek(kColourTextLinear + at + 1);
    TermCell cell;
    cell.chars[0] = pc::UnicodeOf(ch);
    cell.fg = VgaColour(attr & 0x0F, truecolor_);
    cell.bg = VgaColour((attr >> 4) & 0x07, truecolor_);
    if (attr & 0x80) cell.attrs |= cellattr::kBlink;
    return cell;
  }
  TermCell cell = ModelCell(column, row);
  // Half of a wide character whose other half is under the overlay: a blank.
  const bool brokenTail = cell.width == 0 && (column == 0 || OverlayAt(column - 1, row));
  const bool brokenHead = cell.width == 2 && OverlayAt(column + 1, row);
  if (brokenTail || brokenHead) {
    cell.chars = {};
    cell.width = 1;
  }
  return cell;
}

TermCursor HostScreen::CursorToShow() const {
  const int column = Peek(0x400 + bda::kCursor);
  const int row = Peek(0x400 + bda::kCursor + 1);
  // The BIOS bytes hold at most 255; where they still match the model, the
  // model's position is the exact one.
  if (column == Clamp8(modelColumn_) && row == Clamp8(modelRow_))
    return {modelColumn_, modelRow_, cursorVisible_};
  return {column, row, cursorVisible_};
}

void HostScreen::RedrawAll() {
  std::fill(dirty_.begin(), dirty_.end(), 1);
  anyDirty_ = true;
  lastCursor_ = {-1, -1, false};
}

void HostScreen::Render(TerminalWriter& writer, std::string& out) {
  if (anyDirty_) {
    for (int r = 0; r < rows_; ++r) {
      if (!dirty_[r]) continue;
      dirty_[r] = 0;
      for (int c = 0; c < columns_; ++c) rowCells_[c] = CellAt(c, r);
      writer.UpdateRow(r, rowCells_, out);
    }
    anyDirty_ = false;
  }
  if (bellRung) {
    out += '\a';
    bellRung = false;
  }
  lastCursor_ = CursorToShow();
  writer.PlaceCursor(lastCursor_, out);
}

}  // namespace navhint
