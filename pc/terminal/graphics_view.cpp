// Graphic screens in a terminal: the framebuffer as a sixel or kitty image
// (image_graphics.h) where the terminal shows one, else as two-coloured
// block and line symbols over every cell, matched from the palette indices
// (block_symbols.h) so that thin lettering stays readable; their bytes
// depend only on the framebuffer, the size and the colour depth.
#include "pc/terminal/graphics_view.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#include "pc/graphics/angles.h"
#include "pc/graphics/area_print.h"
#include "pc/terminal/block_symbols.h"
#include "pc/terminal/colour_quantiser.h"
#include "pc/terminal/image_graphics.h"
#include "record/unicode.h"

namespace pc {

namespace {

using terminal::AllAre;
using terminal::CellColour;
using terminal::ClassedScreen;
using terminal::ClassifyPixels;
using terminal::ColourDepth;
using terminal::ColourOf;
using terminal::Distance;
using terminal::kInkPercent;
using terminal::kSampleCols;
using terminal::kSampleRows;
using terminal::PixelsWithoutText;
using terminal::Quantiser;
using terminal::SampleMask;
using terminal::ShownGlyphs;
using terminal::Usable;

enum class GraphicsForm { kSymbols, kSixel, kKitty };

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// What the terminal can show: what it answered when asked, else what its
// name tells. tmux passes neither images nor their size on reliably, and the
// Linux console shows none, so there (and in any terminal that does not say)
// symbols it is.
GraphicsForm FormFor(const std::string& mode, const TerminalAbilities& abilities) {
  if (mode == "symbols") return GraphicsForm::kSymbols;
  if (mode == "sixel") return GraphicsForm::kSixel;
  if (mode == "kitty") return GraphicsForm::kKitty;
  const std::string term = Env("TERM");
  if (!Env("TMUX").empty() || StartsWith(term, "screen") || StartsWith(term, "tmux") ||
      StartsWith(term, "linux")) {
    return GraphicsForm::kSymbols;
  }
  if (abilities.answered) {
    return abilities.kitty   ? GraphicsForm::kKitty
           : abilities.sixel ? GraphicsForm::kSixel
                             : GraphicsForm::kSymbols;
  }
  if (term == "xterm-kitty" || !Env("KITTY_WINDOW_ID").empty()) return GraphicsForm::kKitty;
  const std::string program = Env("TERM_PROGRAM");
  if (program == "WezTerm" || StartsWith(term, "mlterm") || StartsWith(term, "foot") ||
      !Env("KONSOLE_VERSION").empty()) {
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

// One cell on the terminal: a symbol in two colours.
struct GridCell {
  char32_t symbol = U' ';
  CellColour fg, bg;
};

// Cells that look the same: a blank shows only its background, a full
// block only its foreground.
bool SameLook(const GridCell& a, const GridCell& b) {
  if (a.symbol != b.symbol) return false;
  if (a.symbol == U' ') return a.bg == b.bg;
  if (a.symbol == U'█') return a.fg == b.fg;
  return a.fg == b.fg && a.bg == b.bg;
}

// The symbol that covers exactly the rest of the cell, where there is one.
char32_t InverseSymbol(char32_t symbol) {
  static constexpr std::pair<char32_t, char32_t> kPairs[] = {{U'▀', U'▄'}, {U'▌', U'▐'}, {U'▘', U'▟'},
                                                             {U'▝', U'▙'}, {U'▖', U'▜'}, {U'▗', U'▛'},
                                                             {U'▚', U'▞'}, {U'▔', U'▇'}};
  for (const auto& [a, b] : kPairs) {
    if (symbol == a) return b;
    if (symbol == b) return a;
  }
  return 0;
}

// Writes cells where the terminal cursor stands, changing colours only where
// they change and only the one that changes; moves the cursor explicitly, so
// the last row never scrolls. It appends to the string it is given.
class CellEmitter {
 public:
  explicit CellEmitter(ColourDepth depth) : depth_(depth) {}

  void WriteTo(std::string* out) { out_ = out; }
  // Forgets the terminal's colours and cursor (it was cleared or reset).
  void Forget() {
    coloursKnown_ = false;
    row_ = col_ = -1;
  }
  int Row() const { return row_; }
  int Col() const { return col_; }

  void MoveTo(int row, int col) {
    if (row == row_ && col == col_) return;
    if (row == row_ && col > col_ && col_ >= 0) {
      const int gap = col - col_;
      *out_ += gap == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(gap) + "C";
    } else {
      *out_ += "\x1b[" + std::to_string(row + 1);
      if (col > 0) *out_ += ";" + std::to_string(col + 1);
      *out_ += 'H';
    }
    row_ = row;
    col_ = col;
  }

  void Put(GridCell cell) {
    // A cell of one colour is a blank on that background, never a full
    // block over another one: a font's block need not fill its cell, which
    // leaves thin lines of the background between cells.
    if (cell.symbol == U'█') cell = GridCell{U' ', cell.fg, cell.fg};
    // A symbol whose inverse is in the set shows the same in swapped
    // colours: the form that needs the shorter colour change is written.
    Sgr change = ColourChange(cell);
    if (coloursKnown_) {
      if (const char32_t inverse = InverseSymbol(cell.symbol)) {
        const GridCell other{inverse, cell.bg, cell.fg};
        const Sgr otherChange = ColourChange(other);
        if (otherChange.size < change.size) {
          cell = other;
          change = otherChange;
        }
      }
    }
    out_->append(change.text, change.size);
    if (cell.symbol != U' ' || !coloursKnown_) fg_ = cell.fg;
    if (cell.symbol != U'█' || !coloursKnown_) bg_ = cell.bg;
    coloursKnown_ = true;
    record::AppendUtf8(*out_, cell.symbol);
    ++col_;
  }

 private:
  // An SGR sequence, made without allocating: at most two 24-bit colours.
  struct Sgr {
    char text[48];
    std::size_t size = 0;
    void Add(std::string_view part) {
      std::memcpy(text + size, part.data(), part.size());
      size += part.size();
    }
    void Add(unsigned number) {
      size = static_cast<std::size_t>(std::to_chars(text + size, text + sizeof text, number).ptr - text);
    }
  };

  // The SGR sequence that gives the cell its colours from those the
  // terminal has; a blank needs no foreground, a full block no background.
  // Where the colours are unknown both are set, so no stale one lingers.
  Sgr ColourChange(const GridCell& cell) const {
    Sgr sgr;
    const bool fgChanges = !coloursKnown_ || (cell.symbol != U' ' && !(cell.fg == fg_));
    const bool bgChanges = !coloursKnown_ || (cell.symbol != U'█' && !(cell.bg == bg_));
    if (!fgChanges && !bgChanges) return sgr;
    sgr.Add("\x1b[");
    if (fgChanges) AppendColour(sgr, cell.fg, true);
    if (fgChanges && bgChanges) sgr.Add(";");
    if (bgChanges) AppendColour(sgr, cell.bg, false);
    sgr.Add("m");
    return sgr;
  }

  // A palette index below 16 is one of the 16 standard colours, which have
  // their own shorter numbers.
  void AppendColour(Sgr& out, CellColour c, bool foreground) const {
    if (depth_ == ColourDepth::kTrue && !c.isIndex) {
      out.Add(foreground ? "38;2;" : "48;2;");
      out.Add((c.value >> 16) & 0xFF);
      out.Add(";");
      out.Add((c.value >> 8) & 0xFF);
      out.Add(";");
      out.Add(c.value & 0xFF);
    } else if (depth_ == ColourDepth::k256 && c.value >= 16) {
      out.Add(foreground ? "38;5;" : "48;5;");
      out.Add(c.value);
    } else {
      const unsigned n = c.value & 0x0F;
      out.Add((n < 8 ? (foreground ? 30u : 40u) : (foreground ? 90u : 100u)) + (n & 7));
    }
  }

  ColourDepth depth_;
  std::string* out_ = nullptr;
  bool coloursKnown_ = false;
  CellColour fg_, bg_;
  int row_ = -1, col_ = -1;
};

// What the terminal shows of a graphic screen, cell by cell; each frame
// writes only the cells that changed since the last.
class CellScreen {
 public:
  explicit CellScreen(ColourDepth depth) : emitter_(depth) {}
  void Invalidate() { valid_ = false; }

  std::string Update(const std::vector<GridCell>& next, int cols, int rows) {
    const bool full = !valid_ || cols != cols_ || rows != rows_ || shown_.size() != next.size();
    if (full) emitter_.Forget();
    std::string out, trialOut, jumpOut;
    emitter_.WriteTo(&out);
    for (int row = 0; row < rows; ++row) {
      const GridCell* line = &next[static_cast<std::size_t>(row) * cols];
      for (int col = 0; col < cols; ++col) {
        const std::size_t at = static_cast<std::size_t>(row) * cols + col;
        if (!full && SameLook(shown_[at], line[col])) continue;
        // A short run of unchanged cells is written again where that takes
        // fewer bytes than moving the cursor over it.
        if (emitter_.Row() == row && emitter_.Col() >= 0 && emitter_.Col() < col &&
            col - emitter_.Col() <= kMaxRewrite) {
          CellEmitter trial = emitter_, jump = emitter_;
          trialOut.clear();
          jumpOut.clear();
          trial.WriteTo(&trialOut);
          jump.WriteTo(&jumpOut);
          for (int c = trial.Col(); c < col; ++c) trial.Put(line[c]);
          jump.MoveTo(row, col);
          if (trialOut.size() <= jumpOut.size()) {
            out += trialOut;
            emitter_ = trial;
            emitter_.WriteTo(&out);
          }
        }
        emitter_.MoveTo(row, col);
        emitter_.Put(line[col]);
      }
    }
    emitter_.WriteTo(nullptr);
    shown_ = next;
    cols_ = cols;
    rows_ = rows;
    valid_ = true;
    return out;
  }

 private:
  static constexpr int kMaxRewrite = 6;
  CellEmitter emitter_;
  std::vector<GridCell> shown_;
  int cols_ = 0, rows_ = 0;
  bool valid_ = false;
};

bool BoxesMeet(const DrawnRun& a, const DrawnRun& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Block symbols for the graphic screens' flat colours and thin lettering,
// with the text the BGI layer drew as characters over them.
// Each cell shows two colours: its commonest as paper, and as ink the colour
// that stands out most against it (its share times its distance), so white
// lettering wins over shading. Every other colour goes with the nearer of the
// two. The symbol is the one whose shape (or its inverse) best covers the
// cell's ink, sample by sample. Only the cells whose pixels changed are
// matched again, and only the cells that look different are written.
class BlockGraphics final : public TerminalGraphics {
 public:
  explicit BlockGraphics(ColourDepth depth) : quantise_(depth), screen_(depth) {}

  void Invalidate() override { screen_.Invalidate(); }

  std::string Render(const Framebuffer& framebuffer, int cols, int rows) override {
    if (cols <= 0 || rows <= 0) return "";
    if (!Usable(framebuffer)) {
      const CellColour black = quantise_(0);
      blocks_.clear();
      return screen_.Update(
          std::vector<GridCell>(static_cast<std::size_t>(cols) * rows, {U' ', black, black}), cols, rows);
    }
    const std::vector<std::vector<bool>> shown = ShownGlyphs(framebuffer);
    ClassedScreen classed = ClassifyPixels(framebuffer, PixelsWithoutText(framebuffer, shown, isText_));
    if (quantise_.Depth() != ColourDepth::kTrue) classed.colours = classed.paletteColours;
    MatchBlocks(framebuffer, classed, cols, rows);
    std::vector<GridCell> cells = blocks_;
    PlaceText(framebuffer, shown, cols, rows, cells);
    return screen_.Update(cells, cols, rows);
  }

 private:
  // blocks_ and paper_ for the screen, reusing the cells whose pixels and
  // colours are those of the previous frame.
  // A fingerprint of each cell's classes is kept for the next frame.
  void MatchBlocks(const Framebuffer& framebuffer, ClassedScreen& screen, int cols, int rows) {
    const long long w = framebuffer.width;
    const long long h = framebuffer.height;
    const bool reuse = !blocks_.empty() && cols == cols_ && rows == rows_ && w == width_ && h == height_ &&
                       screen.colours == colours_;
    blocks_.resize(static_cast<std::size_t>(cols) * rows);
    paper_.resize(blocks_.size());
    cellPrints_.resize(blocks_.size());
    // Sample edges in pixels, each sample from its start to its end; a sample
    // narrower than a pixel takes the pixel it starts in.
    std::vector<int> xs(kSampleCols * cols + 1), ys(kSampleRows * rows + 1);
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<int>(i * w / (kSampleCols * cols));
    for (std::size_t i = 0; i < ys.size(); ++i) ys[i] = static_cast<int>(i * h / (kSampleRows * rows));
    auto ends = [](const std::vector<int>& edges, long long limit) {
      std::vector<int> out(edges.size() - 1);
      for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int>(std::min<long long>(limit, std::max(edges[i + 1], edges[i] + 1)));
      }
      return out;
    };
    const std::vector<int> xe = ends(xs, w), ye = ends(ys, h);
    // The columns of cells whose samples are each one pixel column.
    std::vector<bool> unitColumns(static_cast<std::size_t>(cols), true);
    for (int col = 0; col < cols; ++col) {
      for (int sx = 0; sx < kSampleCols; ++sx) {
        const std::size_t xi = static_cast<std::size_t>(col * kSampleCols + sx);
        if (xs[xi] != xs[static_cast<std::size_t>(col * kSampleCols)] + sx || xe[xi] != xs[xi] + 1) {
          unitColumns[static_cast<std::size_t>(col)] = false;
        }
      }
    }
    std::array<int, 256> counts{};
    std::array<bool, 256> isInk{};
    std::vector<int> present;
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < cols; ++col) {
        const std::size_t cell = static_cast<std::size_t>(row) * cols + col;
        const int x0 = xs[col * kSampleCols], x1 = xe[(col + 1) * kSampleCols - 1];
        const int y0 = ys[row * kSampleRows], y1 = ye[(row + 1) * kSampleRows - 1];
        const std::uint64_t print =
            AreaPrint(&screen.classes[static_cast<std::size_t>(y0) * w + x0], static_cast<std::size_t>(w),
                      static_cast<std::size_t>(x1 - x0), y1 - y0);
        if (reuse && print == cellPrints_[cell]) continue;
        cellPrints_[cell] = print;
        // A cell of one class (a flat area, or one pattern) is a blank in
        // its colour: what the matching below gives it, found at once.
        const std::uint8_t first = screen.classes[static_cast<std::size_t>(y0) * w + x0];
        bool uniform = true;
        for (int y = y0; y < y1 && uniform; ++y) {
          uniform = AllAre(&screen.classes[static_cast<std::size_t>(y) * w + x0],
                           static_cast<std::size_t>(x1 - x0), first);
        }
        if (uniform) {
          const CellColour colour = quantise_(screen.colours[first]);
          blocks_[cell] = GridCell{U' ', colour, colour};
          paper_[cell] = colour;
          continue;
        }
        // The classes present in the cell and their pixel counts.
        present.clear();
        for (int y = y0; y < y1; ++y) {
          const std::uint8_t* line = &screen.classes[static_cast<std::size_t>(y) * w];
          for (int x = x0; x < x1; ++x) {
            if (counts[line[x]]++ == 0) present.push_back(line[x]);
          }
        }
        std::sort(present.begin(), present.end());
        int paper = present[0];
        for (int c : present) {
          if (counts[c] > counts[paper]) paper = c;
        }
        int ink = paper;
        long long inkWeight = 0;
        for (int c : present) {
          const long long weight =
              static_cast<long long>(counts[c]) * Distance(screen.colours[c], screen.colours[paper]);
          if (weight > inkWeight) {
            ink = c;
            inkWeight = weight;
          }
        }
        for (int c : present) {
          isInk[c] = c != paper && (c == ink || Distance(screen.colours[c], screen.colours[ink]) <
                                                    Distance(screen.colours[c], screen.colours[paper]));
          counts[c] = 0;
        }
        // Each row of samples: the ink in each pixel column of the cell,
        // then each sample's share of it.
        SampleMask mask;
        if (unitColumns[static_cast<std::size_t>(col)]) {
          // Samples a pixel wide (a 640-pixel screen in 80 columns): the
          // same sums, eight columns at once.
          for (int sy = 0; sy < kSampleRows; ++sy) {
            const std::size_t yi = static_cast<std::size_t>(row * kSampleRows + sy);
            const int sy0 = ys[yi], sy1 = ye[yi];
            std::array<int, kSampleCols> inked{};
            for (int y = sy0; y < sy1; ++y) {
              const std::uint8_t* line = &screen.classes[static_cast<std::size_t>(y) * w + x0];
              for (int sx = 0; sx < kSampleCols; ++sx) inked[sx] += isInk[line[sx]];
            }
            const int needed = kInkPercent * (sy1 - sy0);
            for (int sx = 0; sx < kSampleCols; ++sx) {
              if (inked[sx] > 0 && inked[sx] * 100 >= needed) mask.Set(sx, sy);
            }
          }
        } else {
          const int cellWidth = x1 - x0;
          columnInk_.resize(static_cast<std::size_t>(cellWidth));
          int* const columnInk = columnInk_.data();
          for (int sy = 0; sy < kSampleRows; ++sy) {
            const std::size_t yi = static_cast<std::size_t>(row * kSampleRows + sy);
            const int sy0 = ys[yi], sy1 = ye[yi];
            const std::uint8_t* line = &screen.classes[static_cast<std::size_t>(sy0) * w + x0];
            for (int x = 0; x < cellWidth; ++x) columnInk[x] = isInk[line[x]];
            for (int y = sy0 + 1; y < sy1; ++y) {
              line += w;
              for (int x = 0; x < cellWidth; ++x) columnInk[x] += isInk[line[x]];
            }
            for (int sx = 0; sx < kSampleCols; ++sx) {
              const std::size_t xi = static_cast<std::size_t>(col * kSampleCols + sx);
              const int sx0 = xs[xi], sx1 = xe[xi];
              int inked = 0;
              for (int x = sx0 - x0; x < sx1 - x0; ++x) inked += columnInk[x];
              if (inked > 0 && inked * 100 >= kInkPercent * (sy1 - sy0) * (sx1 - sx0)) mask.Set(sx, sy);
            }
          }
        }
        // The best shape, drawn in ink on paper or inverted.
        const terminal::SymbolChoice best = terminal::BestSymbol(mask);
        const CellColour inkColour = quantise_(screen.colours[ink]);
        const CellColour paperColour = quantise_(screen.colours[paper]);
        blocks_[cell] = best.inverted ? GridCell{best.symbol, paperColour, inkColour}
                                      : GridCell{best.symbol, inkColour, paperColour};
        paper_[cell] = paperColour;
      }
    }
    colours_ = screen.colours;
    cols_ = cols;
    rows_ = rows;
    width_ = w;
    height_ = h;
  }

  // The text that shows, as characters in the colour it was drawn in on the
  // paper of its cells. A run keeps its characters side by side, centred
  // where its box is centred, on the row of its middle (a vertical run in
  // the column of its middle, reading upwards). A run that would share cells
  // with an earlier one that it does not touch on the screen (lines too
  // close for the rows) moves a row down, or up, if that is free.
  void PlaceText(const Framebuffer& framebuffer, const std::vector<std::vector<bool>>& shown, int cols,
                 int rows, std::vector<GridCell>& cells) {
    const auto& runs = framebuffer.texts.runs;
    std::vector<int> owner;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const DrawnRun& run = runs[r];
      const int n = static_cast<int>(run.glyphs.size());
      // A blank shows between two glyphs that show, so words stay apart.
      std::vector<bool> put(static_cast<std::size_t>(n), false);
      int last = -1;
      bool any = false;
      for (int i = 0; i < n; ++i) {
        if (!shown[r][static_cast<std::size_t>(i)]) {
          if (run.glyphs[static_cast<std::size_t>(i)].inkBegin !=
              run.glyphs[static_cast<std::size_t>(i)].inkEnd)
            last = -1;
          continue;
        }
        if (last >= 0) {
          for (int k = last + 1; k < i; ++k) put[static_cast<std::size_t>(k)] = true;
        }
        put[static_cast<std::size_t>(i)] = true;
        last = i;
        any = true;
      }
      if (!any) continue;
      if (owner.empty()) owner.assign(cells.size(), -1);
      const double cx = (run.left + run.right + 1) / 2.0 * cols / framebuffer.width;
      const double cy = (run.top + run.bottom + 1) / 2.0 * rows / framebuffer.height;
      const int along = static_cast<int>(graphics_detail::RoundHalfAway((run.vertical ? cy : cx) - n / 2.0));
      const int across = static_cast<int>(std::floor(run.vertical ? cx : cy));
      auto cellOf = [&](int i, int shift, int& col, int& row) {
        if (run.vertical) {
          col = across + shift;
          row = along + (n - 1 - i);
        } else {
          col = along + i;
          row = across + shift;
        }
        return col >= 0 && row >= 0 && col < cols && row < rows;
      };
      auto clashes = [&](int shift) {
        for (int i = 0; i < n; ++i) {
          int col, row;
          if (!put[static_cast<std::size_t>(i)] || !cellOf(i, shift, col, row)) continue;
          const int o = owner[static_cast<std::size_t>(row) * cols + col];
          if (o >= 0 && !BoxesMeet(runs[static_cast<std::size_t>(o)], run)) return true;
        }
        return false;
      };
      int shift = 0;
      for (int tried : {0, 1, -1, 2, -2}) {
        if (!clashes(tried)) {
          shift = tried;
          break;
        }
      }
      const CellColour colour = quantise_(ColourOf(framebuffer, run.colour));
      for (int i = 0; i < n; ++i) {
        int col, row;
        if (!put[static_cast<std::size_t>(i)] || !cellOf(i, shift, col, row)) continue;
        const std::size_t cell = static_cast<std::size_t>(row) * cols + col;
        const std::uint8_t code = run.glyphs[static_cast<std::size_t>(i)].code;
        cells[cell] = GridCell{code == 0 ? U' ' : UnicodeOf(code), colour, paper_[cell]};
        owner[cell] = static_cast<int>(r);
      }
    }
  }

  Quantiser quantise_;
  CellScreen screen_;
  std::vector<std::uint64_t> isText_;
  std::vector<int> columnInk_;  // scratch of MatchBlocks, a cell wide
  // The previous frame, for the cells that did not change.
  std::vector<GridCell> blocks_;
  std::vector<CellColour> paper_;
  std::vector<std::uint64_t> cellPrints_;  // AreaPrint of each cell's classes
  std::vector<std::uint32_t> colours_;
  int cols_ = 0, rows_ = 0;
  long long width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<TerminalGraphics> MakeTerminalGraphics(const std::string& mode,
                                                       const TerminalAbilities& abilities) {
  const ColourDepth depth = DepthFromEnvironment();
  const GraphicsForm form = FormFor(mode, abilities);
  if (form != GraphicsForm::kSymbols) {
    const auto imageForm =
        form == GraphicsForm::kKitty ? terminal::ImageForm::kKitty : terminal::ImageForm::kSixel;
    if (auto images = terminal::MakeImageGraphics(imageForm, abilities.cellWidth, abilities.cellHeight,
                                                  std::make_unique<BlockGraphics>(depth))) {
      return images;
    }
  }
  return std::make_unique<BlockGraphics>(depth);
}

}  // namespace pc
