// The window's pixels: text cells through the 8x16 font, the framebuffer
// through the palette, and the fitting of either into the window.
#include "pc/window/window_render.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pc::window {

// Even half periods show and odd ones hide, so time 0 starts a visible phase.
bool BlinkVisible(std::uint64_t micros) { return (micros / kBlinkHalfPeriodMicros) % 2 == 0; }

TextView TextViewOf(const Machine& machine) {
  TextView view;
  view.cells = machine.ShownText();
  view.cursorColumn = machine.cursorColumn;
  view.cursorRow = machine.cursorRow;
  view.cursorStart = machine.cursorStart;
  view.cursorEnd = machine.cursorEnd;
  return view;
}

// Turns the cursor's start and end lines, counted in an 8-line cell, into lines of the 16-line
// cell. {1, 0} is the empty range: bit 5 of `start`, a start past the end, or a start beyond the
// cell gives no cursor.
CursorLines CursorLinesOf(std::uint8_t start, std::uint8_t end) {
  if ((start & 0x20) != 0) return {1, 0};
  const int s = start & 0x1F;
  const int e = end & 0x1F;
  if (s > e || s * 2 >= kCellHeight) return {1, 0};
  // Each line doubles, the end taking the second of its pair: 6 to 7 becomes 12 to 15. An end past
  // the cell is cut to its last line.
  return {s * 2, std::min(e * 2 + 1, kCellHeight - 1)};
}

namespace {

// The font holds 16 bytes a glyph, one per line, so glyph 255 ends exactly at the table's last
// byte.
bool GlyphHasPixels(const std::array<std::uint8_t, 4096>& font, std::uint8_t ch) {
  for (int line = 0; line < kCellHeight; ++line) {
    if (font[ch * kCellHeight + line] != 0) return true;
  }
  return false;
}

// Cursor positions count from 1. DrawCursor subtracts 1 and indexes the cells with the result, so
// it relies on this range test.
bool CursorOnScreen(const TextView& view) {
  return view.cursorColumn >= 1 && view.cursorColumn <= kColumns && view.cursorRow >= 1 &&
         view.cursorRow <= kRows;
}

}  // namespace

// Tells whether the two blink phases look different for an unchanged view. A visible cursor
// settles it without a scan of the cells.
bool TextBlinks(const TextView& view, const std::array<std::uint8_t, 4096>& font) {
  if (CursorOnScreen(view) && CursorLinesOf(view.cursorStart, view.cursorEnd).Visible()) {
    return true;
  }
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    // Cells are pairs, the character and then its attribute. Attribute 0x91 has the blink bit but
    // colour 1 on colour 1, so it does not count.
    const std::uint8_t attr = view.cells[i + 1];
    // A blinking glyph drawn in its own background colour shows no change.
    if ((attr & 0x80) != 0 && (attr & 0x0F) != ((attr >> 4) & 0x07) && GlyphHasPixels(font, view.cells[i])) {
      return true;
    }
  }
  return false;
}

namespace {

// Both the drawing and the search for changed cells ask this one test, so they agree on when a
// cursor is there.
bool CursorDrawn(const TextView& view, bool blinkVisible) {
  return blinkVisible && CursorLinesOf(view.cursorStart, view.cursorEnd).Visible() && CursorOnScreen(view);
}

// Writes palette indices, not colours. It does not check the size of `pixels`; its callers do that
// before the first cell.
void DrawCell(const TextView& view, const std::array<std::uint8_t, 4096>& font, bool blinkVisible, int col,
              int row, std::span<std::uint8_t> pixels) {
  const std::size_t at = static_cast<std::size_t>(row * kColumns + col) * 2;
  const std::uint8_t ch = view.cells[at];
  const std::uint8_t attr = view.cells[at + 1];
  const auto fg = static_cast<std::uint8_t>(attr & 0x0F);
  // Bit 7 is the blink flag, which leaves three bits for the background: 0x9E is colour 14 on
  // colour 1, blinking.
  const auto bg = static_cast<std::uint8_t>((attr >> 4) & 0x07);
  const bool glyphShown = (attr & 0x80) == 0 || blinkVisible;
  for (int line = 0; line < kCellHeight; ++line) {
    // A glyph in its hidden phase is drawn as blank lines, so the cell still gets its background.
    const std::uint8_t bits = glyphShown ? font[ch * kCellHeight + line] : 0;
    std::uint8_t* out =
        &pixels[static_cast<std::size_t>(row * kCellHeight + line) * kTextWidth + col * kCellWidth];
    // The highest bit is the leftmost pixel.
    for (int x = 0; x < kCellWidth; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
  }
}

// Over the cell drawn at the cursor, when the cursor is drawn.
void DrawCursor(const TextView& view, bool blinkVisible, std::span<std::uint8_t> pixels) {
  // This also keeps the cell index below in range, since a drawn cursor is on the screen.
  if (!CursorDrawn(view, blinkVisible)) return;
  const CursorLines lines = CursorLinesOf(view.cursorStart, view.cursorEnd);
  const int col = view.cursorColumn - 1;
  const int row = view.cursorRow - 1;
  const std::uint8_t attr = view.cells[static_cast<std::size_t>(row * kColumns + col) * 2 + 1];
  // The cursor takes the ink colour of the cell under it, and shows even where that cell's glyph
  // is blinked off.
  const auto fg = static_cast<std::uint8_t>(attr & 0x0F);
  for (int line = lines.first; line <= lines.last; ++line) {
    std::uint8_t* out =
        &pixels[static_cast<std::size_t>(row * kCellHeight + line) * kTextWidth + col * kCellWidth];
    std::fill(out, out + kCellWidth, fg);
  }
}

}  // namespace

void DrawTextScreen(const TextView& view, const std::array<std::uint8_t, 4096>& font, bool blinkVisible,
                    std::span<std::uint8_t> pixels) {
  if (pixels.size() < static_cast<std::size_t>(kTextWidth) * kTextHeight) return;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) DrawCell(view, font, blinkVisible, col, row, pixels);
  }
  // The cursor goes last, since DrawCell overwrites the whole cell and would wipe it.
  DrawCursor(view, blinkVisible, pixels);
}

namespace {

// The cells RedrawTextScreen redraws, in order: `redraw(col, row, cursor)`,
// `cursor` when the cursor is drawn in that cell.
template <typename Redraw>
void EachCellToRedraw(const TextView& before, bool beforeVisible, const TextView& view, bool blinkVisible,
                      Redraw redraw) {
  // The cursor's cells: where it was drawn and where it is drawn now, when
  // it is not drawn the same in both.
  const bool wasDrawn = CursorDrawn(before, beforeVisible);
  const bool isDrawn = CursorDrawn(view, blinkVisible);
  // When the cursor is drawn in neither view, its position and shape do not matter, and a move of
  // it redraws nothing.
  const bool cursorSame =
      wasDrawn == isDrawn &&
      (!isDrawn || (before.cursorColumn == view.cursorColumn && before.cursorRow == view.cursorRow &&
                    CursorLinesOf(before.cursorStart, before.cursorEnd) ==
                        CursorLinesOf(view.cursorStart, view.cursorEnd)));
  auto isCursorCell = [](const TextView& v, int col, int row) {
    return v.cursorColumn == col + 1 && v.cursorRow == row + 1;
  };
  const bool phaseTurned = beforeVisible != blinkVisible;
  // -1 matches no row, so a cursor that is not drawn holds no row back from the quick test.
  const int wasRow = wasDrawn ? before.cursorRow - 1 : -1, isRow = isDrawn ? view.cursorRow - 1 : -1;
  constexpr std::size_t kRowBytes = kColumns * 2;
  for (int row = 0; row < kRows; ++row) {
    // A row like the one before, with no blinking cell at a turn of the
    // blink and no move of the cursor, is passed over at once: a blink flip
    // then looks at the cursor's row only.
    const std::uint8_t* was = &before.cells[static_cast<std::size_t>(row) * kRowBytes];
    const std::uint8_t* is = &view.cells[static_cast<std::size_t>(row) * kRowBytes];
    if ((cursorSame || (row != wasRow && row != isRow)) && std::memcmp(was, is, kRowBytes) == 0) {
      bool blinks = false;
      // Attributes sit at the odd bytes. One blinking cell is enough to send the whole row to the
      // cell by cell test below.
      for (std::size_t at = 1; at < kRowBytes && phaseTurned && !blinks; at += 2)
        blinks = (is[at] & 0x80) != 0;
      if (!blinks) continue;
    }
    for (int col = 0; col < kColumns; ++col) {
      const std::size_t at = static_cast<std::size_t>(row * kColumns + col) * 2;
      // At a turn of the blink a cell with the blink bit counts as changed though its bytes are
      // equal.
      bool changed = before.cells[at] != view.cells[at] || before.cells[at + 1] != view.cells[at + 1] ||
                     (phaseTurned && (view.cells[at + 1] & 0x80) != 0);
      // Both cells are needed: the old one to wipe the cursor, the new one to show it. A change of
      // shape in place redraws that one cell.
      if (!cursorSame) {
        changed = changed || (wasDrawn && isCursorCell(before, col, row)) ||
                  (isDrawn && isCursorCell(view, col, row));
      }
      // The flag is set even for a cursor that did not change, because redrawing the cell under it
      // wipes it.
      if (changed) redraw(col, row, isDrawn && isCursorCell(view, col, row));
    }
  }
}

// One rectangle a row, from its first to its last cell redrawn.
class RowAreas {
 public:
  // Cells must come row by row with rising columns, as EachCellToRedraw gives them. Unchanged
  // cells in between are covered too: columns 3 and 10 of row 2 give {24, 32, 64, 16}.
  void Add(int col, int row) {
    if (row != row_) Flush();
    // Flush has set row_ to -1 by now, so this test still sees a new row; row_ may only be updated
    // after it.
    if (row != row_) first_ = col;
    row_ = row;
    last_ = col;
  }
  // The last row is still open when the cells end, and would be lost without this Flush.
  std::vector<Rect> Take() {
    Flush();
    return std::move(areas_);
  }

 private:
  void Flush() {
    if (row_ >= 0) {
      areas_.push_back(
          {first_ * kCellWidth, row_ * kCellHeight, (last_ - first_ + 1) * kCellWidth, kCellHeight});
    }
    // Marks that no row is open, so another Flush adds nothing.
    row_ = -1;
  }
  std::vector<Rect> areas_;
  int row_ = -1, first_ = 0, last_ = 0;
};

}  // namespace

// `pixels` must still hold the screen as drawn from `before` and `beforeVisible`, because cells
// found unchanged are left as they are. An empty result means no cell changed or the buffer is too
// small.
std::vector<Rect> RedrawTextScreen(const TextView& before, bool beforeVisible, const TextView& view,
                                   const std::array<std::uint8_t, 4096>& font, bool blinkVisible,
                                   std::span<std::uint8_t> pixels) {
  if (pixels.size() < static_cast<std::size_t>(kTextWidth) * kTextHeight) return {};
  RowAreas areas;
  EachCellToRedraw(before, beforeVisible, view, blinkVisible, [&](int col, int row, bool cursor) {
    DrawCell(view, font, blinkVisible, col, row, pixels);
    if (cursor) DrawCursor(view, blinkVisible, pixels);
    areas.Add(col, row);
  });
  return areas.Take();
}

// Makes the same walk as RedrawTextScreen but draws nothing. The rectangles are in pixels of the
// 640x400 screen, the units ScaleTextInto takes its area in.
std::vector<Rect> ChangedTextAreas(const TextView& before, bool beforeVisible, const TextView& view,
                                   bool blinkVisible) {
  RowAreas areas;
  EachCellToRedraw(before, beforeVisible, view, blinkVisible,
                   [&](int col, int row, bool) { areas.Add(col, row); });
  return areas.Take();
}

std::uint32_t FramebufferColour(const Framebuffer& framebuffer, std::uint8_t index) {
  // With two colours any index but 0 is white; otherwise the low four bits choose from the
  // palette, so 0x1F gives entry 15.
  if (framebuffer.maxColor <= 1) return index != 0 ? 0xFFFFFFu : 0x000000u;
  return kVgaPalette[index & 0x0F];
}

// Enlarges by whole steps only: 640x400 in 1920x1080 doubles to 1280x800 at (320, 140). Content
// larger than the window shrinks by a fraction instead: in 500x400 it becomes 500x312 at (0, 44).
Rect FitContent(int contentW, int contentH, int outW, int outH) {
  if (contentW <= 0 || contentH <= 0 || outW <= 0 || outH <= 0) return {};
  const int scale = std::min(outW / contentW, outH / contentH);
  int w, h;
  if (scale >= 1) {
    w = contentW * scale;
    h = contentH * scale;
  } else if (static_cast<long long>(outW) * contentH <= static_cast<long long>(outH) * contentW) {
    // The width is the tighter side here. The test above compares the two aspect ratios by cross
    // products, in long long so that they do not overflow.
    w = outW;
    // In a very small window the division can give 0; one pixel is kept.
    h = std::max(1, static_cast<int>(static_cast<long long>(contentH) * outW / contentW));
  } else {
    h = outH;
    w = std::max(1, static_cast<int>(static_cast<long long>(contentW) * outH / contentH));
  }
  return {(outW - w) / 2, (outH - h) / 2, w, h};
}

// Unlike FitContent this does not shrink: room smaller than the content still gives 1.
int LargestScale(int contentW, int contentH, int roomW, int roomH) {
  if (contentW <= 0 || contentH <= 0) return 1;
  return std::max(1, std::min(roomW / contentW, roomH / contentH));
}

namespace {

// Finds the smallest rectangle that holds every differing pixel. Differences at (5, 2) and (9, 4)
// give {5, 2, 5, 3}; equal pictures or too short buffers give an empty one.
template <typename Pixel>
Rect ChangedAreaOf(std::span<const Pixel> a, std::span<const Pixel> b, int w, int h) {
  const std::size_t count = static_cast<std::size_t>(w) * h;
  if (w <= 0 || h <= 0 || a.size() < count || b.size() < count) return {};
  // The bounds start inside out, so the first differing row sets them all, and a bottom still at
  // -1 means no difference.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const Pixel* ra = &a[static_cast<std::size_t>(y) * w];
    const Pixel* rb = &b[static_cast<std::size_t>(y) * w];
    if (std::equal(ra, ra + w, rb)) continue;
    // The two scans need no bound of their own: equal rows were passed over above, so each stops
    // at a differing pixel.
    int x0 = 0;
    while (ra[x0] == rb[x0]) ++x0;
    int x1 = w - 1;
    while (ra[x1] == rb[x1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

Rect ChangedArea(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, int w, int h) {
  return ChangedAreaOf(a, b, w, h);
}

Rect ChangedArea(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, int w, int h) {
  return ChangedAreaOf(a, b, w, h);
}

namespace {

// Scaling shared by every source: `row(sy, sx, n, out)` writes the n
// screen pixels `out` of source row sy, whose source columns are sx[0..n).
template <typename Row>
Rect ScaleRowsBy(int w, int h, Rect area, Rect fit, std::uint32_t* dst, int dstPitch, Row row) {
  if (w <= 0 || h <= 0 || fit.w <= 0 || fit.h <= 0 || area.w <= 0 || area.h <= 0) return {};
  // Screen pixels whose nearest source pixel lies in the area.
  auto first = [](int s, int size, int out) {
    return static_cast<int>((static_cast<long long>(s) * out + size - 1) / size);
  };
  // An area's end is worked out just as the start of the next one, so neighbouring areas meet
  // without gap or overlap.
  const int dx0 = first(area.x, w, fit.w), dx1 = first(area.x + area.w, w, fit.w);
  const int dy0 = first(area.y, h, fit.h), dy1 = first(area.y + area.h, h, fit.h);
  // The source columns are the same for every row, so their divisions are done once.
  std::vector<int> sx(static_cast<std::size_t>(std::max(dx1 - dx0, 0)));
  for (int dx = dx0; dx < dx1; ++dx) {
    sx[dx - dx0] = static_cast<int>(static_cast<long long>(dx) * w / fit.w);
  }
  for (int dy = dy0; dy < dy1; ++dy) {
    const int sy = static_cast<int>(static_cast<long long>(dy) * h / fit.h);
    // `dst` is the window's top left pixel, and dstPitch counts pixels, not bytes.
    row(sy, sx.data(), dx1 - dx0, dst + static_cast<std::ptrdiff_t>(fit.y + dy) * dstPitch + fit.x + dx0);
  }
  // In window coordinates. When shrinking, a small area may hold no sampled pixel, and the width
  // or height is then 0.
  return {fit.x + dx0, fit.y + dy0, dx1 - dx0, dy1 - dy0};
}

// The same where `colour(i)` gives the colour of source pixel i.
template <typename Colour>
Rect ScaleRows(int w, int h, Rect area, Rect fit, std::uint32_t* dst, int dstPitch, Colour colour) {
  return ScaleRowsBy(w, h, area, fit, dst, dstPitch, [&](int sy, const int* sx, int n, std::uint32_t* out) {
    const std::size_t row = static_cast<std::size_t>(sy) * static_cast<std::size_t>(w);
    for (int k = 0; k < n; ++k) out[k] = colour(row + static_cast<std::size_t>(sx[k]));
  });
}

}  // namespace

Rect ScaleInto(std::span<const std::uint8_t> src, int w, int h, Rect area, Rect fit, std::uint32_t* dst,
               int dstPitch) {
  // The whole source must be there, even when the area is small, since rows are indexed from its
  // start.
  if (w <= 0 || h <= 0 || src.size() < static_cast<std::size_t>(w) * h) return {};
  return ScaleRows(w, h, area, fit, dst, dstPitch, [&](std::size_t i) { return kVgaPalette[src[i] & 0x0F]; });
}

// Gives the pixels that DrawTextScreen followed by ScaleInto would, without the 640x400 buffer in
// between. A change to how DrawCell or DrawCursor draws must be made here too.
Rect ScaleTextInto(const TextView& view, const std::array<std::uint8_t, 4096>& font, bool blinkVisible,
                   Rect area, Rect fit, std::uint32_t* dst, int dstPitch) {
  const bool cursorDrawn = CursorDrawn(view, blinkVisible);
  const CursorLines cursor = CursorLinesOf(view.cursorStart, view.cursorEnd);
  const int cursorCol = view.cursorColumn - 1, cursorRow = view.cursorRow - 1;
  // What DrawCell and DrawCursor put on the 640x400 screen, a cell's line of
  // glyph and colours looked up once for all the pixels it gives.
  return ScaleRowsBy(kTextWidth, kTextHeight, area, fit, dst, dstPitch,
                     [&](int sy, const int* sx, int n, std::uint32_t* out) {
                       const int row = sy / kCellHeight, line = sy % kCellHeight;
                       // No column is -1, so the first pixel loads its cell. The source columns
                       // never fall, so a cell's pixels come together and one lookup serves them
                       // all.
                       int cellCol = -1;
                       std::uint8_t bits = 0;
                       std::uint32_t ink = 0, paper = 0;
                       for (int k = 0; k < n; ++k) {
                         const int col = sx[k] / kCellWidth;
                         if (col != cellCol) {
                           cellCol = col;
                           const std::size_t at = static_cast<std::size_t>(row * kColumns + col) * 2;
                           const std::uint8_t ch = view.cells[at], attr = view.cells[at + 1];
                           ink = kVgaPalette[attr & 0x0F];
                           paper = kVgaPalette[(attr >> 4) & 0x07];
                           const bool glyphShown = (attr & 0x80) == 0 || blinkVisible;
                           bits = glyphShown ? font[ch * kCellHeight + line] : 0;
                           if (cursorDrawn && col == cursorCol && row == cursorRow && line >= cursor.first &&
                               line <= cursor.last) {
                             // All eight bits set gives ink across the cell, as DrawCursor's fill
                             // does, whatever the glyph or its blink.
                             bits = 0xFF;
                           }
                         }
                         out[k] = (bits & (0x80 >> (sx[k] % kCellWidth))) != 0 ? ink : paper;
                       }
                     });
}

Rect ScaleFramebufferInto(const Framebuffer& framebuffer, Rect area, Rect fit, std::uint32_t* dst,
                          int dstPitch) {
  // The whole lookup once, so a pixel costs one table read.
  std::array<std::uint32_t, 256> colours;
  // All 256 byte values get an entry, so a pixel can index the table unchecked.
  for (int i = 0; i < 256; ++i) colours[i] = FramebufferColour(framebuffer, static_cast<std::uint8_t>(i));
  const std::vector<std::uint8_t>& pixels = framebuffer.pixels;
  // ScaleRows has only the stated width and height to go by, so pixels past the end of a shorter
  // buffer come out black.
  return ScaleRows(framebuffer.width, framebuffer.height, area, fit, dst, dstPitch,
                   [&](std::size_t i) { return i < pixels.size() ? colours[pixels[i]] : 0u; });
}

}  // namespace pc::window
