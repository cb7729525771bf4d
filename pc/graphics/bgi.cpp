// The BGI operations over Machine::framebuffer: opening a mode from its
// ".BGI" file, colours and fills, bars, rectangles, elliptical arcs, flood
// fill, pixels and images. Every write is clipped to the framebuffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "pc/graphics.h"
#include "pc/graphics/angles.h"
#include "pc/graphics/state.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace pc {

namespace graphics_detail {

GraphicsState* ModeState() {
  if (!Machine::HasCurrent()) return nullptr;
  Machine& m = Machine::Current();
  if (!m.graphics || !m.graphics->open) return nullptr;
  return m.graphics.get();
}

GraphicsState* OpenState() {
  GraphicsState* g = ModeState();
  if (!g) return nullptr;
  Framebuffer& fb = Machine::Current().framebuffer;
  if (fb.pixels.empty()) fb.pixels.assign(static_cast<std::size_t>(fb.width) * fb.height, 0);
  return fb.pixels.empty() ? nullptr : g;
}

Framebuffer& Screen() { return Machine::Current().framebuffer; }

void DrawLine(Framebuffer& fb, int x0, int y0, int x1, int y1, int color) {
  LinePoints(x0, y0, x1, y1, [&](int x, int y) { Plot(fb, x, y, color); });
}

}  // namespace graphics_detail

using graphics_detail::ModeState;
using graphics_detail::OpenState;
using graphics_detail::Plot;
using graphics_detail::Screen;

namespace {

inline constexpr int grNoInitGraph = -1, grInvalidMode = -10, grError = -11;

// Coordinates and radii beyond these cannot show anything (the BGI's are
// 16-bit); they are cut here so no loop runs over them and no sum overflows.
inline constexpr int kFar = 1 << 20;
inline constexpr int kMaxRadius = 32767;
// The largest image imagesize agrees to: bigger ones give 0.
inline constexpr std::uint64_t kMaxImage = 64u << 20;

bool Far(int x, int y) { return x < -kFar || x > kFar || y < -kFar || y > kFar; }

// Horizontal and vertical lines, clipped before they are drawn.
void HLine(Framebuffer& fb, int x0, int x1, int y, int color) {
  if (y < 0 || y >= fb.height) return;
  if (x0 > x1) std::swap(x0, x1);
  for (int x = std::max(x0, 0); x <= std::min(x1, fb.width - 1); ++x) Plot(fb, x, y, color);
}
void VLine(Framebuffer& fb, int x, int y0, int y1, int color) {
  if (x < 0 || x >= fb.width) return;
  if (y0 > y1) std::swap(y0, y1);
  for (int y = std::max(y0, 0); y <= std::min(y1, fb.height - 1); ++y) Plot(fb, x, y, color);
}

// The fill patterns of the predefined BGI styles 2 to 11 (bit 7 leftmost).
constexpr std::uint8_t kFillPatterns[12][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
};

// The colour the current fill gives pixel (x, y); patterns are aligned to
// the screen, so neighbouring bars join seamlessly.
int FillColourAt(const GraphicsState& g, int x, int y) {
  const std::uint8_t row =
      g.fillStyle == USER_FILL ? g.userPattern[y & 7] : kFillPatterns[g.fillStyle][y & 7];
  return (row >> (7 - (x & 7))) & 1 ? g.fillColor : 0;
}

struct Adapter {
  const char* name;
  int driver;
  const char* file;
};
constexpr Adapter kAdapters[] = {
    {"vga", VGA, "EGAVGA.BGI"},
    {"ega", EGA, "EGAVGA.BGI"},
    {"cga", CGA, "CGA.BGI"},
    {"herc", HERCMONO, "HERC.BGI"},
};

const Adapter* AdapterByName(const std::string& name) {
  for (const Adapter& a : kAdapters)
    if (name == a.name) return &a;
  return nullptr;
}

const Adapter* AdapterByDriver(int driver) {
  for (const Adapter& a : kAdapters)
    if (driver == a.driver) return &a;
  return nullptr;
}

void OpenMode(Machine& m, GraphicsState& g, const bgifiles::DriverMode& mode) {
  g.mode = mode;
  g.open = true;
  m.framebuffer.width = mode.width;
  m.framebuffer.height = mode.height;
  m.framebuffer.maxColor = mode.colours - 1;
  m.framebuffer.pixels.assign(static_cast<std::size_t>(mode.width) * mode.height, 0);
  graphics_detail::ForgetTexts(m.framebuffer);
  g.ResetSettings(m.framebuffer.maxColor);
  m.graphicsShown = true;
}

int Mod360(int a) { return ((a % 360) + 360) % 360; }

// The outline of an ellipse by the midpoint method, each point as an offset
// from the centre, in all four quadrants.
template <typename Visit>
void EllipseOutline(int a, int b, Visit visit) {
  auto four = [&](int x, int y) {
    visit(x, y);
    if (x != 0) visit(-x, y);
    if (y != 0) visit(x, -y);
    if (x != 0 && y != 0) visit(-x, -y);
  };
  if (b == 0) {
    for (int x = 0; x <= a; ++x) four(x, 0);
    return;
  }
  const double a2 = static_cast<double>(a) * a, b2 = static_cast<double>(b) * b;
  int x = 0, y = b;
  double dx = 0, dy = 2 * a2 * y;
  double d1 = b2 - a2 * b + 0.25 * a2;
  while (dx < dy) {
    four(x, y);
    if (d1 < 0) {
      ++x;
      dx += 2 * b2;
      d1 += dx + b2;
    } else {
      ++x;
      --y;
      dx += 2 * b2;
      dy -= 2 * a2;
      d1 += dx - dy + b2;
    }
  }
  double d2 = b2 * (x + 0.5) * (x + 0.5) + a2 * (y - 1.0) * (y - 1.0) - a2 * b2;
  while (y >= 0) {
    four(x, y);
    if (d2 > 0) {
      --y;
      dy -= 2 * a2;
      d2 += a2 - dy;
    } else {
      --y;
      ++x;
      dx += 2 * b2;
      dy -= 2 * a2;
      d2 += dx - dy + a2;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- modes

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver*/) {
  Machine& m = Machine::Current();
  if (!m.graphics) m.graphics = std::make_shared<GraphicsState>();
  GraphicsState& g = *m.graphics;
  const int asked = graphdriver ? *graphdriver : DETECT;
  const Adapter* adapter = asked == DETECT ? AdapterByName(m.adapter) : AdapterByDriver(asked);
  auto fail = [&](int code) {
    g.result = code;
    if (graphdriver) *graphdriver = code;
  };
  if (!adapter) return fail(grNotDetected);
  // The driver file is looked up in the working directory, like every file
  // of the program; a path would be refused by the file layer.
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(adapter->file, bytes) != kOk) return fail(grFileNotFound);
  bgifiles::DriverDescription description;
  if (!bgifiles::ReadDriver(bytes, description)) return fail(grInvalidDriver);
  const bgifiles::DriverMode* chosen = nullptr;
  for (const bgifiles::DriverMode& mode : description.modes) {
    if (mode.driver != adapter->driver) continue;
    if (asked == DETECT || (graphmode && mode.mode == *graphmode)) {
      chosen = &mode;
      break;
    }
  }
  if (!chosen) return fail(asked == DETECT ? grInvalidDriver : grInvalidMode);
  g.driver = description;
  const bgifiles::DriverMode mode = *chosen;
  OpenMode(m, g, mode);
  g.result = grOk;
  if (graphdriver) *graphdriver = mode.driver;
  if (graphmode) *graphmode = mode.mode;
}

int graphresult() {
  if (!Machine::HasCurrent() || !Machine::Current().graphics) return grNoInitGraph;
  GraphicsState& g = *Machine::Current().graphics;
  const int r = g.result;
  g.result = grOk;
  return r;
}

int getgraphmode() {
  GraphicsState* g = ModeState();
  return g ? g->mode.mode : grNoInitGraph;
}

void setgraphmode(int mode) {
  if (!Machine::HasCurrent()) return;
  Machine& m = Machine::Current();
  if (!m.graphics || !m.graphics->open) {
    if (m.graphics) m.graphics->result = grNoInitGraph;
    return;
  }
  GraphicsState& g = *m.graphics;
  for (const bgifiles::DriverMode& d : g.driver.modes) {
    if (d.driver == g.mode.driver && d.mode == mode) {
      const bgifiles::DriverMode chosen = d;
      OpenMode(m, g, chosen);
      g.result = grOk;
      return;
    }
  }
  g.result = grInvalidMode;
}

void cleardevice() {
  if (!OpenState()) return;
  std::fill(Screen().pixels.begin(), Screen().pixels.end(), 0);
  graphics_detail::ForgetTexts(Screen());
}

bool InGraphicsMode() { return Machine::HasCurrent() && Machine::Current().graphicsShown; }

int getmaxx() { return ModeState() ? Screen().width - 1 : 0; }
int getmaxy() { return ModeState() ? Screen().height - 1 : 0; }
int getmaxcolor() { return ModeState() ? Screen().maxColor : 0; }

// ---------------------------------------------------------------- colours, fills

void setcolor(int color) {
  if (GraphicsState* g = ModeState()) g->color = color & Screen().maxColor;
}

int getcolor() {
  GraphicsState* g = ModeState();
  return g ? g->color : 0;
}

void setfillstyle(int pattern, int color) {
  GraphicsState* g = ModeState();
  if (!g) return;
  if (pattern < EMPTY_FILL || pattern > USER_FILL) {
    g->result = grError;
    return;
  }
  // USER_FILL keeps the pattern that setfillpattern gave last.
  g->fillStyle = pattern;
  g->fillColor = color & Screen().maxColor;
}

void setfillpattern(const std::uint8_t* pattern, int color) {
  GraphicsState* g = ModeState();
  if (!g || !pattern) return;
  std::copy_n(pattern, 8, g->userPattern.begin());
  g->fillStyle = USER_FILL;
  g->fillColor = color & Screen().maxColor;
}

// ---------------------------------------------------------------- shapes

void bar(int left, int top, int right, int bottom) {
  GraphicsState* g = OpenState();
  if (!g) return;
  Framebuffer& fb = Screen();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, fb.width - 1);
  bottom = std::min(bottom, fb.height - 1);
  if (left > right || top > bottom) return;
  // The fill repeats every 8 rows: each of the 8 rows is made once and copied.
  const std::size_t width = static_cast<std::size_t>(right - left + 1);
  std::vector<std::uint8_t> rows(8 * width);
  for (int i = 0; i < 8 && top + i <= bottom; ++i) {
    for (std::size_t x = 0; x < width; ++x) {
      const int px = left + static_cast<int>(x);
      rows[i * width + x] = static_cast<std::uint8_t>(FillColourAt(*g, px, top + i) & fb.maxColor);
    }
  }
  for (int y = top; y <= bottom; ++y) {
    std::memcpy(fb.pixels.data() + static_cast<std::size_t>(y) * fb.width + left,
                rows.data() + static_cast<std::size_t>((y - top) & 7) * width, width);
  }
  graphics_detail::CoverTexts(fb, left, top, right, bottom);
}

void rectangle(int left, int top, int right, int bottom) {
  GraphicsState* g = OpenState();
  if (!g) return;
  Framebuffer& fb = Screen();
  HLine(fb, left, right, top, g->color);
  HLine(fb, left, right, bottom, g->color);
  VLine(fb, left, top, bottom, g->color);
  VLine(fb, right, top, bottom, g->color);
}

void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius) {
  GraphicsState* g = OpenState();
  if (!g || Far(x, y)) return;
  Framebuffer& fb = Screen();
  const int a = std::min(std::abs(xradius), kMaxRadius), b = std::min(std::abs(yradius), kMaxRadius);
  auto point = [&](int angle, int& px, int& py) {
    px = x + static_cast<int>(graphics_detail::RoundHalfAway(a * graphics_detail::DegreeCos(angle)));
    py = y - static_cast<int>(graphics_detail::RoundHalfAway(b * graphics_detail::DegreeSin(angle)));
  };
  g->arc.x = x;
  g->arc.y = y;
  point(stangle, g->arc.xstart, g->arc.ystart);
  point(endangle, g->arc.xend, g->arc.yend);

  const bool whole = endangle - stangle >= 360;
  const int from = Mod360(stangle);
  int to = Mod360(endangle);
  if (to < from) to += 360;
  // A short arc skips, without computing their angle, the outline points that
  // lie clearly outside it: outside the wedge one degree wider on each side.
  const bool narrow = !whole && to - from <= 170;
  const double lowX = graphics_detail::DegreeCos(from - 1), lowY = graphics_detail::DegreeSin(from - 1);
  const double highX = graphics_detail::DegreeCos(to + 1), highY = graphics_detail::DegreeSin(to + 1);
  EllipseOutline(a, b, [&](int dx, int dy) {
    if (!whole) {
      if (narrow) {
        // The direction whose angle AngleOf measures.
        const double vx = static_cast<double>(dx) * b, vy = -static_cast<double>(dy) * a;
        if (lowX * vy - lowY * vx < 0 || vx * highY - vy * highX < 0) return;
      }
      double t = graphics_detail::AngleOf(dx, dy, a, b);
      if (t < from) t += 360.0;
      if (t > to) return;
    }
    Plot(fb, x + dx, y + dy, g->color);
  });
  if (!whole) {  // the end points themselves, so a short arc is never empty
    Plot(fb, g->arc.xstart, g->arc.ystart, g->color);
    Plot(fb, g->arc.xend, g->arc.yend, g->color);
  }
}

void getarccoords(arccoordstype* arccoords) {
  if (!arccoords) return;
  GraphicsState* g = OpenState();
  *arccoords = g ? g->arc : arccoordstype{};
}

// Fills the 4-connected region around (x, y) of pixels not in the border
// colour. The region is found first on the unchanged screen (scan lines and a
// stack of its own, never recursion), then painted, so a fill colour equal to
// the border colour cannot leak.
void floodfill(int x, int y, int border) {
  GraphicsState* g = OpenState();
  if (!g) return;
  Framebuffer& fb = Screen();
  border &= fb.maxColor;
  const int w = fb.width, h = fb.height;
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  auto open = [&](int px, int py) { return fb.pixels[static_cast<std::size_t>(py) * w + px] != border; };
  if (!open(x, y)) return;
  // One bit a pixel marks the region; only the region's bounds are painted,
  // so a small fill costs what its region costs.
  std::vector<std::uint64_t> inside((static_cast<std::size_t>(w) * h + 63) / 64, 0);
  auto marked = [&](int px, int py) {
    const std::size_t i = static_cast<std::size_t>(py) * w + px;
    return (inside[i / 64] >> (i % 64)) & 1;
  };
  int left = x, right = x, top = y, bottom = y;
  auto free = [&](int px, int py) { return !marked(px, py) && open(px, py); };
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (!free(sx, sy)) continue;
    int l = sx, r = sx;
    while (l > 0 && free(l - 1, sy)) --l;
    while (r < w - 1 && free(r + 1, sy)) ++r;
    for (int px = l; px <= r; ++px) {
      const std::size_t i = static_cast<std::size_t>(sy) * w + px;
      inside[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    left = std::min(left, l);
    right = std::max(right, r);
    top = std::min(top, sy);
    bottom = std::max(bottom, sy);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool inRun = false;
      for (int px = l; px <= r; ++px) {
        const bool f = free(px, ny);
        if (f && !inRun) stack.emplace_back(px, ny);
        inRun = f;
      }
    }
  }
  // The region row by row, 64 pixels of the mask a step.
  for (int py = top; py <= bottom; ++py) {
    std::uint8_t* line = fb.pixels.data() + static_cast<std::size_t>(py) * w;
    const std::size_t rowStart = static_cast<std::size_t>(py) * w;
    for (int px = left; px <= right;) {
      const std::size_t i = rowStart + static_cast<std::size_t>(px);
      const std::uint64_t bits = inside[i / 64] >> (i % 64);
      if (bits == 0) {
        px += static_cast<int>(64 - i % 64);
        continue;
      }
      if (bits & 1) line[px] = static_cast<std::uint8_t>(FillColourAt(*g, px, py) & fb.maxColor);
      ++px;
    }
  }
  graphics_detail::CoverTexts(fb, inside);
}

// ---------------------------------------------------------------- pixels, images

void putpixel(int x, int y, int color) {
  if (OpenState()) Plot(Screen(), x, y, color);
}

unsigned getpixel(int x, int y) {
  // A screen let go at a text mode set reads as clear.
  if (!ModeState()) return 0;
  const Framebuffer& fb = Screen();
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height || fb.pixels.empty()) return 0;
  return fb.pixels[static_cast<std::size_t>(y) * fb.width + x];
}

// An image: width and height as two little-endian 16-bit words, then one
// byte a pixel, row by row.
// A rectangle too large for a sensible image gives 0, and getimage copies
// nothing for it, so a store of that size can never be overrun.
unsigned imagesize(int left, int top, int right, int bottom) {
  const std::uint64_t w = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(right) - left)) + 1;
  const std::uint64_t h = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(bottom) - top)) + 1;
  if (w > 0xFFFF || h > 0xFFFF || 4 + w * h > kMaxImage) return 0;
  return static_cast<unsigned>(4 + w * h);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (!bitmap || !OpenState() || imagesize(left, top, right, bottom) == 0) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int w = right - left + 1, h = bottom - top + 1;
  auto* out = static_cast<std::uint8_t*>(bitmap);
  out[0] = static_cast<std::uint8_t>(w & 0xFF);
  out[1] = static_cast<std::uint8_t>(w >> 8);
  out[2] = static_cast<std::uint8_t>(h & 0xFF);
  out[3] = static_cast<std::uint8_t>(h >> 8);
  // Pixels off the screen read as 0, as getpixel reads them.
  const Framebuffer& fb = Screen();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = out + 4 + static_cast<std::size_t>(y) * w;
    const int sy = top + y;
    if (sy >= 0 && sy < fb.height && left >= 0 && right < fb.width) {
      std::memcpy(row, fb.pixels.data() + static_cast<std::size_t>(sy) * fb.width + left,
                  static_cast<std::size_t>(w));
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const int sx = left + x;
      const bool on = sx >= 0 && sy >= 0 && sx < fb.width && sy < fb.height;
      row[x] = on ? fb.pixels[static_cast<std::size_t>(sy) * fb.width + sx] : 0;
    }
  }
  graphics_detail::CaptureTexts(*OpenState(), Screen(), left, top, out);
}

void putimage(int left, int top, const void* bitmap, int op) {
  GraphicsState* g = OpenState();
  if (!bitmap || !g) return;
  Framebuffer& fb = Screen();
  const auto* in = static_cast<const std::uint8_t*>(bitmap);
  const int w = in[0] | (in[1] << 8), h = in[2] | (in[3] << 8);
  // As the BGI does: nothing for an image crossing the left, top or right
  // edge; one crossing the bottom edge is cut there.
  if (left < 0 || top < 0 || left > fb.width - w) return;
  const auto mask = static_cast<std::uint8_t>(fb.maxColor);
  if (op == XOR_PUT) {  // the title screen's moves: one tight loop a row
    for (int y = 0; y < h && top + y < fb.height; ++y) {
      const std::uint8_t* src = in + 4 + static_cast<std::size_t>(y) * w;
      std::uint8_t* dst = fb.pixels.data() + static_cast<std::size_t>(top + y) * fb.width + left;
      // Eight pixels a step, then the rest one by one.
      const std::uint64_t wideMask = 0x0101010101010101u * mask;
      int x = 0;
      for (; x + 8 <= w; x += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, dst + x, 8);
        std::memcpy(&b, src + x, 8);
        a = (a ^ b) & wideMask;
        std::memcpy(dst + x, &a, 8);
      }
      for (; x < w; ++x) dst[x] = static_cast<std::uint8_t>((dst[x] ^ src[x]) & mask);
    }
    graphics_detail::PutTexts(*g, fb, left, top, in, op);
    return;
  }
  for (int y = 0; y < h && top + y < fb.height; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t src = in[4 + static_cast<std::size_t>(y) * w + x];
      std::uint8_t& dst = fb.pixels[static_cast<std::size_t>(top + y) * fb.width + left + x];
      std::uint8_t v = src;
      switch (op) {
        case XOR_PUT: v = dst ^ src; break;
        case 2: v = dst | src; break;  // OR_PUT
        case 3: v = dst & src; break;  // AND_PUT
        case 4: v = ~src; break;       // NOT_PUT
        default: break;                // COPY_PUT
      }
      dst = static_cast<std::uint8_t>(v & fb.maxColor);
    }
  }
  graphics_detail::PutTexts(*g, fb, left, top, in, op);
}

}  // namespace pc
