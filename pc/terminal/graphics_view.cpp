// Graphic screens in a terminal: the framebuffer as a sixel or kitty image
// (libchafa) where the terminal shows one, else as coloured quadrant block
// symbols over every cell, made here from the palette indices so that thin
// lettering stays readable; their bytes depend only on the framebuffer, the
// size and the colour depth.
#include "pc/terminal/graphics_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#if GRAFOLIN_WITH_CHAFA
#include <chafa.h>
#endif

namespace pc {

namespace {

enum class GraphicsForm { kSymbols, kSixel, kKitty };
enum class ColourDepth { kTrue, k256, k16 };

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// What the terminal can show. tmux passes neither images nor their size on
// reliably, so inside it (and in any terminal we do not know) symbols it is.
GraphicsForm FormFor(const std::string& mode) {
  if (mode == "symbols") return GraphicsForm::kSymbols;
  if (mode == "sixel") return GraphicsForm::kSixel;
  if (mode == "kitty") return GraphicsForm::kKitty;
  const std::string term = Env("TERM");
  if (!Env("TMUX").empty() || StartsWith(term, "screen") || StartsWith(term, "tmux")) {
    return GraphicsForm::kSymbols;
  }
  if (term == "xterm-kitty" || !Env("KITTY_WINDOW_ID").empty()) return GraphicsForm::kKitty;
  const std::string program = Env("TERM_PROGRAM");
  if (program == "WezTerm" || StartsWith(term, "mlterm") || StartsWith(term, "foot")) {
    return GraphicsForm::kSixel;
  }
  return GraphicsForm::kSymbols;
}

ColourDepth DepthFromEnvironment() {
  const std::string colorterm = Env("COLORTERM");
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::kTrue;
  const std::string term = Env("TERM");
  if (term == "xterm-kitty" || term.find("direct") != std::string::npos) return ColourDepth::kTrue;
  if (term.find("256color") != std::string::npos) return ColourDepth::k256;
  return ColourDepth::k16;
}

// Framebuffer pixel to 0xRRGGBB: the VGA colours; black and white on a
// two-colour adapter.
std::uint32_t ColourOf(const Framebuffer& framebuffer, std::uint8_t index) {
  if (framebuffer.maxColor <= 1) return index != 0 ? 0xFFFFFFu : 0x000000u;
  return kVgaPalette[index & 0x0F];
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// The xterm 256-colour cube and grey ramp, for the nearest match.
std::uint32_t Xterm256(int index) {
  static constexpr std::uint32_t kBase[16] = {
      0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
      0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (index < 16) return kBase[index];
  if (index < 232) {
    static constexpr int kLevel[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return static_cast<std::uint32_t>(kLevel[i / 36] << 16 | kLevel[(i / 6) % 6] << 8 | kLevel[i % 6]);
  }
  const int grey = 8 + (index - 232) * 10;
  return static_cast<std::uint32_t>(grey << 16 | grey << 8 | grey);
}

int Distance(std::uint32_t a, std::uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// The 16 colours in ANSI order (0 black, 1 red, 2 green, 3 yellow, 4 blue ...)
// as a VGA shows them, so a VGA colour finds its own ANSI number.
std::uint32_t Ansi16(int index) {
  const int vga = (index & 0x08) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2);
  return kVgaPalette[vga];
}

int Nearest(std::uint32_t rgb, int count, std::uint32_t (*palette)(int)) {
  int best = 0;
  int bestDistance = Distance(rgb, palette(0));
  for (int i = 1; i < count && bestDistance > 0; ++i) {
    const int d = Distance(rgb, palette(i));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// A colour of a cell: a packed RGB value for truecolor, or a palette index.
struct CellColour {
  bool isIndex = false;
  std::uint32_t value = 0;
  bool operator==(const CellColour&) const = default;
};

void AppendSgr(std::string& out, ColourDepth depth, CellColour fg, CellColour bg) {
  auto part = [&](CellColour c, bool foreground) {
    if (depth == ColourDepth::kTrue && !c.isIndex) {
      out += foreground ? "38;2;" : "48;2;";
      out += std::to_string((c.value >> 16) & 0xFF) + ";" + std::to_string((c.value >> 8) & 0xFF) +
             ";" + std::to_string(c.value & 0xFF);
    } else if (depth == ColourDepth::k256) {
      out += (foreground ? "38;5;" : "48;5;") + std::to_string(c.value);
    } else {
      const int n = static_cast<int>(c.value & 0x0F);
      out += std::to_string((n < 8 ? (foreground ? 30 : 40) : (foreground ? 90 : 100)) + (n & 7));
    }
  };
  out += "\x1b[";
  part(fg, true);
  out += ';';
  part(bg, false);
  out += 'm';
}

CellColour Quantised(std::uint32_t rgb, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrue: return {false, rgb};
    case ColourDepth::k256: return {true, static_cast<std::uint32_t>(Nearest(rgb, 256, Xterm256))};
    case ColourDepth::k16: return {true, static_cast<std::uint32_t>(Nearest(rgb, 16, Ansi16))};
  }
  return {false, rgb};
}

// Writes a grid of cells (symbol, foreground, background) row by row, each
// row placed explicitly so the last one never scrolls the terminal, and a
// colour change written only where the colours change.
class CellWriter {
 public:
  explicit CellWriter(ColourDepth depth) : depth_(depth) {}
  void StartRow(int row) {
    out_ += "\x1b[" + std::to_string(row + 1) + ";1H";
  }
  void Cell(char32_t symbol, CellColour fg, CellColour bg) {
    if (!started_ || !(fg == fg_) || !(bg == bg_)) {
      AppendSgr(out_, depth_, fg, bg);
      fg_ = fg;
      bg_ = bg;
      started_ = true;
    }
    AppendUtf8(out_, symbol);
  }
  std::string Finish() {
    out_ += "\x1b[0m";
    return std::move(out_);
  }

 private:
  ColourDepth depth_;
  std::string out_;
  bool started_ = false;
  CellColour fg_, bg_;
};

bool Usable(const Framebuffer& framebuffer) {
  return framebuffer.width > 0 && framebuffer.height > 0 &&
         framebuffer.pixels.size() >=
             static_cast<std::size_t>(framebuffer.width) * framebuffer.height;
}

std::string RenderBlank(int cols, int rows, ColourDepth depth) {
  CellWriter writer(depth);
  const CellColour black = Quantised(0, depth);
  for (int row = 0; row < rows; ++row) {
    writer.StartRow(row);
    for (int col = 0; col < cols; ++col) writer.Cell(U' ', black, black);
  }
  return writer.Finish();
}

// The symbols a cell may show, each as the part of the cell it covers on a
// grid of kSampleCols x kSampleRows samples. Blocks, eighths and heavy lines
// are in every common terminal font (the sextants of U+1FB00 are not, so
// they are not used). Earlier entries win ties, so plain blocks come first.
constexpr int kSampleCols = 8;
constexpr int kSampleRows = 16;

struct SampleMask {
  std::uint64_t top = 0, bottom = 0;  // rows 0-7 and 8-15, 8 bits a row
  void Set(int col, int row) {
    (row < 8 ? top : bottom) |= std::uint64_t{1} << ((row & 7) * 8 + col);
  }
};

// How badly a shape shows a cell's ink: a sample of ink left out costs more
// than one added, so strokes of lettering are kept rather than dropped.
constexpr int kMissedInkCost = 3;

int Cost(const SampleMask& ink, const SampleMask& shown) {
  return kMissedInkCost * (std::popcount(ink.top & ~shown.top) + std::popcount(ink.bottom & ~shown.bottom)) +
         std::popcount(shown.top & ~ink.top) + std::popcount(shown.bottom & ~ink.bottom);
}

SampleMask Inverse(const SampleMask& mask) { return {~mask.top, ~mask.bottom}; }

struct Rect {
  int x0, y0, x1, y1;  // in samples, exclusive ends
};

struct CellSymbol {
  char32_t symbol;
  SampleMask mask;
};

CellSymbol MakeSymbol(char32_t symbol, std::initializer_list<Rect> rects) {
  CellSymbol made{symbol, {}};
  for (const Rect& r : rects) {
    for (int y = r.y0; y < r.y1; ++y) {
      for (int x = r.x0; x < r.x1; ++x) made.mask.Set(x, y);
    }
  }
  return made;
}

// The diagonals, one sample and a half wide, corner to corner.
CellSymbol MakeDiagonal(char32_t symbol, bool rising) {
  CellSymbol made{symbol, {}};
  for (int y = 0; y < kSampleRows; ++y) {
    const int x = rising ? (kSampleRows - 1 - y) / 2 : y / 2;
    made.mask.Set(x, y);
    if (y % 2 == (rising ? 0 : 1) && x + (rising ? -1 : 1) >= 0 && x + (rising ? -1 : 1) < kSampleCols) {
      made.mask.Set(x + (rising ? -1 : 1), y);
    }
  }
  return made;
}

const std::vector<CellSymbol>& CellSymbols() {
  // Heavy lines run through samples 3-4 across and 7-8 down, as wide as a
  // one-pixel stroke of the 640x480 screen in a 160x50 terminal.
  constexpr Rect kLeft{0, 7, 5, 9}, kRight{3, 7, 8, 9}, kUp{3, 0, 5, 9}, kDown{3, 7, 5, 16};
  constexpr Rect kAcross{0, 7, 8, 9}, kUpDown{3, 0, 5, 16};
  static const std::vector<CellSymbol> symbols = {
      MakeSymbol(U' ', {}),
      MakeSymbol(U'▀', {{0, 0, 8, 8}}),
      MakeSymbol(U'▌', {{0, 0, 4, 16}}),
      MakeSymbol(U'▘', {{0, 0, 4, 8}}),
      MakeSymbol(U'▝', {{4, 0, 8, 8}}),
      MakeSymbol(U'▖', {{0, 8, 4, 16}}),
      MakeSymbol(U'▗', {{4, 8, 8, 16}}),
      MakeSymbol(U'▚', {{0, 0, 4, 8}, {4, 8, 8, 16}}),
      MakeSymbol(U'▞', {{4, 0, 8, 8}, {0, 8, 4, 16}}),
      MakeSymbol(U'▔', {{0, 0, 8, 2}}),
      MakeSymbol(U'▁', {{0, 14, 8, 16}}),
      MakeSymbol(U'▂', {{0, 12, 8, 16}}),
      MakeSymbol(U'▃', {{0, 10, 8, 16}}),
      MakeSymbol(U'▅', {{0, 6, 8, 16}}),
      MakeSymbol(U'▆', {{0, 4, 8, 16}}),
      MakeSymbol(U'▇', {{0, 2, 8, 16}}),
      MakeSymbol(U'▎', {{0, 0, 2, 16}}),
      MakeSymbol(U'▊', {{0, 0, 6, 16}}),
      MakeSymbol(U'━', {kAcross}),
      MakeSymbol(U'┃', {kUpDown}),
      MakeSymbol(U'┏', {kRight, kDown}),
      MakeSymbol(U'┓', {kLeft, kDown}),
      MakeSymbol(U'┗', {kRight, kUp}),
      MakeSymbol(U'┛', {kLeft, kUp}),
      MakeSymbol(U'┣', {kUpDown, kRight}),
      MakeSymbol(U'┫', {kUpDown, kLeft}),
      MakeSymbol(U'┳', {kAcross, kDown}),
      MakeSymbol(U'┻', {kAcross, kUp}),
      MakeSymbol(U'╋', {kAcross, kUpDown}),
      MakeSymbol(U'╸', {kLeft}),
      MakeSymbol(U'╹', {kUp}),
      MakeSymbol(U'╺', {kRight}),
      MakeSymbol(U'╻', {kDown}),
      MakeDiagonal(U'╱', true),
      MakeDiagonal(U'╲', false),
  };
  return symbols;
}

// A sample shows the ink when at least this share of its pixels is ink: low,
// so that one-pixel strokes survive where a cell holds many pixels.
constexpr int kInkPercent = 20;

// Colour classes of the pixels: the 16 palette colours, then the fine fill
// patterns found on the screen, each shown as its average colour.
constexpr int kPaletteClasses = 16;
constexpr int kMaxPatterns = 4;
constexpr int kClasses = kPaletteClasses + kMaxPatterns;
constexpr int kTile = 8;

struct ClassedScreen {
  std::vector<std::uint8_t> classes;  // one a pixel
  std::array<std::uint32_t, kClasses> colours{};
};

// Fill patterns repeat every 8 pixels from the screen's corner. A tile of two
// or more colours that covers a good part of the screen is such a pattern:
// its pixels, where they agree with the tile, stand for the tile's average
// colour, so the pattern's dots stop passing for ink.
ClassedScreen ClassifyPixels(const Framebuffer& framebuffer) {
  ClassedScreen screen;
  const int w = framebuffer.width, h = framebuffer.height;
  screen.classes.assign(framebuffer.pixels.begin(), framebuffer.pixels.begin() + static_cast<std::ptrdiff_t>(w) * h);
  for (auto& c : screen.classes) c &= 0x0F;
  for (int c = 0; c < kPaletteClasses; ++c) screen.colours[c] = ColourOf(framebuffer, static_cast<std::uint8_t>(c));
  using Tile = std::array<std::uint8_t, kTile * kTile>;
  std::map<Tile, int> tiles;
  for (int ty = 0; ty + kTile <= h; ty += kTile) {
    for (int tx = 0; tx + kTile <= w; tx += kTile) {
      Tile tile;
      bool mixed = false;
      for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
          tile[y * kTile + x] = screen.classes[static_cast<std::size_t>(ty + y) * w + tx + x];
          mixed = mixed || tile[y * kTile + x] != tile[0];
        }
      }
      if (mixed) ++tiles[tile];
    }
  }
  const int blocks = (w / kTile) * (h / kTile);
  std::vector<std::pair<int, Tile>> common;
  for (const auto& [tile, count] : tiles) {
    if (count * 16 >= blocks && count >= 4) common.emplace_back(-count, tile);
  }
  std::sort(common.begin(), common.end());
  if (common.size() > kMaxPatterns) common.resize(kMaxPatterns);
  std::vector<std::uint8_t> patternAt(static_cast<std::size_t>(w) * h, 0);
  for (std::size_t k = 0; k < common.size(); ++k) {
    const Tile& tile = common[k].second;
    std::uint32_t r = 0, g = 0, b = 0;
    for (std::uint8_t c : tile) {
      r += (screen.colours[c] >> 16) & 0xFF;
      g += (screen.colours[c] >> 8) & 0xFF;
      b += screen.colours[c] & 0xFF;
    }
    const std::uint32_t n = kTile * kTile;
    screen.colours[kPaletteClasses + k] = ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n);
  }
  // A pixel joins a pattern where its tile-sized neighbourhood matches it,
  // so that lettering over the pattern keeps its own colour.
  for (int ty = 0; ty + kTile <= h; ty += kTile) {
    for (int tx = 0; tx + kTile <= w; tx += kTile) {
      for (std::size_t k = 0; k < common.size(); ++k) {
        const Tile& tile = common[k].second;
        int agree = 0;
        for (int y = 0; y < kTile; ++y) {
          for (int x = 0; x < kTile; ++x) {
            agree += screen.classes[static_cast<std::size_t>(ty + y) * w + tx + x] == tile[y * kTile + x];
          }
        }
        // Where most of a block follows the pattern, its agreeing pixels are
        // the pattern and the rest is drawn over it.
        if (agree * 2 < kTile * kTile) continue;
        for (int y = 0; y < kTile; ++y) {
          for (int x = 0; x < kTile; ++x) {
            const std::size_t i = static_cast<std::size_t>(ty + y) * w + tx + x;
            if (screen.classes[i] == tile[y * kTile + x]) patternAt[i] = static_cast<std::uint8_t>(k + 1);
          }
        }
        break;
      }
    }
  }
  for (std::size_t i = 0; i < patternAt.size(); ++i) {
    if (patternAt[i] != 0) screen.classes[i] = static_cast<std::uint8_t>(kPaletteClasses + patternAt[i] - 1);
  }
  return screen;
}

// Block symbols for the graphic screens' flat colours and thin lettering.
// Each cell shows two colours: its commonest as paper, and as ink the colour
// that stands out most against it (its share times its distance), so white
// lettering wins over shading. Every other colour goes with the nearer of the
// two. The symbol is the one whose shape (or its inverse) best covers the
// cell's ink, sample by sample.
class BlockGraphics final : public TerminalGraphics {
 public:
  explicit BlockGraphics(ColourDepth depth) : depth_(depth) {}
  std::string Render(const Framebuffer& framebuffer, int cols, int rows) override {
    if (cols <= 0 || rows <= 0) return "";
    if (!Usable(framebuffer)) return RenderBlank(cols, rows, depth_);
    const ClassedScreen screen = ClassifyPixels(framebuffer);
    const std::vector<CellSymbol>& symbols = CellSymbols();
    CellWriter writer(depth_);
    const long long w = framebuffer.width;
    const long long h = framebuffer.height;
    // Sample edges in pixels; a sample narrower than a pixel takes the pixel
    // it starts in.
    std::vector<int> xs(kSampleCols * cols + 1), ys(kSampleRows * rows + 1);
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<int>(i * w / (kSampleCols * cols));
    for (std::size_t i = 0; i < ys.size(); ++i) ys[i] = static_cast<int>(i * h / (kSampleRows * rows));
    auto end = [](const std::vector<int>& edges, std::size_t i, long long limit) {
      return static_cast<int>(std::min<long long>(limit, std::max(edges[i + 1], edges[i] + 1)));
    };
    for (int row = 0; row < rows; ++row) {
      writer.StartRow(row);
      for (int col = 0; col < cols; ++col) {
        const int x0 = xs[col * kSampleCols], x1 = end(xs, (col + 1) * kSampleCols - 1, w);
        const int y0 = ys[row * kSampleRows], y1 = end(ys, (row + 1) * kSampleRows - 1, h);
        std::array<int, kClasses> counts{};
        for (int y = y0; y < y1; ++y) {
          const std::uint8_t* line = &screen.classes[static_cast<std::size_t>(y) * w];
          for (int x = x0; x < x1; ++x) ++counts[line[x]];
        }
        int paper = 0;
        for (int c = 1; c < kClasses; ++c) {
          if (counts[c] > counts[paper]) paper = c;
        }
        int ink = paper;
        long long inkWeight = 0;
        for (int c = 0; c < kClasses; ++c) {
          const long long weight = static_cast<long long>(counts[c]) * Distance(screen.colours[c], screen.colours[paper]);
          if (c != paper && counts[c] > 0 && weight > inkWeight) {
            ink = c;
            inkWeight = weight;
          }
        }
        std::array<bool, kClasses> isInk{};
        for (int c = 0; c < kClasses; ++c) {
          isInk[c] = c == ink || (c != paper && counts[c] > 0 &&
                                  Distance(screen.colours[c], screen.colours[ink]) <
                                      Distance(screen.colours[c], screen.colours[paper]));
        }
        SampleMask mask;
        for (int sy = 0; sy < kSampleRows; ++sy) {
          const std::size_t yi = static_cast<std::size_t>(row * kSampleRows + sy);
          const int sy0 = ys[yi], sy1 = end(ys, yi, h);
          for (int sx = 0; sx < kSampleCols; ++sx) {
            const std::size_t xi = static_cast<std::size_t>(col * kSampleCols + sx);
            const int sx0 = xs[xi], sx1 = end(xs, xi, w);
            int inked = 0;
            for (int y = sy0; y < sy1; ++y) {
              const std::uint8_t* line = &screen.classes[static_cast<std::size_t>(y) * w];
              for (int x = sx0; x < sx1; ++x) inked += isInk[line[x]];
            }
            if (inked > 0 && inked * 100 >= kInkPercent * (sy1 - sy0) * (sx1 - sx0)) mask.Set(sx, sy);
          }
        }
        // The best shape, drawn in ink on paper or inverted.
        std::size_t best = 0;
        bool inverted = false;
        int bestCost = std::numeric_limits<int>::max();
        for (std::size_t s = 0; s < symbols.size(); ++s) {
          const int cost = Cost(mask, symbols[s].mask);
          if (cost < bestCost) {
            best = s;
            inverted = false;
            bestCost = cost;
          }
          const int inverseCost = Cost(mask, Inverse(symbols[s].mask));
          if (inverseCost < bestCost) {
            best = s;
            inverted = true;
            bestCost = inverseCost;
          }
        }
        const CellColour inkColour = Quantised(screen.colours[ink], depth_);
        const CellColour paperColour = Quantised(screen.colours[paper], depth_);
        if (inverted) {
          writer.Cell(symbols[best].symbol, paperColour, inkColour);
        } else {
          writer.Cell(symbols[best].symbol, inkColour, paperColour);
        }
      }
    }
    return writer.Finish();
  }

 private:
  ColourDepth depth_;
};

#if GRAFOLIN_WITH_CHAFA

std::vector<std::uint8_t> RgbaOf(const Framebuffer& framebuffer) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(framebuffer.width) * framebuffer.height * 4);
  for (std::size_t i = 0; i * 4 < rgba.size(); ++i) {
    const std::uint32_t c = ColourOf(framebuffer, framebuffer.pixels[i]);
    rgba[i * 4] = static_cast<std::uint8_t>(c >> 16);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(c >> 8);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(c);
    rgba[i * 4 + 3] = 0xFF;
  }
  return rgba;
}

// Cell size in pixels, for sizing an image to the terminal; 10x20 when the
// terminal does not say.
void CellPixels(int& cellW, int& cellH) {
  cellW = 10;
  cellH = 20;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0 &&
      size.ws_col > 0 && size.ws_row > 0) {
    cellW = std::max(1, size.ws_xpixel / size.ws_col);
    cellH = std::max(1, size.ws_ypixel / size.ws_row);
  }
}

// Sixel or kitty images through libchafa, with the sequences of a terminal
// known to take them.
class ChafaImageGraphics final : public TerminalGraphics {
 public:
  ChafaImageGraphics(GraphicsForm form, ColourDepth depth) : form_(form), blocks_(depth), depth_(depth) {
    char termVar[32];
    std::strcpy(termVar, form_ == GraphicsForm::kKitty ? "TERM=xterm-kitty" : "TERM=mlterm");
    gchar* envp[] = {termVar, nullptr};
    termInfo_ = chafa_term_db_detect(chafa_term_db_get_default(), envp);
  }
  ~ChafaImageGraphics() override {
    if (termInfo_ != nullptr) chafa_term_info_unref(termInfo_);
  }

  // One image over the terminal but its last row, so drawing it never
  // scrolls the screen.
  std::string Render(const Framebuffer& framebuffer, int cols, int rows) override {
    if (cols <= 0 || rows <= 0) return "";
    if (!Usable(framebuffer)) return RenderBlank(cols, rows, depth_);
    if (termInfo_ == nullptr) return blocks_.Render(framebuffer, cols, rows);
    int cellW, cellH;
    CellPixels(cellW, cellH);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, std::max(1, rows - 1));
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(
        config, form_ == GraphicsForm::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
    chafa_canvas_config_set_cell_geometry(config, cellW, cellH);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    const std::vector<std::uint8_t> rgba = RgbaOf(framebuffer);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                                 framebuffer.width, framebuffer.height, framebuffer.width * 4);
    GString* printed = chafa_canvas_print(canvas, termInfo_);
    std::string out = "\x1b[0m";
    // Kitty keeps every image it was sent; the previous one goes first.
    if (form_ == GraphicsForm::kKitty) out += "\x1b_Ga=d\x1b\\";
    out += "\x1b[H";
    out.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    return out;
  }

 private:
  GraphicsForm form_;
  BlockGraphics blocks_;
  ColourDepth depth_;
  ChafaTermInfo* termInfo_ = nullptr;
};

#endif

}  // namespace

std::unique_ptr<TerminalGraphics> MakeTerminalGraphics(const std::string& mode) {
  const ColourDepth depth = DepthFromEnvironment();
  const GraphicsForm form = FormFor(mode);
#if GRAFOLIN_WITH_CHAFA
  if (form != GraphicsForm::kSymbols) return std::make_unique<ChafaImageGraphics>(form, depth);
#endif
  (void)form;
  return std::make_unique<BlockGraphics>(depth);
}

}  // namespace pc
