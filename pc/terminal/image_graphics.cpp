// Graphic screens as sixel or kitty images through libchafa, opened at run
// time: the program does not link it, so a system without it still starts.
#include "pc/terminal/image_graphics.h"

#if GRAFOLIN_WITH_CHAFA
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// For the declarations only: libchafa is opened at run time.
#include <chafa.h>

#include "pc/dynamic_library.h"
#include "pc/terminal/colour_quantiser.h"
#endif

namespace pc::terminal {

#if GRAFOLIN_WITH_CHAFA
namespace {

// The framebuffer scaled to width x height pixels, nearest pixel first, so
// the image keeps the screen's 16 colours and its lettering stays crisp.
std::vector<std::uint8_t> ScaledRgba(const Framebuffer& framebuffer, int left, int top, int width, int height,
                                     int fullWidth, int fullHeight) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  std::uint8_t* out = rgba.data();
  for (int y = 0; y < height; ++y) {
    const long long sy = static_cast<long long>(top + y) * framebuffer.height / fullHeight;
    const std::uint8_t* line = &framebuffer.pixels[static_cast<std::size_t>(sy) * framebuffer.width];
    for (int x = 0; x < width; ++x) {
      const long long sx = static_cast<long long>(left + x) * framebuffer.width / fullWidth;
      const std::uint32_t c = ColourOf(framebuffer, line[sx]);
      *out++ = static_cast<std::uint8_t>(c >> 16);
      *out++ = static_cast<std::uint8_t>(c >> 8);
      *out++ = static_cast<std::uint8_t>(c);
      *out++ = 0xFF;
    }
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

// xterm drops a sixel image wider or taller than 1000 pixels (its default
// maxGraphicSize), so a larger picture goes as tiles no larger than that,
// each placed at its own cell.
constexpr int kMaxSixelSide = 1000;

// libchafa, opened the first time a picture needs it; the program does not
// link it, so a system without it still starts and shows block symbols.
// Its functions, and GLib's g_string_free, found through libchafa, which
// depends on it.
// clang-format off
#define GRAFOLIN_CHAFA_FUNCTIONS(X) \
  X(termDbGetDefault, chafa_term_db_get_default) \
  X(termDbDetect, chafa_term_db_detect) \
  X(termInfoUnref, chafa_term_info_unref) \
  X(configNew, chafa_canvas_config_new) \
  X(configSetGeometry, chafa_canvas_config_set_geometry) \
  X(configSetCanvasMode, chafa_canvas_config_set_canvas_mode) \
  X(configSetPixelMode, chafa_canvas_config_set_pixel_mode) \
  X(configSetCellGeometry, chafa_canvas_config_set_cell_geometry) \
  X(configSetDitherMode, chafa_canvas_config_set_dither_mode) \
  X(configUnref, chafa_canvas_config_unref) \
  X(canvasNew, chafa_canvas_new) \
  X(canvasDrawAllPixels, chafa_canvas_draw_all_pixels) \
  X(canvasPrint, chafa_canvas_print) \
  X(canvasUnref, chafa_canvas_unref) \
  X(stringFree, g_string_free)
// clang-format on

struct ChafaLibrary : LibraryBinding {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the names are declared, not used
#define GRAFOLIN_CHAFA_FIELD(field, symbol) decltype(&symbol) field = nullptr;
  GRAFOLIN_CHAFA_FUNCTIONS(GRAFOLIN_CHAFA_FIELD)
#undef GRAFOLIN_CHAFA_FIELD

  bool Load() {
    ok = library.OpenUnlessNamed("GRAFOLIN_CHAFA_LIBRARY", {"libchafa.so.0"});
#define GRAFOLIN_CHAFA_BIND(field, symbol) Need(field, #symbol, "libchafa is too old");
    GRAFOLIN_CHAFA_FUNCTIONS(GRAFOLIN_CHAFA_BIND)
#undef GRAFOLIN_CHAFA_BIND
    return ok;
  }
};

// The loaded library, or nullptr where it cannot be opened (asked once).
// It stays open until the process ends: closing it at exit would unmap the
// memory its own tables live in while they are still in use.
const ChafaLibrary* Chafa() {
  static ChafaLibrary* const chafa = new ChafaLibrary;
  static const bool loaded = chafa->Load();
  return loaded ? chafa : nullptr;
}

// Sixel or kitty images through libchafa, with the sequences of a terminal
// known to take them.
class ChafaImageGraphics final : public TerminalGraphics {
 public:
  ChafaImageGraphics(const ChafaLibrary& chafa, ImageForm form, int cellW, int cellH,
                     std::unique_ptr<TerminalGraphics> blocks)
      : chafa_(chafa), form_(form), blocks_(std::move(blocks)), cellW_(cellW), cellH_(cellH) {
    char termVar[32];
    std::strcpy(termVar, form_ == ImageForm::kKitty ? "TERM=xterm-kitty" : "TERM=mlterm");
    gchar* envp[] = {termVar, nullptr};
    termInfo_ = chafa_.termDbDetect(chafa_.termDbGetDefault(), envp);
  }
  ~ChafaImageGraphics() override {
    if (termInfo_ != nullptr) chafa_.termInfoUnref(termInfo_);
  }

  void Invalidate() override { blocks_->Invalidate(); }

  // The picture over the terminal but its last row, so drawing it never
  // scrolls the screen.
  std::string Render(const Framebuffer& framebuffer, int cols, int rows) override {
    if (cols <= 0 || rows <= 0) return "";
    if (!Usable(framebuffer) || termInfo_ == nullptr) return blocks_->Render(framebuffer, cols, rows);
    int cellW = cellW_, cellH = cellH_;
    if (cellW <= 0 || cellH <= 0) CellPixels(cellW, cellH);
    const int imageRows = std::max(1, rows - 1);
    int tileCols = cols, tileRows = imageRows;
    if (form_ == ImageForm::kSixel) {
      tileCols = std::clamp(kMaxSixelSide / cellW, 1, cols);
      tileRows = std::clamp(kMaxSixelSide / cellH, 1, imageRows);
    }
    std::string out = "\x1b[0m";
    // Kitty keeps every image it was sent; the previous one goes first.
    if (form_ == ImageForm::kKitty) out += "\x1b_Ga=d\x1b\\";
    for (int top = 0; top < imageRows; top += tileRows) {
      for (int left = 0; left < cols; left += tileCols) {
        const int tc = std::min(tileCols, cols - left), tr = std::min(tileRows, imageRows - top);
        out += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(left + 1) + "H";
        AppendTile(out, framebuffer, left * cellW, top * cellH, tc, tr, cellW, cellH, cols * cellW,
                   imageRows * cellH);
      }
    }
    return out;
  }

 private:
  // One image of cols x rows cells, its pixels already at the terminal's
  // size so that libchafa only encodes them.
  void AppendTile(std::string& out, const Framebuffer& framebuffer, int left, int top, int cols, int rows,
                  int cellW, int cellH, int fullWidth, int fullHeight) {
    const int width = cols * cellW, height = rows * cellH;
    ChafaCanvasConfig* config = chafa_.configNew();
    chafa_.configSetGeometry(config, cols, rows);
    chafa_.configSetCanvasMode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_.configSetPixelMode(config,
                              form_ == ImageForm::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
    chafa_.configSetCellGeometry(config, cellW, cellH);
    chafa_.configSetDitherMode(config, CHAFA_DITHER_MODE_NONE);
    ChafaCanvas* canvas = chafa_.canvasNew(config);
    const std::vector<std::uint8_t> rgba =
        ScaledRgba(framebuffer, left, top, width, height, fullWidth, fullHeight);
    chafa_.canvasDrawAllPixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width, height, width * 4);
    GString* printed = chafa_.canvasPrint(canvas, termInfo_);
    out.append(printed->str, printed->len);
    chafa_.stringFree(printed, TRUE);
    chafa_.canvasUnref(canvas);
    chafa_.configUnref(config);
  }

  const ChafaLibrary& chafa_;
  ImageForm form_;
  std::unique_ptr<TerminalGraphics> blocks_;
  int cellW_, cellH_;
  ChafaTermInfo* termInfo_ = nullptr;
};

}  // namespace
#endif

std::unique_ptr<TerminalGraphics> MakeImageGraphics(ImageForm form, int cellWidth, int cellHeight,
                                                    std::unique_ptr<TerminalGraphics> fallback) {
#if GRAFOLIN_WITH_CHAFA
  if (const ChafaLibrary* chafa = Chafa()) {
    return std::make_unique<ChafaImageGraphics>(*chafa, form, cellWidth, cellHeight, std::move(fallback));
  }
#else
  (void)form;
  (void)cellWidth;
  (void)cellHeight;
  (void)fallback;
#endif
  return nullptr;
}

}  // namespace pc::terminal
