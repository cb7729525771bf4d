// The BGI layer's own state, kept in Machine::graphics: the loaded driver and
// mode, the drawing settings, the last arc and the stroked fonts read so far.
// Shared by the files of pc/graphics only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "pc/graphics.h"
#include "pc/graphics/font_files.h"
#include "pc/machine.h"

namespace pc {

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

// The state and framebuffer of the current machine while a mode is open;
// nullptr before initgraph has succeeded (every operation is then a no-op).
GraphicsState* OpenState();
Framebuffer& Screen();

// A pixel, clipped to the screen; the colour is masked to the adapter's bits.
inline void Plot(Framebuffer& fb, int x, int y, int color) {
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return;
  fb.pixels[static_cast<std::size_t>(y) * fb.width + x] =
      static_cast<std::uint8_t>(color & fb.maxColor);
}

// A one-pixel line in the colour, clipped.
void DrawLine(Framebuffer& fb, int x0, int y0, int x1, int y1, int color);

}  // namespace graphics_detail
}  // namespace pc
