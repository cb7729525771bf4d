// The record of text the BGI layer drew, kept beside the framebuffer, so that
// a front end that shows the screen coarsely (block symbols in a terminal)
// can show that text as characters where it still is on the screen. Each
// glyph remembers the pixels it inked and the colour they had; it counts as
// shown while most of them still have it, so text that is covered, cleared
// or moved away stops showing, and comes back when an exclusive-or put
// gives its pixels back.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct Framebuffer;

// Four bytes a pixel: an image holds at most 64 MiB of pixels (26 bits) and
// a colour is below 16.
struct InkPixel {
  std::uint32_t at : 28;     // y * width + x
  std::uint32_t colour : 4;  // what the pixel shows while the glyph is there
};

struct DrawnGlyph {
  std::uint8_t code;                       // code page 437
  std::uint32_t inkBegin = 0, inkEnd = 0;  // the glyph's pixels in DrawnRun::ink
};

// One outtextxy call, or the text an image carried when it was put.
struct DrawnRun {
  int left = 0, top = 0, right = 0, bottom = 0;  // the text's box, edges included
  bool vertical = false;
  std::uint8_t colour = 0;  // the colour it was drawn in
  std::vector<DrawnGlyph> glyphs;
  std::vector<InkPixel> ink;
  // For text that came with an image: the store and where it was put, so
  // that the exclusive-or put that erases the image takes the text away too.
  const void* image = nullptr;
  int imageX = 0, imageY = 0;
};

struct DrawnText {
  std::vector<DrawnRun> runs;  // in drawing order, the last on top
  std::uint64_t version = 0;   // grows with every change of the record
};

// True while more than half of the glyph's pixels still show its colours.
bool GlyphShown(const Framebuffer& framebuffer, const DrawnRun& run, const DrawnGlyph& glyph);

}  // namespace pc
