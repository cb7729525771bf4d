// The block-symbol matcher: the shapes a cell may show, the pixels sorted
// into colour classes (fill patterns found and taken as one colour), text
// taken out of the picture, and the shape that best covers a cell's ink.
#include "pc/terminal/block_symbols.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>

#include "pc/terminal/colour_quantiser.h"

namespace pc::terminal {
namespace {

// How badly a shape shows a cell's ink: a sample of ink left out costs more
// than one added, so strokes of lettering are kept rather than dropped.
constexpr int kMissedInkCost = 4;

constexpr int kSamples = kSampleCols * kSampleRows;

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

// Colour classes of the pixels: the 16 palette colours, then the fine fill
// patterns found on the screen, each shown as its average colour.
constexpr int kPaletteClasses = 16;
constexpr int kMaxPatterns = 240;
constexpr int kTile = 8;

}  // namespace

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

SymbolChoice BestSymbol(const SampleMask& mask) {
  // Every cost follows from the ink the shape covers. On a tie the plain
  // form wins, ink in the foreground, then the earlier symbol.
  const auto& symbols = CellSymbols();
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
  return {symbols[best].symbol, inverted};
}

}  // namespace pc::terminal
