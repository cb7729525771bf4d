// mkfonts: writes the files of our BGI layer into the course folder: the
// ".BGI" adapter descriptions, the four ".CHR" stroked fonts made from the
// Hershey fonts (accented letters composed from strokes), and DEFAULT.FNT.
//   mkfonts HERSHEY_DIR OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/graphics/font8x8.h"
#include "pc/graphics/font_files.h"

namespace {

using pc::bgifiles::kDraw;
using pc::bgifiles::kMove;
using pc::bgifiles::Stroke;
using pc::bgifiles::StrokedFontData;
using pc::bgifiles::StrokedGlyph;

struct Point {
  double x, y;
};
// A polyline; a glyph is a list of them. Hershey coordinates: y grows down.
using Line = std::vector<Point>;

struct HersheyGlyph {
  int left = 0, right = 0;
  std::vector<Line> lines;
};

// A ".jhf" file: one glyph a record (number, vertex count, then pairs of
// letters offset from 'R'; " R" lifts the pen), ASCII 32 onwards.
bool ReadHershey(const std::string& path, std::vector<HersheyGlyph>& glyphs) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line, record;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    record += line;
    if (record.size() < 8) continue;
    const int count = std::atoi(record.substr(5, 3).c_str());
    if (static_cast<int>(record.size()) < 8 + 2 * count) continue;  // wrapped record
    HersheyGlyph g;
    g.left = record[8] - 'R';
    g.right = record[9] - 'R';
    Line current;
    for (int i = 1; i < count; ++i) {
      const char a = record[8 + 2 * i], b = record[9 + 2 * i];
      if (a == ' ' && b == 'R') {
        if (!current.empty()) g.lines.push_back(current);
        current.clear();
      } else {
        current.push_back({static_cast<double>(a - 'R'), static_cast<double>(b - 'R')});
      }
    }
    if (!current.empty()) g.lines.push_back(current);
    glyphs.push_back(g);
    record.clear();
  }
  return glyphs.size() >= 95;
}

// A glyph in our orientation: x from the origin, y up from the baseline.
struct Shape {
  double advance = 0;
  std::vector<Line> lines;
};

struct Box {
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  bool Empty() const { return minX > maxX; }
};

Box Bounds(const std::vector<Line>& lines) {
  Box b;
  for (const Line& l : lines)
    for (const Point& p : l) {
      b.minX = std::min(b.minX, p.x);
      b.maxX = std::max(b.maxX, p.x);
      b.minY = std::min(b.minY, p.y);
      b.maxY = std::max(b.maxY, p.y);
    }
  return b;
}

// How tightly a font is set: its glyphs are narrowed by `condense` and each
// takes `gap` units of room beside its ink (half on either side), in units of
// a 21-unit capital; a blank takes `space`. The Hershey sets leave wide room
// beside each glyph; set as they come, the tutor's lines and panels would
// not fit the screen.
struct Spacing {
  double condense = 1;
  double gap = 0;
  double space = 0;
};

class FontMaker {
 public:
  FontMaker(const std::vector<HersheyGlyph>& hershey, int weight, Spacing spacing) : weight_(weight) {
    const HersheyGlyph& h = hershey['H' - 32];
    double top = 1e9, bottom = -1e9;
    for (const Line& l : h.lines)
      for (const Point& p : l) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
      }
    baseline_ = bottom;
    capHeight_ = bottom - top;
    for (int c = 32; c < 127; ++c) {
      const HersheyGlyph& g = hershey[c - 32];
      Shape s;
      s.advance = g.right - g.left;
      for (const Line& l : g.lines) {
        Line out;
        for (const Point& p : l) out.push_back({p.x - g.left, baseline_ - p.y});
        s.lines.push_back(out);
      }
      shapes_[c] = s;
      present_[c] = true;
    }
    const double unit = capHeight_ / 21.0;
    for (int c = 32; c < 127; ++c) {
      Shape& s = shapes_[c];
      const Box b = Bounds(s.lines);
      if (b.Empty()) {
        s.advance = spacing.space * unit;
        continue;
      }
      for (Line& l : s.lines)
        for (Point& p : l) p.x = (p.x - b.minX) * spacing.condense + spacing.gap * unit / 2;
      s.advance = (b.maxX - b.minX) * spacing.condense + spacing.gap * unit;
    }
    xHeight_ = Bounds(shapes_['x'].lines).maxY;
    for (char c : std::string("gjpqy")) descent_ = std::max(descent_, -Bounds(shapes_[c].lines).minY);
  }

  void ComposeAll() {
    struct Accented {
      int code;
      char base;
      char accent;
    };
    // a acute, g grave, c circumflex, d diaeresis, t tilde, r ring, s cedilla
    const Accented table[] = {
        {0x80, 'C', 's'}, {0x81, 'u', 'd'}, {0x82, 'e', 'a'}, {0x83, 'a', 'c'}, {0x84, 'a', 'd'},
        {0x85, 'a', 'g'}, {0x86, 'a', 'r'}, {0x87, 'c', 's'}, {0x88, 'e', 'c'}, {0x89, 'e', 'd'},
        {0x8A, 'e', 'g'}, {0x8B, 'i', 'd'}, {0x8C, 'i', 'c'}, {0x8D, 'i', 'g'}, {0x8E, 'A', 'd'},
        {0x8F, 'A', 'r'}, {0x90, 'E', 'a'}, {0x93, 'o', 'c'}, {0x94, 'o', 'd'}, {0x95, 'o', 'g'},
        {0x96, 'u', 'c'}, {0x97, 'u', 'g'}, {0x98, 'y', 'd'}, {0x99, 'O', 'd'}, {0x9A, 'U', 'd'},
        {0xA0, 'a', 'a'}, {0xA1, 'i', 'a'}, {0xA2, 'o', 'a'}, {0xA3, 'u', 'a'}, {0xA4, 'n', 't'},
        {0xA5, 'N', 't'},
    };
    for (const Accented& a : table) Add(a.code, Accent(a.base, a.accent));
    Add(0xA8, Turned('?'));  // ¿
    Add(0xAD, Turned('!'));  // ¡
    Add(0xA6, Ordinal('a'));
    Add(0xA7, Ordinal('o'));
    Add(0xAE, Guillemet('<'));
    Add(0xAF, Guillemet('>'));
    Shape degree{capHeight_ * 0.45, {}};
    for (const Line& l : Mark('r', degree.advance / 2, capHeight_ - 4 * Scale())) degree.lines.push_back(l);
    Add(0xF8, degree);
    Shape dot{shapes_['.'].advance, {}};
    const Box d = Bounds(shapes_['.'].lines);
    for (Line l : shapes_['.'].lines) {
      for (Point& p : l) p.y += xHeight_ / 2 - (d.minY + d.maxY) / 2;
      dot.lines.push_back(l);
    }
    Add(0xFA, dot);  // ·
    Add(0xF9, dot);  // ∙
    // The Hershey sets hold an arrow where ASCII has "^": the caret is drawn
    // here, as the accent exercises show it in their circles and panels.
    Shape caret{12 * Scale(), {}};
    for (int pass = 0; pass < weight_; ++pass) {
      caret.lines.push_back({{2 * Scale() + pass, capHeight_ - 9 * Scale()},
                             {6 * Scale() + pass, capHeight_},
                             {10 * Scale() + pass, capHeight_ - 9 * Scale()}});
    }
    Add('^', caret);
  }

  StrokedFontData Data(const std::string& name) const {
    StrokedFontData f;
    f.name = name;
    f.capHeight = static_cast<int>(std::lround(capHeight_));
    f.descent = static_cast<int>(std::lround(descent_));
    for (int c = 0; c < 256; ++c) {
      if (!present_[c]) continue;
      StrokedGlyph& g = f.glyphs[c];
      g.present = true;
      g.advance = static_cast<std::uint8_t>(std::lround(std::max(0.0, shapes_[c].advance)));
      for (const Line& l : shapes_[c].lines) {
        for (std::size_t i = 0; i < l.size(); ++i) {
          Stroke s;
          s.op = i == 0 ? kMove : kDraw;
          s.x = static_cast<std::int8_t>(std::clamp(std::lround(l[i].x), -127L, 127L));
          s.y = static_cast<std::int8_t>(std::clamp(std::lround(l[i].y), -127L, 127L));
          g.strokes.push_back(s);
        }
        if (l.size() == 1) g.strokes.push_back({kDraw, g.strokes.back().x, g.strokes.back().y});
      }
    }
    return f;
  }

 private:
  double Scale() const { return capHeight_ / 21.0; }

  void Add(int code, const Shape& s) {
    shapes_[code] = s;
    present_[code] = true;
  }

  // An accent mark in units of a 21-unit capital, placed with its foot at
  // (cx, foot). Heavier fonts get the mark doubled one unit to the right.
  std::vector<Line> Mark(char kind, double cx, double foot) const {
    std::vector<std::vector<Point>> design;
    switch (kind) {
      case 'a': design = {{{-1, 0}, {3, 5}}}; break;
      case 'g': design = {{{1, 0}, {-3, 5}}}; break;
      case 'c': design = {{{-3, 0}, {0, 4}, {3, 0}}}; break;
      case 'd':
        design = {{{-4, 1}, {-3, 1}, {-3, 2}, {-4, 2}, {-4, 1}}, {{3, 1}, {4, 1}, {4, 2}, {3, 2}, {3, 1}}};
        break;
      case 't': design = {{{-4, 0}, {-3, 2}, {-1, 2}, {1, 0}, {3, 0}, {4, 2}}}; break;
      case 'r':
        design = {{{-1, 0}, {1, 0}, {2, 1}, {2, 3}, {1, 4}, {-1, 4}, {-2, 3}, {-2, 1}, {-1, 0}}};
        break;
      case 's': design = {{{0, 0}, {0, -2}, {2, -3}, {1, -5}, {-2, -5}}}; break;
      default: break;
    }
    std::vector<Line> out;
    for (int pass = 0; pass < weight_; ++pass) {
      for (const auto& d : design) {
        Line l;
        for (const Point& p : d) l.push_back({cx + p.x * Scale() + pass, foot + p.y * Scale()});
        out.push_back(l);
      }
    }
    return out;
  }

  Shape Accent(char base, char accent) const {
    Shape s = shapes_[static_cast<unsigned char>(base)];
    if (base == 'i') {  // the dot goes; the accent takes its place
      std::erase_if(s.lines, [&](const Line& l) { return Bounds({l}).minY > xHeight_ + 0.5; });
    }
    const Box b = Bounds(s.lines);
    const double cx = (b.minX + b.maxX) / 2;
    const double foot = accent == 's' ? 0.0 : b.maxY + 2 * Scale();
    for (const Line& l : Mark(accent, cx, foot)) s.lines.push_back(l);
    return s;
  }

  // Turned half round in its own box, as the Spanish opening marks are.
  Shape Turned(char base) const {
    Shape s = shapes_[static_cast<unsigned char>(base)];
    const Box b = Bounds(s.lines);
    for (Line& l : s.lines)
      for (Point& p : l) p = {b.minX + b.maxX - p.x, b.minY + b.maxY - p.y};
    return s;
  }

  Shape Ordinal(char base) const {
    const Shape& from = shapes_[static_cast<unsigned char>(base)];
    const Box b = Bounds(from.lines);
    Shape s{from.advance * 0.7, {}};
    const double lift = capHeight_ * 0.45;
    for (const Line& l : from.lines) {
      Line out;
      for (const Point& p : l) out.push_back({(p.x - b.minX) * 0.6 + 2, p.y * 0.6 + lift});
      s.lines.push_back(out);
    }
    s.lines.push_back({{2, lift - 2 * Scale()}, {2 + (b.maxX - b.minX) * 0.6, lift - 2 * Scale()}});
    return s;
  }

  Shape Guillemet(char base) const {
    const Shape& from = shapes_[static_cast<unsigned char>(base)];
    const Box b = Bounds(from.lines);
    const double width = (b.maxX - b.minX) * 0.5;
    Shape s{width * 2 + 6, {}};
    for (int copy = 0; copy < 2; ++copy) {
      for (const Line& l : from.lines) {
        Line out;
        for (const Point& p : l)
          out.push_back({2 + copy * (width + 1) + (p.x - b.minX) * 0.5,
                         xHeight_ / 2 + (p.y - (b.minY + b.maxY) / 2) * 0.6});
        s.lines.push_back(out);
      }
    }
    return s;
  }

  int weight_;
  double baseline_ = 0, capHeight_ = 0, xHeight_ = 0, descent_ = 0;
  std::array<Shape, 256> shapes_{};
  std::array<bool, 256> present_{};
};

[[nodiscard]] bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkfonts HERSHEY_DIR OUT_DIR\n";
    return 64;
  }
  const std::string hersheyDir = argv[1], outDir = argv[2];
  struct FontJob {
    const char* file;
    const char* name;
    const char* hershey;
    int weight;
    Spacing spacing;
  };
  // The triplex font sets every message of the tutor; its capital H, by
  // which the panels are measured, takes 20 units, so that the widest panel
  // (45 letters at size 2) stays inside the screen's frame.
  const FontJob fonts[] = {
      {"TRIP.CHR", "TRIP", "rowmant.jhf", 2, {0.9, 2, 10}},
      {"LITT.CHR", "LITT", "rowmans.jhf", 1, {1, 4, 10}},
      {"SANS.CHR", "SANS", "futural.jhf", 1, {1, 4, 10}},
      {"GOTH.CHR", "GOTH", "gothiceng.jhf", 2, {1, 3, 10}},
  };
  for (const FontJob& job : fonts) {
    std::vector<HersheyGlyph> glyphs;
    if (!ReadHershey(hersheyDir + "/" + job.hershey, glyphs)) {
      std::cerr << "mkfonts: cannot read " << hersheyDir << "/" << job.hershey << "\n";
      return 1;
    }
    FontMaker maker(glyphs, job.weight, job.spacing);
    maker.ComposeAll();
    const std::vector<std::uint8_t> bytes = pc::bgifiles::WriteStrokedFont(maker.Data(job.name));
    pc::bgifiles::StrokedFontData check;
    if (!pc::bgifiles::ReadStrokedFont(bytes, check) ||
        !WriteFile(outDir + "/" + job.file, bytes.data(), bytes.size())) {
      std::cerr << "mkfonts: cannot write " << job.file << "\n";
      return 1;
    }
  }

  using pc::bgifiles::DriverDescription;
  const std::pair<const char*, DriverDescription> drivers[] = {
      {"EGAVGA.BGI", {"EGAVGA", {{"vga", 9, 2, 640, 480, 16}, {"ega", 3, 1, 640, 350, 16}}}},
      {"CGA.BGI", {"CGA", {{"cga", 1, 4, 640, 200, 2}}}},
      {"HERC.BGI", {"HERC", {{"herc", 7, 0, 720, 348, 2}}}},
      {"ATT.BGI", {"ATT", {{"att", 8, 5, 640, 400, 2}}}},
      {"IBM8514.BGI", {"IBM8514", {{"ibm8514", 6, 1, 1024, 768, 256}}}},
      {"PC3270.BGI", {"PC3270", {{"pc3270", 10, 0, 720, 350, 2}}}},
  };
  for (const auto& [file, description] : drivers) {
    const std::string text = pc::bgifiles::WriteDriver(description);
    if (!WriteFile(outDir + "/" + file, text.data(), text.size())) {
      std::cerr << "mkfonts: cannot write " << file << "\n";
      return 1;
    }
  }
  const auto& font = pc::BitmapFont8x8();
  if (!WriteFile(outDir + "/DEFAULT.FNT", font.data(), font.size())) {
    std::cerr << "mkfonts: cannot write DEFAULT.FNT\n";
    return 1;
  }
  return 0;
}
