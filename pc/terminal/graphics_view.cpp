// Graphic screens in a terminal: the framebuffer as a sixel or kitty image
// (libchafa) where the terminal shows one, else as two-coloured block and
// line symbols over every cell, made here from the palette indices so that
// thin lettering stays readable; their bytes depend only on the framebuffer,
// the size and the colour depth.
#include "pc/terminal/graphics_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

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

#if GRAFOLIN_WITH_CHAFA
// For the declarations only: libchafa is opened at run time.
#include <chafa.h>

#include "pc/dynamic_library.h"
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
  static constexpr std::uint32_t kBase[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                              0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                              0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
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

// The terminal's colour for each screen colour, found once per colour and
// kept, not searched for again per cell and frame.
class Quantiser {
 public:
  explicit Quantiser(ColourDepth depth) : depth_(depth) {}
  ColourDepth Depth() const { return depth_; }
  CellColour operator()(std::uint32_t rgb) {
    if (depth_ == ColourDepth::kTrue) return {false, rgb};
    for (const auto& [from, to] : known_) {
      if (from == rgb) return to;
    }
    const CellColour found{
        true, static_cast<std::uint32_t>(depth_ == ColourDepth::k256 ? Nearest(rgb, 256, Xterm256)
                                                                     : Nearest(rgb, 16, Ansi16))};
    // The screens use a few dozen colours; a full cache starts again.
    if (known_.size() >= 512) known_.clear();
    known_.emplace_back(rgb, found);
    return found;
  }

 private:
  ColourDepth depth_;
  std::vector<std::pair<std::uint32_t, CellColour>> known_;
};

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
  static constexpr std::pair<char32_t, char32_t> kPairs[] = {{U' ', U'█'}, {U'▀', U'▄'}, {U'▌', U'▐'},
                                                             {U'▘', U'▟'}, {U'▝', U'▙'}, {U'▖', U'▜'},
                                                             {U'▗', U'▛'}, {U'▚', U'▞'}, {U'▔', U'▇'}};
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
    AppendUtf8(*out_, cell.symbol);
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

bool Usable(const Framebuffer& framebuffer) {
  return framebuffer.width > 0 && framebuffer.height > 0 &&
         framebuffer.pixels.size() >= static_cast<std::size_t>(framebuffer.width) * framebuffer.height;
}

// The symbols a cell may show, each as the part of the cell it covers on a
// grid of kSampleCols x kSampleRows samples. Blocks, eighths and heavy lines
// are in every common terminal font (the sextants of U+1FB00 are not, so
// they are not used). Earlier entries win ties, so plain blocks come first.
constexpr int kSampleCols = 8;
constexpr int kSampleRows = 16;

struct SampleMask {
  std::uint64_t top = 0, bottom = 0;  // rows 0-7 and 8-15, 8 bits a row
  void Set(int col, int row) { (row < 8 ? top : bottom) |= std::uint64_t{1} << ((row & 7) * 8 + col); }
};

// How badly a shape shows a cell's ink: a sample of ink left out costs more
// than one added, so strokes of lettering are kept rather than dropped.
constexpr int kMissedInkCost = 4;

// The set bits of a word, by adding them up in ever wider fields: no call
// into the compiler's run-time library where the processor's instruction is
// not assumed.
constexpr int CountBits(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}
static_assert(CountBits(0) == 0 && CountBits(~std::uint64_t{0}) == 64 && CountBits(0x8000000000000001u) == 2);

constexpr int kSamples = kSampleCols * kSampleRows;

// Whether all `n` bytes at `p` are `value`, eight at a time.
bool AllAre(const std::uint8_t* p, std::size_t n, std::uint8_t value) {
  const std::uint64_t all = 0x0101010101010101u * value;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word != all) return false;
  }
  for (; i < n; ++i) {
    if (p[i] != value) return false;
  }
  return true;
}

struct Rect {
  int x0, y0, x1, y1;  // in samples, exclusive ends
};

struct CellSymbol {
  char32_t symbol;
  SampleMask mask;
  int samples = 0;  // the samples it covers
};

CellSymbol MakeSymbol(char32_t symbol, std::initializer_list<Rect> rects) {
  CellSymbol made{symbol, {}};
  for (const Rect& r : rects) {
    for (int y = r.y0; y < r.y1; ++y) {
      for (int x = r.x0; x < r.x1; ++x) made.mask.Set(x, y);
    }
  }
  made.samples = CountBits(made.mask.top) + CountBits(made.mask.bottom);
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
  made.samples = CountBits(made.mask.top) + CountBits(made.mask.bottom);
  return made;
}

constexpr std::size_t kSymbolCount = 42;

const std::array<CellSymbol, kSymbolCount>& CellSymbols() {
  // Heavy lines run through samples 3-4 across and 7-8 down, as wide as a
  // one-pixel stroke of the 640x480 screen in a 160x50 terminal.
  constexpr Rect kLeft{0, 7, 5, 9}, kRight{3, 7, 8, 9}, kUp{3, 0, 5, 9}, kDown{3, 7, 5, 16};
  constexpr Rect kAcross{0, 7, 8, 9}, kUpDown{3, 0, 5, 16};
  static const std::array<CellSymbol, kSymbolCount> symbols = std::to_array<CellSymbol>({
      MakeSymbol(U' ', {}),
      MakeSymbol(U'█', {{0, 0, 8, 16}}),
      MakeSymbol(U'▀', {{0, 0, 8, 8}}),
      MakeSymbol(U'▄', {{0, 8, 8, 16}}),
      MakeSymbol(U'▌', {{0, 0, 4, 16}}),
      MakeSymbol(U'▐', {{4, 0, 8, 16}}),
      MakeSymbol(U'▘', {{0, 0, 4, 8}}),
      MakeSymbol(U'▝', {{4, 0, 8, 8}}),
      MakeSymbol(U'▖', {{0, 8, 4, 16}}),
      MakeSymbol(U'▗', {{4, 8, 8, 16}}),
      MakeSymbol(U'▚', {{0, 0, 4, 8}, {4, 8, 8, 16}}),
      MakeSymbol(U'▞', {{4, 0, 8, 8}, {0, 8, 4, 16}}),
      MakeSymbol(U'▙', {{0, 0, 4, 16}, {4, 8, 8, 16}}),
      MakeSymbol(U'▛', {{0, 0, 8, 8}, {0, 8, 4, 16}}),
      MakeSymbol(U'▜', {{0, 0, 8, 8}, {4, 8, 8, 16}}),
      MakeSymbol(U'▟', {{4, 0, 8, 16}, {0, 8, 4, 16}}),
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
  });
  return symbols;
}

// A sample shows the ink when at least this share of its pixels is ink: low,
// so that one-pixel strokes survive where a cell holds many pixels.
constexpr int kInkPercent = 20;

// Colour classes of the pixels: the 16 palette colours, then the fine fill
// patterns found on the screen, each shown as its average colour.
constexpr int kPaletteClasses = 16;
constexpr int kMaxPatterns = 240;
constexpr int kTile = 8;

struct ClassedScreen {
  std::vector<std::uint8_t> classes;   // one a pixel
  std::vector<std::uint32_t> colours;  // 0xRRGGBB of each class
  // The same for a terminal without 24-bit colour, where a pattern's average
  // would round to its darker colour (the blue background to black): a
  // pattern shows as its commonest colour other than black.
  std::vector<std::uint32_t> paletteColours;
};

// Fill patterns repeat every 8 pixels from the screen's corner, so an
// 8x8 block of two or more colours that equals a neighbouring block is part
// of a patterned area. Its pixels, and those of a block beside it that
// follow the same pattern (lettering drawn over it, the edge of the area),
// take the pattern's class, shown as the pattern's average colour: the dots
// of a pattern then stop passing for ink.
// `pixels` (width * height, the framebuffer's or a copy of them with text
// taken out) become the classes in place, so the screen is not held twice.
ClassedScreen ClassifyPixels(const Framebuffer& framebuffer, std::vector<std::uint8_t> pixels) {
  ClassedScreen screen;
  const int w = framebuffer.width, h = framebuffer.height;
  screen.classes = std::move(pixels);
  screen.classes.resize(static_cast<std::size_t>(w) * h);
  // The low four bits of each byte, eight bytes at a time.
  std::size_t next = 0;
  for (; next + 8 <= screen.classes.size(); next += 8) {
    std::uint64_t word;
    std::memcpy(&word, &screen.classes[next], 8);
    word &= 0x0F0F0F0F0F0F0F0Fu;
    std::memcpy(&screen.classes[next], &word, 8);
  }
  for (; next < screen.classes.size(); ++next) screen.classes[next] &= 0x0F;
  for (int c = 0; c < kPaletteClasses; ++c)
    screen.colours.push_back(ColourOf(framebuffer, static_cast<std::uint8_t>(c)));
  screen.paletteColours = screen.colours;
  const int bw = w / kTile, bh = h / kTile;
  if (bw == 0 || bh == 0) return screen;
  using Tile = std::array<std::uint8_t, kTile * kTile>;
  // The 8x8 blocks are read where they lie in the classes (a copy of them
  // all would hold the screen a second time). A block's pixels are changed
  // only by the last pass, which reads its own block first.
  const auto blockCount = static_cast<std::size_t>(bw) * bh;
  auto rowOf = [&](std::size_t block, int y) {
    return &screen.classes[static_cast<std::size_t>(static_cast<int>(block / bw) * kTile + y) * w +
                           static_cast<std::size_t>(block % bw) * kTile];
  };
  auto tileAt = [&](std::size_t block) {
    Tile tile;
    for (int y = 0; y < kTile; ++y)
      std::memcpy(&tile[static_cast<std::size_t>(y) * kTile], rowOf(block, y), kTile);
    return tile;
  };
  auto sameBlocks = [&](std::size_t a, std::size_t b) {
    for (int y = 0; y < kTile; ++y) {
      if (std::memcmp(rowOf(a, y), rowOf(b, y), kTile) != 0) return false;
    }
    return true;
  };
  auto mixed = [](const Tile& tile) { return !AllAre(tile.data(), tile.size(), tile[0]); };
  // The pattern of each block (0 for none), numbered in order of first sight.
  std::vector<int> patternOf(blockCount, 0);
  std::map<Tile, int> patterns;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      const std::size_t at = static_cast<std::size_t>(by) * bw + bx;
      // Repeated across and down: the edge of a flat area repeats one way only.
      const bool repeated = ((bx > 0 && sameBlocks(at - 1, at)) || (bx + 1 < bw && sameBlocks(at + 1, at))) &&
                            ((by > 0 && sameBlocks(at - bw, at)) || (by + 1 < bh && sameBlocks(at + bw, at)));
      if (!repeated) continue;
      const Tile tile = tileAt(at);
      if (!mixed(tile)) continue;
      auto found = patterns.find(tile);
      if (found == patterns.end()) {
        if (static_cast<int>(patterns.size()) == kMaxPatterns) continue;
        found = patterns.emplace(tile, static_cast<int>(patterns.size()) + 1).first;
        std::uint32_t r = 0, g = 0, b = 0;
        for (std::uint8_t c : tile) {
          r += (screen.colours[c] >> 16) & 0xFF;
          g += (screen.colours[c] >> 8) & 0xFF;
          b += screen.colours[c] & 0xFF;
        }
        constexpr std::uint32_t n = kTile * kTile;
        screen.colours.push_back(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
        std::array<int, kPaletteClasses> uses{};
        for (std::uint8_t c : tile) ++uses[c];
        int shown = uses[0] == kTile * kTile ? 0 : 1;
        for (int c = 1; c < kPaletteClasses; ++c) {
          if (uses[c] > uses[shown]) shown = c;
        }
        screen.paletteColours.push_back(screen.colours[static_cast<std::size_t>(shown)]);
      }
      patternOf[at] = found->second;
    }
  }
  if (patterns.empty()) return screen;
  std::vector<const Tile*> tileOf(patterns.size() + 1, nullptr);
  for (const auto& [tile, number] : patterns) tileOf[number] = &tile;
  // The pixels two blocks have alike, eight at a time: a byte that differs
  // leaves its top bit set in `differ`.
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  auto agreement = [](const Tile& a, const Tile& b) {
    int differ = 0;
    for (int i = 0; i < kTile * kTile; i += 8) {
      std::uint64_t wa, wb;
      std::memcpy(&wa, &a[i], 8);
      std::memcpy(&wb, &b[i], 8);
      const std::uint64_t x = wa ^ wb;
      differ += CountBits((((x & kLow7) + kLow7) | x) & ~kLow7);
    }
    return kTile * kTile - differ;
  };
  // A patterned area spreads to the blocks beside it that mostly follow its
  // pattern, so that a pattern under lettering is found across the lettering.
  // Each block joins at most once: room for all of them is made at once.
  std::vector<std::uint32_t> spread;
  spread.reserve(blockCount);
  for (std::size_t at = 0; at < patternOf.size(); ++at) {
    if (patternOf[at] != 0) spread.push_back(static_cast<std::uint32_t>(at));
  }
  for (std::size_t next = 0; next < spread.size(); ++next) {
    const std::size_t from = spread[next];
    const int bx = static_cast<int>(from % bw), by = static_cast<int>(from / bw);
    const int p = patternOf[from];
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
      const int nx = bx + dx, ny = by + dy;
      if (nx < 0 || ny < 0 || nx >= bw || ny >= bh) continue;
      const std::size_t to = static_cast<std::size_t>(ny) * bw + nx;
      if (patternOf[to] != 0 || agreement(tileAt(to), *tileOf[p]) * 2 < kTile * kTile) continue;
      patternOf[to] = p;
      spread.push_back(static_cast<std::uint32_t>(to));
    }
  }
  // The screen's commonest pattern (its background, as a rule) is looked
  // for everywhere, also in lettering too tall to have a patterned neighbour.
  std::vector<int> blocksOf(patterns.size() + 1, 0);
  for (int p : patternOf) ++blocksOf[p];
  const int commonest =
      static_cast<int>(std::max_element(blocksOf.begin() + 1, blocksOf.end()) - blocksOf.begin());
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      const std::size_t at = static_cast<std::size_t>(by) * bw + bx;
      const Tile tile = tileAt(at);
      auto takeWhole = [&](int p) {
        const auto cls = static_cast<std::uint8_t>(kPaletteClasses - 1 + p);
        for (int y = 0; y < kTile; ++y) {
          std::memset(&screen.classes[static_cast<std::size_t>(by * kTile + y) * w + bx * kTile], cls, kTile);
        }
      };
      // A block that is its own pattern exactly takes it whole (its first
      // candidate below, which would take every pixel).
      if (patternOf[at] != 0 && *tileOf[patternOf[at]] == tile) {
        takeWhole(patternOf[at]);
        continue;
      }
      // A block's pixels take its own pattern, then those of the blocks round
      // it that it follows for at least a quarter of its pixels.
      std::array<int, 10> candidates{};
      int count = 0;
      auto consider = [&](int p) {
        if (p != 0 &&
            std::find(candidates.begin(), candidates.begin() + count, p) == candidates.begin() + count) {
          candidates[count++] = p;
        }
      };
      consider(patternOf[at]);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = bx + dx, ny = by + dy;
          if (nx >= 0 && ny >= 0 && nx < bw && ny < bh)
            consider(patternOf[static_cast<std::size_t>(ny) * bw + nx]);
        }
      }
      consider(commonest);
      // Likewise a block that is its first candidate's pattern exactly.
      if (count > 0 && *tileOf[candidates[0]] == tile) {
        takeWhole(candidates[0]);
        continue;
      }
      // Row by row, eight pixels at a time: a byte of `taken` is 0xFF once
      // its pixel has a pattern, and a pixel takes the first that it follows.
      std::array<std::uint64_t, kTile> taken{};
      for (int k = 0; k < count; ++k) {
        const Tile& pattern = *tileOf[candidates[k]];
        if (agreement(tile, pattern) * 4 < kTile * kTile) continue;
        const std::uint64_t cls =
            0x0101010101010101u * static_cast<std::uint64_t>(kPaletteClasses - 1 + candidates[k]);
        for (int y = 0; y < kTile; ++y) {
          std::uint64_t a, b;
          std::memcpy(&a, &tile[static_cast<std::size_t>(y) * kTile], 8);
          std::memcpy(&b, &pattern[static_cast<std::size_t>(y) * kTile], 8);
          const std::uint64_t x = a ^ b;
          const std::uint64_t differ = (((x & kLow7) + kLow7) | x) & ~kLow7;
          const std::uint64_t take = ((~differ & ~kLow7) >> 7) * 0xFF & ~taken[y];
          if (take == 0) continue;
          taken[y] |= take;
          std::uint8_t* at = &screen.classes[static_cast<std::size_t>(by * kTile + y) * w + bx * kTile];
          std::uint64_t row;
          std::memcpy(&row, at, 8);
          row = (row & ~take) | (cls & take);
          std::memcpy(at, &row, 8);
        }
      }
    }
  }
  return screen;
}

// The glyphs of the text record that show now, run by run.
std::vector<std::vector<bool>> ShownGlyphs(const Framebuffer& framebuffer) {
  std::vector<std::vector<bool>> shown;
  shown.reserve(framebuffer.texts.runs.size());
  for (const DrawnRun& run : framebuffer.texts.runs) {
    std::vector<bool>& flags = shown.emplace_back(run.glyphs.size());
    for (std::size_t i = 0; i < run.glyphs.size(); ++i)
      flags[i] = GlyphShown(framebuffer, run, run.glyphs[i]);
  }
  return shown;
}

// The screen's pixels with the text that will show as characters taken out:
// each of its pixels takes the colour of the nearest pixel 8, 16 ... pixels
// away (across, then down) that is no such text, so fill patterns and flat
// areas close over it. `isText` is a scratch mask of the screen's size, a
// bit a pixel, left all clear.
std::vector<std::uint8_t> PixelsWithoutText(const Framebuffer& framebuffer,
                                            const std::vector<std::vector<bool>>& shown,
                                            std::vector<std::uint64_t>& isText) {
  std::vector<std::uint8_t> pixels(
      framebuffer.pixels.begin(),
      framebuffer.pixels.begin() + static_cast<std::ptrdiff_t>(framebuffer.width) * framebuffer.height);
  const auto& runs = framebuffer.texts.runs;
  isText.resize((pixels.size() + 63) / 64, 0);
  const std::size_t size = pixels.size();
  auto marked = [&](std::size_t at) { return (isText[at / 64] >> (at % 64)) & 1; };
  auto mark = [&](std::size_t at, bool on) {
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    isText[at / 64] = on ? isText[at / 64] | bit : isText[at / 64] & ~bit;
  };
  auto eachInk = [&](auto visit) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
      for (std::size_t g = 0; g < runs[r].glyphs.size(); ++g) {
        if (!shown[r][g]) continue;
        for (std::uint32_t i = runs[r].glyphs[g].inkBegin; i < runs[r].glyphs[g].inkEnd; ++i)
          visit(runs[r].ink[i].at);
      }
    }
  };
  eachInk([&](std::uint32_t at) {
    if (at < size) mark(at, true);
  });
  const int w = framebuffer.width, h = framebuffer.height;
  eachInk([&](std::uint32_t at) {
    if (at >= size) return;
    const int x = static_cast<int>(at % static_cast<std::uint32_t>(w)),
              y = static_cast<int>(at / static_cast<std::uint32_t>(w));
    std::uint8_t colour = 0;
    bool found = false;
    for (int d = 8; d <= 64 && !found; d += 8) {
      for (const auto& [dx, dy] : {std::pair{-d, 0}, {d, 0}, {0, -d}, {0, d}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const std::size_t near = static_cast<std::size_t>(ny) * w + nx;
        if (marked(near)) continue;
        colour = framebuffer.pixels[near];
        found = true;
        break;
      }
    }
    pixels[at] = colour;
  });
  eachInk([&](std::uint32_t at) {
    if (at < size) mark(at, false);
  });
  return pixels;
}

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
    const auto& symbols = CellSymbols();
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
        // The best shape, drawn in ink on paper or inverted: every cost
        // follows from the ink the shape covers. On a tie the plain form
        // wins, ink in the foreground, then the earlier symbol.
        const int inkSamples = CountBits(mask.top) + CountBits(mask.bottom);
        std::array<int, kSymbolCount> plainCost, inverseCost;
        for (std::size_t s = 0; s < symbols.size(); ++s) {
          const int covered =
              CountBits(mask.top & symbols[s].mask.top) + CountBits(mask.bottom & symbols[s].mask.bottom);
          plainCost[s] = kMissedInkCost * (inkSamples - covered) + (symbols[s].samples - covered);
          inverseCost[s] = kMissedInkCost * covered + (kSamples - inkSamples - symbols[s].samples + covered);
        }
        std::size_t best = 0;
        bool inverted = false;
        int bestCost = std::numeric_limits<int>::max();
        for (bool inverse : {false, true}) {
          const std::array<int, kSymbolCount>& costs = inverse ? inverseCost : plainCost;
          for (std::size_t s = 0; s < symbols.size(); ++s) {
            if (costs[s] < bestCost) {
              best = s;
              inverted = inverse;
              bestCost = costs[s];
            }
          }
        }
        const CellColour inkColour = quantise_(screen.colours[ink]);
        const CellColour paperColour = quantise_(screen.colours[paper]);
        blocks_[cell] = inverted ? GridCell{symbols[best].symbol, paperColour, inkColour}
                                 : GridCell{symbols[best].symbol, inkColour, paperColour};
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

#if GRAFOLIN_WITH_CHAFA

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
struct ChafaLibrary {
  DynamicLibrary library;
  decltype(&chafa_term_db_get_default) termDbGetDefault = nullptr;
  decltype(&chafa_term_db_detect) termDbDetect = nullptr;
  decltype(&chafa_term_info_unref) termInfoUnref = nullptr;
  decltype(&chafa_canvas_config_new) configNew = nullptr;
  decltype(&chafa_canvas_config_set_geometry) configSetGeometry = nullptr;
  decltype(&chafa_canvas_config_set_canvas_mode) configSetCanvasMode = nullptr;
  decltype(&chafa_canvas_config_set_pixel_mode) configSetPixelMode = nullptr;
  decltype(&chafa_canvas_config_set_cell_geometry) configSetCellGeometry = nullptr;
  decltype(&chafa_canvas_config_set_dither_mode) configSetDitherMode = nullptr;
  decltype(&chafa_canvas_config_unref) configUnref = nullptr;
  decltype(&chafa_canvas_new) canvasNew = nullptr;
  decltype(&chafa_canvas_draw_all_pixels) canvasDrawAllPixels = nullptr;
  decltype(&chafa_canvas_print) canvasPrint = nullptr;
  decltype(&chafa_canvas_unref) canvasUnref = nullptr;
  // GLib's, found through libchafa, which depends on it.
  decltype(&g_string_free) stringFree = nullptr;

  bool Load() {
    // Tests name a library that is not there, to see the tutor do without.
    const char* soname = std::getenv("GRAFOLIN_CHAFA_LIBRARY");
    if (soname == nullptr) soname = "libchafa.so.0";
    if (!library.Open({soname})) return false;
    return library.Bind(termDbGetDefault, "chafa_term_db_get_default") &&
           library.Bind(termDbDetect, "chafa_term_db_detect") &&
           library.Bind(termInfoUnref, "chafa_term_info_unref") &&
           library.Bind(configNew, "chafa_canvas_config_new") &&
           library.Bind(configSetGeometry, "chafa_canvas_config_set_geometry") &&
           library.Bind(configSetCanvasMode, "chafa_canvas_config_set_canvas_mode") &&
           library.Bind(configSetPixelMode, "chafa_canvas_config_set_pixel_mode") &&
           library.Bind(configSetCellGeometry, "chafa_canvas_config_set_cell_geometry") &&
           library.Bind(configSetDitherMode, "chafa_canvas_config_set_dither_mode") &&
           library.Bind(configUnref, "chafa_canvas_config_unref") &&
           library.Bind(canvasNew, "chafa_canvas_new") &&
           library.Bind(canvasDrawAllPixels, "chafa_canvas_draw_all_pixels") &&
           library.Bind(canvasPrint, "chafa_canvas_print") &&
           library.Bind(canvasUnref, "chafa_canvas_unref") && library.Bind(stringFree, "g_string_free");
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
  ChafaImageGraphics(const ChafaLibrary& chafa, GraphicsForm form, ColourDepth depth, int cellW, int cellH)
      : chafa_(chafa), form_(form), blocks_(depth), cellW_(cellW), cellH_(cellH) {
    char termVar[32];
    std::strcpy(termVar, form_ == GraphicsForm::kKitty ? "TERM=xterm-kitty" : "TERM=mlterm");
    gchar* envp[] = {termVar, nullptr};
    termInfo_ = chafa_.termDbDetect(chafa_.termDbGetDefault(), envp);
  }
  ~ChafaImageGraphics() override {
    if (termInfo_ != nullptr) chafa_.termInfoUnref(termInfo_);
  }

  void Invalidate() override { blocks_.Invalidate(); }

  // The picture over the terminal but its last row, so drawing it never
  // scrolls the screen.
  std::string Render(const Framebuffer& framebuffer, int cols, int rows) override {
    if (cols <= 0 || rows <= 0) return "";
    if (!Usable(framebuffer) || termInfo_ == nullptr) return blocks_.Render(framebuffer, cols, rows);
    int cellW = cellW_, cellH = cellH_;
    if (cellW <= 0 || cellH <= 0) CellPixels(cellW, cellH);
    const int imageRows = std::max(1, rows - 1);
    int tileCols = cols, tileRows = imageRows;
    if (form_ == GraphicsForm::kSixel) {
      tileCols = std::clamp(kMaxSixelSide / cellW, 1, cols);
      tileRows = std::clamp(kMaxSixelSide / cellH, 1, imageRows);
    }
    std::string out = "\x1b[0m";
    // Kitty keeps every image it was sent; the previous one goes first.
    if (form_ == GraphicsForm::kKitty) out += "\x1b_Ga=d\x1b\\";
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
    chafa_.configSetPixelMode(
        config, form_ == GraphicsForm::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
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
  GraphicsForm form_;
  BlockGraphics blocks_;
  int cellW_, cellH_;
  ChafaTermInfo* termInfo_ = nullptr;
};

#endif

}  // namespace

std::unique_ptr<TerminalGraphics> MakeTerminalGraphics(const std::string& mode,
                                                       const TerminalAbilities& abilities) {
  const ColourDepth depth = DepthFromEnvironment();
  const GraphicsForm form = FormFor(mode, abilities);
#if GRAFOLIN_WITH_CHAFA
  if (form != GraphicsForm::kSymbols) {
    if (const ChafaLibrary* chafa = Chafa()) {
      return std::make_unique<ChafaImageGraphics>(*chafa, form, depth, abilities.cellWidth,
                                                  abilities.cellHeight);
    }
  }
#endif
  (void)form;
  return std::make_unique<BlockGraphics>(depth);
}

}  // namespace pc
