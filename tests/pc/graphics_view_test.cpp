// Graphic screens in a terminal: the symbol renderers' cells and colours for
// small framebuffers, the colour depths, and the choice of image form from
// the terminal's environment.
#include "pc/terminal/graphics_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/testing.h"

namespace pc {
namespace {

// Sets the terminal's environment for one test and puts it back after.
using Vars = std::map<std::string, std::string>;

class TerminalEnv {
 public:
  explicit TerminalEnv(const Vars& values) {
    for (const char* name : {"TERM", "COLORTERM", "TMUX", "TERM_PROGRAM", "KITTY_WINDOW_ID"}) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~TerminalEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// One cell as the terminal would show it.
struct Cell {
  char32_t symbol = 0;
  std::vector<int> fg, bg;  // SGR parameters of the colour
};

// A terminal that takes what the renderers write: cursor moves (CUP, CUF),
// SGR colours as their parameters, UTF-8 symbols; it counts the cells each
// output wrote.
class VirtualTerminal {
 public:
  VirtualTerminal(int cols, int rows)
      : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols) * rows), lastColumn_(rows, -1) {}
  int Apply(const std::string& out) {
    int written = 0;
    for (std::size_t i = 0; i < out.size();) {
      if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
        std::size_t j = i + 2;
        std::vector<int> params{0};
        bool given = false;
        while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) {
          if (out[j] == ';') {
            params.push_back(0);
          } else {
            params.back() = params.back() * 10 + (out[j] - '0');
            given = true;
          }
          ++j;
        }
        const char final = out[j];
        if (final == 'H') {
          row_ = std::max(params[0], 1) - 1;
          col_ = params.size() > 1 ? params[1] - 1 : 0;
        } else if (final == 'C') {
          col_ += given ? params[0] : 1;
        } else if (final == 'm') {
          for (std::size_t k = 0; k < params.size();) {
            const int p = params[k];
            const bool fore = p == 38 || (p >= 30 && p <= 37) || (p >= 90 && p <= 97);
            std::vector<int>& target = fore ? fg_ : bg_;
            if (p == 38 || p == 48) {
              const std::size_t n = params[k + 1] == 2 ? 5 : 3;
              target.assign(params.begin() + k, params.begin() + k + n);
              k += n;
            } else {
              if (p == 0) {
                fg_.clear();
                bg_.clear();
              } else {
                target.assign({p});
              }
              ++k;
            }
          }
        }
        i = j + 1;
        continue;
      }
      const unsigned char b = static_cast<unsigned char>(out[i]);
      const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t ch = len == 1 ? b : b & (0xFF >> (len + 1));
      for (int k = 1; k < len; ++k) ch = (ch << 6) | (static_cast<unsigned char>(out[i + k]) & 0x3F);
      i += len;
      EXPECT_TRUE(row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_)
          << "a cell written off the terminal";
      if (row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_) {
        cells_[static_cast<std::size_t>(row_) * cols_ + col_] = {ch, fg_, bg_};
        lastColumn_[static_cast<std::size_t>(row_)] =
            std::max(lastColumn_[static_cast<std::size_t>(row_)], col_);
        ++written;
      }
      ++col_;
    }
    return written;
  }
  const Cell& At(int col, int row) const { return cells_[static_cast<std::size_t>(row) * cols_ + col]; }
  // The cells of a row up to the last one written.
  std::vector<Cell> Written(int row) const {
    const auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(row) * cols_;
    return std::vector<Cell>(begin, begin + lastColumn_[static_cast<std::size_t>(row)] + 1);
  }
  std::string Row(int row) const {
    std::string text;
    for (int col = 0; col < cols_; ++col)
      AppendUtf8(text, At(col, row).symbol == 0 ? U'?' : At(col, row).symbol);
    return text;
  }
  // What shows: the symbol and the colours it lets be seen, with a symbol
  // and its inverse in swapped colours counted as one.
  std::vector<std::vector<int>> Look(int col, int row) const {
    const Cell& c = At(col, row);
    // A colour as the same numbers for foreground and background.
    auto neutral = [](std::vector<int> v) {
      if (v.empty()) return v;
      int& p = v[0];
      if (p == 38 || p == 48) p = 0;
      else if (p >= 30 && p <= 37) p = 1000 + p - 30;
      else if (p >= 40 && p <= 47) p = 1000 + p - 40;
      else if (p >= 90 && p <= 97) p = 1008 + p - 90;
      else if (p >= 100 && p <= 107) p = 1008 + p - 100;
      return v;
    };
    static const std::pair<char32_t, char32_t> kPairs[] = {{U'▀', U'▄'}, {U'▌', U'▐'}, {U'▘', U'▟'},
                                                           {U'▝', U'▙'}, {U'▖', U'▜'}, {U'▗', U'▛'},
                                                           {U'▚', U'▞'}, {U'▔', U'▇'}};
    char32_t symbol = c.symbol;
    std::vector<int> fg = neutral(c.fg), bg = neutral(c.bg);
    if (symbol == U'█') return {{' '}, {}, fg};
    if (symbol == U' ') return {{' '}, {}, bg};
    for (const auto& [a, b] : kPairs) {
      if (symbol == b) {
        symbol = a;
        std::swap(fg, bg);
      }
    }
    return {{static_cast<int>(symbol)}, fg, bg};
  }

 private:
  int cols_, rows_;
  std::vector<Cell> cells_;
  std::vector<int> lastColumn_;
  int row_ = 0, col_ = 0;
  std::vector<int> fg_, bg_;
};

// The renderers' output as rows of the cells written, a full block read as a
// blank in its colour (the writer takes either where that spares a colour
// change).
std::vector<std::vector<Cell>> ParseCells(const std::string& out, int rows) {
  VirtualTerminal term(400, rows);
  term.Apply(out);
  std::vector<std::vector<Cell>> grid;
  for (int row = 0; row < rows; ++row) {
    grid.push_back(term.Written(row));
    for (Cell& cell : grid.back()) {
      if (cell.symbol != U'█' || cell.fg.empty()) continue;
      cell.symbol = U' ';
      cell.bg = cell.fg;
      cell.bg[0] = cell.fg[0] == 38 ? 48 : cell.fg[0] + 10;
    }
  }
  return grid;
}

std::vector<int> True(std::uint32_t rgb, bool foreground) {
  return {foreground ? 38 : 48, 2, int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
}

// The colour a cell shows when its area is of one colour: a blank shows the
// background, a full block the foreground, any other symbol both.
std::vector<int> Visible(const Cell& cell) {
  if (cell.symbol == U' ') return cell.bg;
  if (cell.symbol == U'█') return cell.fg;
  EXPECT_EQ(cell.fg.size(), cell.bg.size());
  if (cell.fg.size() == 5 && cell.bg.size() == 5) {
    std::vector<int> asBg = cell.fg;
    asBg[0] = 48;
    EXPECT_EQ(asBg, cell.bg) << "a one-coloured area shows one colour";
  }
  return cell.bg;
}

// 32x32 pixels in four quadrants: blue, red / green, white.
Framebuffer Quadrants() {
  Framebuffer fb{32, 32, 15, std::vector<std::uint8_t>(32 * 32)};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) fb.pixels[y * 32 + x] = y < 16 ? (x < 16 ? 1 : 4) : (x < 16 ? 2 : 15);
  }
  return fb;
}

const char* const kSymbolModes[] = {"symbols", "auto"};

TEST(TerminalGraphics, SymbolsFillEveryCellWithTheColoursOfItsArea) {
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  for (const char* mode : kSymbolModes) {
    SCOPED_TRACE(mode);
    const std::string out = MakeTerminalGraphics(mode)->Render(Quadrants(), 4, 2);
    const auto grid = ParseCells(out, 2);
    const std::uint32_t expected[2][2] = {{0x0000AA, 0xAA0000}, {0x00AA00, 0xFFFFFF}};
    for (int row = 0; row < 2; ++row) {
      ASSERT_EQ(grid[row].size(), 4u) << "row " << row;
      for (int col = 0; col < 4; ++col) {
        SCOPED_TRACE(::testing::Message() << "cell " << col << "," << row);
        const std::vector<int> shown = Visible(grid[row][col]);
        std::vector<int> want = True(expected[row][col / 2], false);
        if (!shown.empty() && shown[0] == 38) want[0] = 38;
        EXPECT_EQ(shown, want);
      }
    }
    EXPECT_EQ(out, MakeTerminalGraphics(mode)->Render(Quadrants(), 4, 2)) << "the same bytes every time";
  }
}

// A cell all of one colour is a blank on that background, also where a full
// block in the colours the terminal has would spare a colour change (after
// a half block of white over blue), and never a full block.
TEST(TerminalGraphics, ACellOfOneColourIsABlankOnItsBackground) {
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  // Three cells of 8x16 pixels: white over blue, white, blue.
  Framebuffer fb{24, 16, 15, std::vector<std::uint8_t>(24 * 16, 15)};
  for (int y = 8; y < 16; ++y)
    for (int x = 0; x < 8; ++x) fb.pixels[y * 24 + x] = 1;
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 24; ++x) fb.pixels[y * 24 + x] = 1;
  for (const char* mode : kSymbolModes) {
    SCOPED_TRACE(mode);
    VirtualTerminal term(3, 1);
    const std::string out = MakeTerminalGraphics(mode)->Render(fb, 3, 1);
    term.Apply(out);
    EXPECT_EQ(out.find("\u2588"), std::string::npos) << "a full block written";
    EXPECT_EQ(term.At(1, 0).symbol, U' ');
    EXPECT_EQ(term.At(1, 0).bg, True(0xFFFFFF, false));
    EXPECT_EQ(term.At(2, 0).symbol, U' ');
    EXPECT_EQ(term.At(2, 0).bg, True(0x0000AA, false));
  }
}

TEST(TerminalGraphics, EachCellTakesTheShapeThatBestCoversItsInk) {
  // One cell of a 640x480 screen in a 160x50 terminal: 4x10 pixels. Paper
  // is the commonest colour and ink the other; a shape may also be shown
  // inverted (paper in the foreground) where that fits the ink better.
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  // Rectangles of ink, {x0, y0, x1, y1} exclusive.
  auto frame = [](std::initializer_list<std::array<int, 4>> rects) {
    Framebuffer fb{4, 10, 15, std::vector<std::uint8_t>(40, 1)};  // blue paper
    for (const auto& r : rects) {
      for (int y = r[1]; y < r[3]; ++y) {
        for (int x = r[0]; x < r[2]; ++x) fb.pixels[y * 4 + x] = 14;  // yellow ink
      }
    }
    return fb;
  };
  const struct {
    const char* name;
    Framebuffer fb;
    char32_t symbol;
    bool inverted;
  } cases[] = {
      {"top left quarter", frame({{0, 0, 2, 5}}), U'▘', false},
      {"bottom half", frame({{0, 5, 4, 10}}), U'▄', false},
      {"three columns of four", frame({{0, 0, 3, 10}}), U'▊', false},
      {"diagonal quarters", frame({{0, 0, 2, 5}, {2, 5, 4, 10}}), U'▚', false},
      {"one-pixel stroke along the top", frame({{0, 0, 4, 1}}), U'▔', false},
      {"one-pixel stroke along the bottom", frame({{0, 9, 4, 10}}), U'▁', false},
      {"two-pixel stroke across the middle", frame({{0, 4, 4, 6}}), U'━', false},
      {"one-pixel stroke down the right edge", frame({{3, 0, 4, 10}}), U'▊', true},
      {"a single pixel is too little", frame({{1, 3, 2, 4}}), U' ', false},
  };
  for (const auto& c : cases) {
    const auto grid = ParseCells(MakeTerminalGraphics("symbols")->Render(c.fb, 1, 1), 1);
    ASSERT_EQ(grid[0].size(), 1u) << c.name;
    const Cell& cell = grid[0][0];
    EXPECT_EQ(cell.symbol, c.symbol) << c.name;
    const std::uint32_t paper = 0x0000AA, ink = 0xFFFF55;
    EXPECT_EQ(cell.bg, True(c.inverted ? ink : paper, false)) << c.name;
    if (c.symbol != U' ') {
      EXPECT_EQ(cell.fg, True(c.inverted ? paper : ink, true)) << c.name;
    }
  }
}

// A diagonal hatch of 8x8 pixels, light blue dots on black, 12 dots a tile,
// repeated from the screen's corner as a fill pattern is.
Framebuffer Hatched(int width, int height) {
  Framebuffer fb{width, height, 15, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int d = (x + y) % 8;
      if (d == 0 || (d == 1 && y % 2 == 0)) fb.pixels[y * width + x] = 9;
    }
  }
  return fb;
}

TEST(TerminalGraphics, AFinePatternShowsAsItsAverageColourUnderTheLettering) {
  // Without this the pattern's dots pass for ink: noise in every cell, and
  // the lettering over it loses its colour.
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  Framebuffer fb = Hatched(64, 64);
  int dots = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) dots += fb.pixels[y * 64 + x] == 9;
  }
  for (int x = 4; x < 60; ++x) fb.pixels[33 * 64 + x] = 15;  // a white stroke
  // Light blue is 0x5555FF; the average over 64 pixels, rounded.
  const int r = (0x55 * dots + 32) / 64, b = (0xFF * dots + 32) / 64;
  const std::vector<int> average{48, 2, r, r, b};
  const auto grid = ParseCells(MakeTerminalGraphics("symbols")->Render(fb, 16, 8), 8);
  for (int row = 0; row < 8; ++row) {
    ASSERT_EQ(grid[row].size(), 16u);
    for (int col = 0; col < 16; ++col) {
      SCOPED_TRACE(::testing::Message() << "cell " << col << "," << row);
      const Cell& cell = grid[row][col];
      if (row == 4 && col >= 1 && col < 15) {
        // The stroke in white on the average, either way round.
        EXPECT_NE(cell.symbol, U' ');
        std::vector<int> fg = cell.fg, bg = cell.bg;
        if (cell.bg[2] == 255) {
          std::swap(fg, bg);
          fg[0] = 38;
          bg[0] = 48;
        }
        EXPECT_EQ(fg, True(0xFFFFFF, true));
        EXPECT_EQ(bg, average);
      } else {
        EXPECT_EQ(cell.symbol, U' ');
        EXPECT_EQ(cell.bg, average);
      }
    }
  }
}

TEST(TerminalGraphics, TheStraightEdgeOfAFlatAreaIsNoPattern) {
  // Blocks on the edge repeat down the screen but not across it: they keep
  // their two colours rather than turning into a grey average.
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  Framebuffer fb{64, 64, 15, std::vector<std::uint8_t>(64 * 64, 0)};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 30; ++x) fb.pixels[y * 64 + x] = 15;
  }
  const auto grid = ParseCells(MakeTerminalGraphics("symbols")->Render(fb, 16, 8), 8);
  for (int row = 0; row < 8; ++row) {
    ASSERT_EQ(grid[row].size(), 16u);
    const Cell& edge = grid[row][7];  // pixels 28-31: two white, two black
    EXPECT_EQ(edge.symbol, U'▌') << "row " << row;
    EXPECT_EQ(edge.fg, True(0xFFFFFF, true)) << "row " << row;
    EXPECT_EQ(edge.bg, True(0x000000, false)) << "row " << row;
  }
}

TEST(TerminalGraphics, SixteenColourTerminalsGetTheAnsiNumberOfEachVgaColour) {
  TerminalEnv env(Vars{{"TERM", "xterm"}});
  struct Case {
    std::uint8_t vga;
    int fg, bg;  // SGR codes
  } cases[] = {{0, 30, 40}, {1, 34, 44}, {4, 31, 41}, {2, 32, 42}, {7, 37, 47}, {15, 97, 107}, {14, 93, 103}};
  for (const char* mode : kSymbolModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << mode << " colour " << int(c.vga));
      Framebuffer fb{8, 8, 15, std::vector<std::uint8_t>(64, c.vga)};
      const auto grid = ParseCells(MakeTerminalGraphics(mode)->Render(fb, 1, 1), 1);
      ASSERT_EQ(grid[0].size(), 1u);
      const Cell& cell = grid[0][0];
      if (cell.symbol == U' ') {
        EXPECT_EQ(cell.bg, std::vector<int>{c.bg});
      } else if (cell.symbol == U'█') {
        EXPECT_EQ(cell.fg, std::vector<int>{c.fg});
      } else {
        EXPECT_EQ(cell.fg, std::vector<int>{c.fg});
        EXPECT_EQ(cell.bg, std::vector<int>{c.bg});
      }
    }
  }
}

TEST(TerminalGraphics, ThinStrokesOfAFullScreenStayVisibleIn160By50) {
  // A 2-pixel line is half a cell wide at this size: it must still colour
  // the cells it crosses, or lettering would vanish.
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  Framebuffer fb{640, 480, 15, std::vector<std::uint8_t>(640 * 480, 0)};
  for (int y = 0; y < 480; ++y) fb.pixels[y * 640 + 101] = fb.pixels[y * 640 + 102] = 15;
  for (int x = 0; x < 640; ++x) fb.pixels[241 * 640 + x] = fb.pixels[242 * 640 + x] = 15;
  for (const char* mode : kSymbolModes) {
    SCOPED_TRACE(mode);
    const auto grid = ParseCells(MakeTerminalGraphics(mode)->Render(fb, 160, 50), 50);
    ASSERT_EQ(grid[10].size(), 160u);
    auto lit = [](const Cell& cell) {
      return cell.symbol != U' ' && cell.fg.size() == 5 && (cell.fg[2] > 0x40 || cell.bg[2] > 0x40);
    };
    EXPECT_TRUE(lit(grid[10][25])) << "vertical line, column 25";
    EXPECT_TRUE(lit(grid[25][80])) << "horizontal line, row 25";
    const Cell& dark = grid[10][60];
    EXPECT_EQ(Visible(dark), True(0, dark.symbol == U'█'));
  }
}

TEST(TerminalGraphics, NothingToDrawGivesABlankTerminalOrNothing) {
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  for (const char* mode : kSymbolModes) {
    SCOPED_TRACE(mode);
    auto graphics = MakeTerminalGraphics(mode);
    EXPECT_EQ(graphics->Render(Quadrants(), 0, 10), "");
    const Framebuffer empty;
    const auto grid = ParseCells(graphics->Render(empty, 3, 2), 2);
    for (const auto& row : grid) {
      ASSERT_EQ(row.size(), 3u);
      for (const Cell& cell : row) EXPECT_EQ(cell.symbol, U' ');
    }
    Framebuffer broken{16, 16, 15, std::vector<std::uint8_t>(10, 15)};  // fewer pixels than its size
    EXPECT_EQ(ParseCells(graphics->Render(broken, 2, 1), 1)[0].size(), 2u);
  }
}

// The course's driver and fonts, for screens drawn with the BGI layer.
std::string CourseDir() {
  const char* dir = std::getenv("GRAFOLIN_COURSE_DIR");
  return dir ? dir : "";
}

void OpenVga() {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
}

// The background of the graphic screens: a white frame round the blue
// pattern.
void Backdrop() {
  static const std::uint8_t kPattern[8] = {0x80, 0x21, 0x04, 0x18, 0x1C, 0x20, 0x60, 0x80};
  setfillstyle(SOLID_FILL, 15);
  bar(0, 0, 639, 479);
  setfillpattern(kPattern, 1);
  bar(10, 10, 629, 469);
}

// Lines centred on the screen as a message panel writes them.
void CentredLines(const std::vector<std::string>& lines, int top) {
  const int h = textheight("H");
  for (std::size_t j = 0; j < lines.size(); ++j) {
    outtextxy(319 - textwidth(lines[j]) / 2, top + static_cast<int>(j) * h, lines[j]);
  }
}

TEST(TerminalGraphics, DrawnTextShowsAsCharactersInPlaceAndColour) {
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  pc::testing::TestMachine machine("vga", CourseDir());
  OpenVga();
  Backdrop();
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 2);
  setcolor(15);
  // Code page 437: "¡Año de pingüinos!", "¿Qué?".
  const std::vector<std::string> lines = {"Bienvenidos a",
                                          "\xAD"
                                          "A\xA4o de ping\x81inos!",
                                          "", "\xA8Qu\x82?"};
  CentredLines(lines, 200);
  const Framebuffer& fb = machine.machine().framebuffer;
  for (const auto& [cols, rows] : {std::pair{80, 25}, {160, 50}, {100, 30}}) {
    SCOPED_TRACE(::testing::Message() << cols << "x" << rows);
    VirtualTerminal term(cols, rows);
    term.Apply(MakeTerminalGraphics("symbols")->Render(fb, cols, rows));
    const std::u32string expected[] = {U"Bienvenidos a", U"¡Año de pingüinos!", U"¿Qué?"};
    int lastRow = -1, firstRow = -1;
    for (const std::u32string& want : expected) {
      int found = -1, at = -1;
      for (int row = 0; row < rows && found < 0; ++row) {
        std::u32string text;
        for (int col = 0; col < cols; ++col) text += term.At(col, row).symbol;
        const std::size_t p = text.find(want);
        if (p != std::u32string::npos) {
          found = row;
          at = static_cast<int>(p);
        }
      }
      ASSERT_GE(found, 0) << "a line is missing";
      // Centred: as many columns left of it as right, give or take one.
      const int right = cols - at - static_cast<int>(want.size());
      EXPECT_LE(std::abs(at - right), 1) << "row " << found;
      // In order, on rows of their own, where the screen puts them.
      EXPECT_GT(found, lastRow);
      lastRow = found;
      if (firstRow < 0) firstRow = found;
      EXPECT_EQ(term.At(at, found).fg, True(0xFFFFFF, true)) << "in the colour it was drawn in";
    }
    // The first line's middle is at pixel row 200 + h/2 of 480.
    const int h = textheight("H");
    EXPECT_EQ(firstRow, static_cast<int>((200 + h / 2.0) * rows / 480));
    // Beside the text the pattern shows, not broken strokes of the letters.
    const Cell& beside = term.At(cols / 2, static_cast<int>((200 + 2 * h + h / 2) * rows / 480));
    EXPECT_EQ(beside.symbol, U' ') << "the empty line between the lines";
  }
}

TEST(TerminalGraphics, EachFrameWritesOnlyWhatChangedAndShowsWhatAFullDrawingShows) {
  // A lettered disc moved by exclusive-or puts over the pattern and a line
  // of text, frame after frame, as on a title screen: the changes written
  // after each frame leave the terminal as a fresh full drawing leaves it.
  for (const char* term : {"xterm-256color", "xterm"}) {
    SCOPED_TRACE(term);
    TerminalEnv env(Vars{{"TERM", term}});
    pc::testing::TestMachine machine("vga", CourseDir());
    OpenVga();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    const int w = textwidth("H"), h = textheight("H");
    setcolor(15);
    setfillstyle(SOLID_FILL, 4);
    ellipse(100, 100, 0, 360, w, h);
    floodfill(100, 100, 15);
    setcolor(14);
    outtextxy(100 - w / 2, 100 - h / 2, "R");
    std::vector<std::uint8_t> disc(imagesize(100 - w, 100 - h, 100 + w, 100 + h));
    getimage(100 - w, 100 - h, 100 + w, 100 + h, disc.data());
    Backdrop();
    setcolor(15);
    CentredLines({"Grafolin"}, 230);
    const Framebuffer& fb = machine.machine().framebuffer;
    auto graphics = MakeTerminalGraphics("symbols");
    VirtualTerminal shown(80, 25);
    const int first = shown.Apply(graphics->Render(fb, 80, 25));
    EXPECT_EQ(first, 80 * 25) << "the first frame draws every cell";
    int x = 150, y = 200;
    putimage(x, y, disc.data(), XOR_PUT);
    for (int frame = 0; frame < 24; ++frame) {
      SCOPED_TRACE(::testing::Message() << "frame " << frame);
      putimage(x, y, disc.data(), XOR_PUT);
      x += 13;
      y += frame % 2 ? 3 : -2;
      putimage(x, y, disc.data(), XOR_PUT);
      const std::string out = graphics->Render(fb, 80, 25);
      const int written = shown.Apply(out);
      EXPECT_LT(written, 80) << "a disc's cells, not the screen";
      VirtualTerminal fresh(80, 25);
      fresh.Apply(MakeTerminalGraphics("symbols")->Render(fb, 80, 25));
      for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
          ASSERT_EQ(shown.Look(col, row), fresh.Look(col, row)) << "cell " << col << "," << row;
        }
      }
      // The disc's letter goes with it.
      bool letter = false;
      for (int row = 0; row < 25; ++row) letter = letter || shown.Row(row).find('R') != std::string::npos;
      EXPECT_TRUE(letter);
    }
    EXPECT_EQ(graphics->Render(fb, 80, 25), "") << "nothing changed, nothing written";
    graphics->Invalidate();
    EXPECT_EQ(shown.Apply(graphics->Render(fb, 80, 25)), 80 * 25) << "after Invalidate all of it";
  }
}

TEST(TerminalGraphics, TheBluePatternShowsBlueWithoutTrueColour) {
  // The pattern's average (0,0,35) is nearest to black among 16 or 256
  // colours; it shows as its blue instead.
  pc::testing::TestMachine machine("vga", CourseDir());
  OpenVga();
  Backdrop();
  const Framebuffer& fb = machine.machine().framebuffer;
  const struct {
    const char* term;
    std::vector<int> blue;
  } cases[] = {{"xterm", {44}}, {"xterm-256color", {48, 5, 19}}};
  for (const auto& c : cases) {
    TerminalEnv env(Vars{{"TERM", c.term}});
    VirtualTerminal term(80, 25);
    term.Apply(MakeTerminalGraphics("symbols")->Render(fb, 80, 25));
    EXPECT_EQ(term.At(40, 12).bg, c.blue) << c.term;
    EXPECT_EQ(term.At(40, 12).symbol, U' ') << c.term;
  }
}

#if defined(GRAFOLIN_WITH_CHAFA)
TEST(TerminalGraphics, ImagesOnlyWhereTheTerminalShowsThem) {
  enum Form { kSymbols, kSixel, kKitty };
  struct Case {
    std::map<std::string, std::string> env;
    const char* mode;
    Form expected;
  } cases[] = {
      {{{"TERM", "xterm-kitty"}}, "auto", kKitty},
      {{{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "1"}}, "auto", kKitty},
      {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, "auto", kSixel},
      {{{"TERM", "foot"}}, "auto", kSixel},
      {{{"TERM", "mlterm"}}, "auto", kSixel},
      {{{"TERM", "xterm-256color"}}, "auto", kSymbols},
      {{{"TERM", "xterm-kitty"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, "auto", kSymbols},
      {{{"TERM", "tmux-256color"}, {"TERM_PROGRAM", "WezTerm"}}, "auto", kSymbols},
      {{{"TERM", "xterm-256color"}}, "sixel", kSixel},
      {{{"TERM", "xterm-kitty"}}, "symbols", kSymbols},
      {{{"TERM", "dumb"}}, "kitty", kKitty},
  };
  for (const Case& c : cases) {
    TerminalEnv env(c.env);
    const std::string out = MakeTerminalGraphics(c.mode)->Render(Quadrants(), 20, 10);
    const bool sixel = out.find("\x1bP") != std::string::npos;
    const bool kitty = out.find("\x1b_G") != std::string::npos;
    const Form form = sixel ? kSixel : kitty ? kKitty : kSymbols;
    EXPECT_EQ(form, c.expected) << "TERM=" << c.env.at("TERM") << " mode " << c.mode;
  }
}

TEST(TerminalGraphics, SixelPicturesFitXtermAndKeepTheScreensOwnColours) {
  // xterm drops a sixel image over 1000 pixels a side, so a full screen goes
  // as tiles placed side by side; scaled pixel for pixel, the tiles hold
  // the four colours of the screen (as libchafa's palette rounds them), not
  // blends of them.
  TerminalEnv env(Vars{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
  Framebuffer fb{640, 480, 15, std::vector<std::uint8_t>(640 * 480)};
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) fb.pixels[y * 640 + x] = y < 240 ? (x < 320 ? 1 : 4) : (x < 320 ? 2 : 15);
  }
  const std::string out = MakeTerminalGraphics("sixel")->Render(fb, 160, 50);
  struct Tile {
    int row, col, width, height;
    std::vector<std::array<int, 3>> colours;  // in percent, as sixel gives them
  };
  std::vector<Tile> tiles;
  std::size_t at = 0;
  while ((at = out.find("\x1bP", at)) != std::string::npos) {
    // The cursor is placed just before each image.
    const std::size_t place = out.rfind("\x1b[", at);
    ASSERT_NE(place, std::string::npos);
    Tile tile{};
    ASSERT_EQ(std::sscanf(out.c_str() + place, "\x1b[%d;%dH", &tile.row, &tile.col), 2);
    const std::size_t raster = out.find('"', at);
    ASSERT_EQ(std::sscanf(out.c_str() + raster, "\"1;1;%d;%d", &tile.width, &tile.height), 2);
    const std::size_t end = out.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    for (std::size_t c = out.find('#', at); c < end; c = out.find('#', c + 1)) {
      int index, r, g, b;
      if (std::sscanf(out.c_str() + c, "#%d;2;%d;%d;%d", &index, &r, &g, &b) == 4) {
        tile.colours.push_back({r, g, b});
      }
    }
    tiles.push_back(tile);
    at = end;
  }
  ASSERT_GE(tiles.size(), 1u);
  int width = 0;
  for (const Tile& tile : tiles) {
    SCOPED_TRACE(::testing::Message() << "tile at " << tile.col << "," << tile.row);
    EXPECT_LE(tile.width, 1000);
    EXPECT_LE(tile.height, 1000);
    // Blue, red, green and white of the VGA palette, in percent.
    const std::array<int, 3> screen[] = {{0, 0, 67}, {67, 0, 0}, {0, 67, 0}, {100, 100, 100}};
    EXPECT_FALSE(tile.colours.empty());
    for (const auto& colour : tile.colours) {
      const bool near = std::any_of(std::begin(screen), std::end(screen), [&](const std::array<int, 3>& c) {
        return std::abs(colour[0] - c[0]) <= 10 && std::abs(colour[1] - c[1]) <= 10 &&
               std::abs(colour[2] - c[2]) <= 10;
      });
      EXPECT_TRUE(near) << colour[0] << ";" << colour[1] << ";" << colour[2];
    }
    if (tile.row == 1) width += tile.width;
  }
  EXPECT_EQ(tiles[0].row, 1);
  EXPECT_EQ(tiles[0].col, 1);
  if (tiles.size() > 1) {
    // The tiles of the first row span all 160 columns.
    const int cellWidth = tiles[0].width / (tiles[1].col - 1);
    EXPECT_EQ(width, 160 * cellWidth);
  }
}
#endif

}  // namespace
}  // namespace pc
