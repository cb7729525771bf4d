// BGI text: the 8x8 bitmap font 0 and the stroked fonts 1 to 4 read from
// their ".CHR" files, horizontal or turned a quarter left, at the BGI sizes.
#include <cmath>
#include <string_view>
#include <vector>

#include "pc/graphics.h"
#include "pc/graphics/angles.h"
#include "pc/graphics/font8x8.h"
#include "pc/graphics/state.h"
#include "pc/pc.h"

namespace pc {

using graphics_detail::ModeState;
using graphics_detail::OpenState;
using graphics_detail::Screen;

namespace {

inline constexpr int grFontNotFound = -8, grInvalidFont = -13, grInvalidFontNum = -14;

constexpr const char* kFontFiles[5] = {"", "TRIP.CHR", "LITT.CHR", "SANS.CHR", "GOTH.CHR"};

// Stroked fonts are drawn at these ratios of their design size, by character
// size 0 to 10; size 4 (and size 0, the user size, which we leave at 1:1)
// draws the design size.
constexpr int kRatio[11][2] = {{1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                               {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

std::shared_ptr<const bgifiles::StrokedFontData> LoadFont(int font, int& result) {
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(kFontFiles[font], bytes) != kOk) {
    result = grFontNotFound;
    return nullptr;
  }
  auto data = std::make_shared<bgifiles::StrokedFontData>();
  if (!bgifiles::ReadStrokedFont(bytes, *data)) {
    result = grInvalidFont;
    return nullptr;
  }
  return data;
}

const bgifiles::StrokedFontData* Stroked(const GraphicsState& g) {
  return g.font == DEFAULT_FONT ? nullptr : g.fonts[g.font].get();
}

double Ratio(const GraphicsState& g) {
  return static_cast<double>(kRatio[g.charSize][0]) / kRatio[g.charSize][1];
}

// Stroked letters keep their shape on the screen the adapter drives, a 4:3
// display: their heights are scaled by the pixels' aspect (1 on VGA, about
// 0.73 on EGA, 0.42 on CGA, 0.64 on Hercules), as the design grid scales its
// heights by the screen's, so a panel of text takes the same share of every
// screen.
double Aspect() {
  const Framebuffer& fb = Screen();
  return fb.width > 0 && fb.height > 0 ? fb.height * 4.0 / (3.0 * fb.width) : 1.0;
}

// Width in design units of the text in a stroked font; a code the font lacks
// takes the width of a blank and draws nothing.
int DesignWidth(const bgifiles::StrokedFontData& f, std::string_view text) {
  int units = 0;
  for (unsigned char c : text) units += f.glyphs[c].present ? f.glyphs[c].advance : f.glyphs[' '].advance;
  return units;
}

int Width(const GraphicsState& g, std::string_view text) {
  if (const auto* f = Stroked(g))
    return static_cast<int>(graphics_detail::RoundHalfAway(DesignWidth(*f, text) * Ratio(g)));
  return 8 * g.charSize * static_cast<int>(text.size());
}

int Height(const GraphicsState& g) {
  if (const auto* f = Stroked(g))
    return static_cast<int>(
        graphics_detail::RoundHalfAway((f->capHeight + f->descent) * Ratio(g) * Aspect()));
  return 8 * g.charSize;
}

}  // namespace

void settextstyle(int font, int direction, int charsize) {
  GraphicsState* g = ModeState();
  if (!g) return;
  g->direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
  g->charSize = charsize < 0 ? 1 : charsize > 10 ? 10 : charsize;
  if (font < DEFAULT_FONT || font > GOTHIC_FONT) {
    g->result = grInvalidFontNum;
    font = DEFAULT_FONT;
  }
  if (font != DEFAULT_FONT && !g->fonts[font]) {
    g->fonts[font] = LoadFont(font, g->result);
    // A font that cannot be read leaves the bitmap font in its place.
    if (!g->fonts[font]) font = DEFAULT_FONT;
  }
  g->font = font;
  if (font == DEFAULT_FONT && g->charSize == 0) g->charSize = 1;
}

int textwidth(std::string_view text) {
  GraphicsState* g = ModeState();
  return g ? Width(*g, text) : 0;
}

int textheight(std::string_view /*text*/) {
  GraphicsState* g = ModeState();
  return g ? Height(*g) : 0;
}

// The text is laid out horizontally with its top left corner at the origin
// (X right, Y down) and then placed: as it is, or turned a quarter left so
// that it reads upwards with the tops of the letters to the left, inside the
// box whose top left corner is (x, y).
void outtextxy(int x, int y, std::string_view text) {
  GraphicsState* g = OpenState();
  // Text that starts this far off the screen cannot reach it.
  constexpr int kFar = 1 << 20;
  if (!g || text.empty() || x < -kFar || x > kFar || y < -kFar || y > kFar) return;
  Framebuffer& fb = Screen();
  const int total = Width(*g, text);
  const bool vertical = g->direction == VERT_DIR;
  const int height = Height(*g);
  graphics_detail::TextRecorder record(fb, x, y, x + (vertical ? height : total) - 1,
                                       y + (vertical ? total : height) - 1, vertical, g->color);
  auto place = [&](double X, double Y, int& sx, int& sy) {
    if (vertical) {
      sx = x + static_cast<int>(graphics_detail::RoundHalfAway(Y));
      sy = y + static_cast<int>(graphics_detail::RoundHalfAway(total - X));
    } else {
      sx = x + static_cast<int>(graphics_detail::RoundHalfAway(X));
      sy = y + static_cast<int>(graphics_detail::RoundHalfAway(Y));
    }
  };

  if (const auto* f = Stroked(*g)) {
    const double ratio = Ratio(*g);
    const double rise = ratio * Aspect();
    const double baseline = f->capHeight * rise;
    int pen = 0;  // design units
    for (unsigned char c : text) {
      const bgifiles::StrokedGlyph& glyph = f->glyphs[c].present ? f->glyphs[c] : f->glyphs[' '];
      record.StartGlyph(c);
      int lastX = 0, lastY = 0;
      for (const bgifiles::Stroke& s : glyph.strokes) {
        int sx, sy;
        place((pen + s.x) * ratio, baseline - s.y * rise, sx, sy);
        if (s.op == bgifiles::kDraw) {
          graphics_detail::LinePoints(lastX, lastY, sx, sy, [&](int px, int py) { record.Ink(px, py); });
        }
        lastX = sx;
        lastY = sy;
      }
      pen += glyph.advance;
    }
    record.Finish();
    return;
  }

  const auto& font = BitmapFont8x8();
  const int size = g->charSize;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    record.StartGlyph(c);
    for (int row = 0; row < 8; ++row) {
      const std::uint8_t bits = font[c * 8 + row];
      for (int col = 0; col < 8; ++col) {
        if (!((bits >> (7 - col)) & 1)) continue;
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx) {
            const int X = static_cast<int>(i) * 8 * size + col * size + dx;
            const int Y = row * size + dy;
            int sx, sy;
            // Turned, pixel column X lands on row total - 1 - X.
            place(X + (vertical ? 1 : 0), Y, sx, sy);
            record.Ink(sx, sy);
          }
      }
    }
  }
  record.Finish();
}

}  // namespace pc
