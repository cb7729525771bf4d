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
#include <cstdlib>
#include <cstring>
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

// The quadrant symbols by pattern: bit 0 top left, 1 top right, 2 bottom
// left, 3 bottom right.
constexpr char32_t kQuadrants[16] = {U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
                                     U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█'};

// A quarter of a cell shows the ink when at least this share of its pixels
// is ink: low, so that one-pixel strokes of lettering survive the reduction.
constexpr int kInkPercent = 20;

// Block symbols for the graphic screens' flat colours and thin lettering.
// Each cell takes its area's most common colour as background and the most
// common other colour as ink, and shows as ink each quarter of the cell
// that holds enough of it. Block elements are in every terminal font.
class BlockGraphics final : public TerminalGraphics {
 public:
  explicit BlockGraphics(ColourDepth depth) : depth_(depth) {}
  std::string Render(const Framebuffer& framebuffer, int cols, int rows) override {
    if (cols <= 0 || rows <= 0) return "";
    if (!Usable(framebuffer)) return RenderBlank(cols, rows, depth_);
    CellWriter writer(depth_);
    const long long w = framebuffer.width;
    const long long h = framebuffer.height;
    // Sub-cell edges: two columns and two rows of quarters per cell.
    std::vector<int> xs(2 * cols + 1), ys(2 * rows + 1);
    for (int i = 0; i <= 2 * cols; ++i) xs[i] = static_cast<int>(i * w / (2 * cols));
    for (int i = 0; i <= 2 * rows; ++i) ys[i] = static_cast<int>(i * h / (2 * rows));
    for (int row = 0; row < rows; ++row) {
      writer.StartRow(row);
      for (int col = 0; col < cols; ++col) {
        // Colour counts of each quarter, then of the whole cell.
        std::array<std::array<int, 16>, 4> counts{};
        std::array<int, 4> sizes{};
        std::array<int, 16> cell{};
        for (int q = 0; q < 4; ++q) {
          const int qx = 2 * col + (q & 1), qy = 2 * row + (q >> 1);
          for (int y = ys[qy]; y < ys[qy + 1]; ++y) {
            const std::uint8_t* line = &framebuffer.pixels[static_cast<std::size_t>(y) * w];
            for (int x = xs[qx]; x < xs[qx + 1]; ++x) ++counts[q][line[x] & 0x0F];
          }
          for (int c = 0; c < 16; ++c) {
            sizes[q] += counts[q][c];
            cell[c] += counts[q][c];
          }
        }
        int paper = 0;
        for (int c = 1; c < 16; ++c) {
          if (cell[c] > cell[paper]) paper = c;
        }
        int ink = paper;
        for (int c = 0; c < 16; ++c) {
          if (c != paper && cell[c] > 0 && (ink == paper || cell[c] > cell[ink])) ink = c;
        }
        int pattern = 0;
        for (int q = 0; q < 4; ++q) {
          const int inked = sizes[q] - counts[q][paper];
          if (inked > 0 && inked * 100 >= kInkPercent * sizes[q]) pattern |= 1 << q;
        }
        writer.Cell(kQuadrants[pattern], Quantised(ColourOf(framebuffer, static_cast<std::uint8_t>(ink)), depth_),
                    Quantised(ColourOf(framebuffer, static_cast<std::uint8_t>(paper)), depth_));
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
