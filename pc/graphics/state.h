// The BGI layer's own state, kept in Machine::graphics: the loaded driver and
// mode, the drawing settings, the last arc and the stroked fonts read so far.
// Shared by the files of pc/graphics only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/graphics.h"
#include "pc/graphics/font_files.h"
#include "pc/machine.h"

namespace pc {

// The text an image store held when getimage filled it: its runs with their
// boxes and pixels relative to the image, and the image's bytes, so a put of
// a store that changed since carries no text.
struct CapturedText {
  const void* image = nullptr;
  std::vector<std::uint8_t> bytes;
  std::vector<DrawnRun> runs;
};

struct GraphicsState {
  bool open = false;  // a driver has been loaded and a mode opened
  bgifiles::DriverDescription driver;
  bgifiles::DriverMode mode;
  int result = grOk;

  int color = 15;
  int fillStyle = SOLID_FILL;
  int fillColor = 15;
  std::array<std::uint8_t, 8> userPattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

  int font = DEFAULT_FONT;
  int direction = HORIZ_DIR;
  int charSize = 1;

  arccoordstype arc{};

  // Fonts 1 to 4 once read from their ".CHR" files (index = font number).
  std::array<std::shared_ptr<const bgifiles::StrokedFontData>, 5> fonts{};

  // The text of the image stores filled last, the newest at the back.
  std::vector<CapturedText> captured;

  // The defaults that initgraph and setgraphmode give.
  void ResetSettings(int maxColor) {
    color = maxColor;
    fillStyle = SOLID_FILL;
    fillColor = maxColor;
    userPattern.fill(0xFF);
    font = DEFAULT_FONT;
    direction = HORIZ_DIR;
    charSize = 1;
  }
};

namespace graphics_detail {

// The state of the current machine while a mode is open; nullptr before
// initgraph has succeeded (every operation is then a no-op).
// ModeState serves settings and measures. OpenState serves drawing: a text
// mode set lets the screen's pixels go, and they come back clear when
// something is drawn before the next graphics mode set.
GraphicsState* ModeState();
GraphicsState* OpenState();
Framebuffer& Screen();

// A pixel, clipped to the screen; the colour is masked to the adapter's bits.
inline void Plot(Framebuffer& fb, int x, int y, int color) {
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return;
  fb.pixels[static_cast<std::size_t>(y) * fb.width + x] = static_cast<std::uint8_t>(color & fb.maxColor);
}

// The points of a one-pixel line, end points included.
template <typename Visit>
void LinePoints(int x0, int y0, int x1, int y1, Visit visit) {
  const int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
  const int dy = -(y1 > y0 ? y1 - y0 : y0 - y1), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    visit(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A one-pixel line in the colour, clipped.
void DrawLine(Framebuffer& fb, int x0, int y0, int x1, int y1, int color);

// ---- the record of drawn text (pc/graphics/drawn_text.cpp)

// Records one outtextxy call while it draws: a glyph at a time, each with
// the pixels it plots.
class TextRecorder {
 public:
  TextRecorder(Framebuffer& fb, int left, int top, int right, int bottom, bool vertical, int colour);
  void StartGlyph(std::uint8_t code);
  // Plots the pixel (clipped) and keeps it as ink of the current glyph.
  void Ink(int x, int y);
  // Adds the run to the record, in place of an identical one drawn before.
  void Finish();

 private:
  Framebuffer& fb_;
  DrawnRun run_;
};

// The whole screen was cleared: no text is left.
void ForgetTexts(Framebuffer& fb);
// An opaque drawing covered the rectangle (edges included): glyphs wholly
// under it are gone.
void CoverTexts(Framebuffer& fb, int left, int top, int right, int bottom);
// A flood fill covered the pixels marked in `inside` (bit i of the words is
// pixel i).
void CoverTexts(Framebuffer& fb, const std::vector<std::uint64_t>& inside);
// getimage filled `image` (4 + w * h bytes) from the rectangle at (left, top).
void CaptureTexts(GraphicsState& g, const Framebuffer& fb, int left, int top, const std::uint8_t* image);
// putimage has put `image` at (left, top) with `op`.
void PutTexts(GraphicsState& g, Framebuffer& fb, int left, int top, const std::uint8_t* image, int op);

}  // namespace graphics_detail
}  // namespace pc
