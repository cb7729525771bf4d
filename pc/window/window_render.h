// What the window shows, as pure functions over pixel buffers: the text screen
// drawn with the 8x16 font as a VGA draws it (blink, cursor shape), the
// graphics framebuffer in the palette, and the letterboxed integer scaling.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/machine.h"

namespace pc::window {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextWidth = kColumns * kCellWidth;  // 640
inline constexpr int kTextHeight = kRows * kCellHeight;   // 400

// Half a period of the VGA blink (about 1.9 Hz). Blinking characters and the
// cursor share it, so a waiting text screen wakes under 4 times a second.
inline constexpr std::uint64_t kBlinkHalfPeriodMicros = 266'667;

// True in the half of the blink period where blinking glyphs and the cursor show.
bool BlinkVisible(std::uint64_t micros);

// The text screen as the window draws it.
struct TextView {
  std::array<std::uint8_t, kScreenBytes> cells{};
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;
  std::uint8_t cursorStart = 6;  // BIOS scan lines of an 8-line cell
  std::uint8_t cursorEnd = 7;
  bool operator==(const TextView&) const = default;
};

TextView TextViewOf(const Machine& machine);

// The cursor's rows within the 16-line cell, first..last inclusive: the
// 8-line BIOS values doubled (line l covers 2l and 2l+1), cut at the cell's
// bottom. Hidden (first > last) when start > end, when bit 5 of start is set
// (the BIOS "cursor off" bit) or when it starts below the cell.
struct CursorLines {
  int first;
  int last;
  bool Visible() const { return first <= last; }
  bool operator==(const CursorLines&) const = default;
};
CursorLines CursorLinesOf(std::uint8_t start, std::uint8_t end);

// True when anything on the screen changes with the blink phase: a visible
// cursor, or a blinking cell whose glyph has pixels.
bool TextBlinks(const TextView& view, const std::array<std::uint8_t, 4096>& font);

// Draws the 80x25 screen into `pixels` (640x400 VGA colour numbers 0-15, row
// by row; ScaleInto shows them).
// Attribute bits 0-3 foreground, 4-6 background, 7 blink: a blinking glyph
// is drawn in its background colour while `blinkVisible` is false. The
// cursor is drawn in the foreground colour of its cell while `blinkVisible`.
void DrawTextScreen(const TextView& view, const std::array<std::uint8_t, 4096>& font, bool blinkVisible,
                    std::span<std::uint8_t> pixels);

// The colour a framebuffer pixel shows: the 16 VGA colours, and on a
// two-colour adapter 0 black and 1 white.
std::uint32_t FramebufferColour(const Framebuffer& framebuffer, std::uint8_t index);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// Brings `pixels`, which show `before` in the blink phase `beforeVisible`,
// to what DrawTextScreen draws for `view` in `blinkVisible`, redrawing only
// the cells that differ: changed cells, blinking cells when the phase
// turns, and the cells the cursor leaves or enters. Returns the pixel
// rectangles redrawn, at most one a row (from its first to its last cell
// redrawn); none when nothing differs.
std::vector<Rect> RedrawTextScreen(const TextView& before, bool beforeVisible, const TextView& view,
                                   const std::array<std::uint8_t, 4096>& font, bool blinkVisible,
                                   std::span<std::uint8_t> pixels);

// The pixel rectangles of the text screen that differ between `before` in
// the blink phase `beforeVisible` and `view` in `blinkVisible`: those that
// RedrawTextScreen redraws, without drawing them.
std::vector<Rect> ChangedTextAreas(const TextView& before, bool beforeVisible, const TextView& view,
                                   bool blinkVisible);

// Draws the part `area` of the text screen (640x400 pixels) into `dst` as
// ScaleInto draws what DrawTextScreen made, but straight from the cells, so
// the window keeps no copy of the screen's pixels; returns the rectangle of
// `dst` it covered.
Rect ScaleTextInto(const TextView& view, const std::array<std::uint8_t, 4096>& font, bool blinkVisible,
                   Rect area, Rect fit, std::uint32_t* dst, int dstPitch);

// Where content of contentW x contentH goes in an output of outW x outH: the
// largest whole scale that fits, centred (letterboxed). Content larger than the
// output is shrunk to fit, keeping its proportions.
Rect FitContent(int contentW, int contentH, int outW, int outH);

// The largest whole scale at which content of contentW x contentH fits in a
// room of roomW x roomH; 1 where not even that fits.
int LargestScale(int contentW, int contentH, int roomW, int roomH);

// The smallest rectangle holding every pixel where two frames of w x h
// differ; empty (w = 0) when they are the same.
Rect ChangedArea(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, int w, int h);
Rect ChangedArea(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, int w, int h);

// Draws the part `area` of the w x h frame `src` of VGA colour numbers into
// `dst` (0x00RRGGBB, a row every `dstPitch` pixels) where the whole frame is
// shown at `fit`, nearest-neighbour; returns the rectangle of `dst` it covered.
Rect ScaleInto(std::span<const std::uint8_t> src, int w, int h, Rect area, Rect fit, std::uint32_t* dst,
               int dstPitch);

// The same straight from the framebuffer, each pixel in its colour
// (FramebufferColour); pixels missing from a short framebuffer are black.
Rect ScaleFramebufferInto(const Framebuffer& framebuffer, Rect area, Rect fit, std::uint32_t* dst,
                          int dstPitch);

}  // namespace pc::window
