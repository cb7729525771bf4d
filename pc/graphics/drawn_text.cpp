// The record of drawn text beside the framebuffer (see drawn_text.h): what
// outtextxy adds, what covering drawings and a cleared screen take away, and
// the text that image stores carry from getimage to putimage.
#include "pc/graphics/drawn_text.h"

#include <algorithm>
#include <cstring>

#include "pc/graphics.h"
#include "pc/graphics/state.h"
#include "pc/machine.h"

namespace pc {

// The majority is strict: 4 matching pixels out of 8 give 8 > 8, which is false, while 5 give 10 >
// 8. A glyph without ink, such as one whose range Cover emptied, compares 0 > 0 and so never
// counts as shown.
bool GlyphShown(const Framebuffer& framebuffer, const DrawnRun& run, const DrawnGlyph& glyph) {
  const std::size_t size = framebuffer.pixels.size();
  std::uint32_t same = 0;
  for (std::uint32_t i = glyph.inkBegin; i < glyph.inkEnd; ++i) {
    const InkPixel& p = run.ink[i];
    // The bounds test comes first, so an offset past the framebuffer counts as a mismatch instead
    // of being read.
    same += p.at < size && framebuffer.pixels[p.at] == p.colour;
  }
  return same * 2 > glyph.inkEnd - glyph.inkBegin;
}

namespace graphics_detail {

namespace {

// More runs than any screen draws; beyond it the record keeps what shows.
constexpr std::size_t kMaxRuns = 4096;
// Image stores whose text is remembered.
constexpr std::size_t kMaxCaptured = 64;

// Ink ranges are left out of the comparison, so text drawn again still matches its older run after
// some of that run's glyphs were covered.
bool SameRun(const DrawnRun& a, const DrawnRun& b) {
  if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom ||
      a.vertical != b.vertical || a.colour != b.colour || a.image != b.image ||
      a.glyphs.size() != b.glyphs.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    if (a.glyphs[i].code != b.glyphs[i].code) return false;
  }
  return true;
}

bool AnyShown(const Framebuffer& fb, const DrawnRun& run) {
  return std::any_of(run.glyphs.begin(), run.glyphs.end(),
                     [&](const DrawnGlyph& glyph) { return GlyphShown(fb, run, glyph); });
}

// An equal older run is replaced, not kept beside the new one, so a program that redraws the same
// text in a loop does not fill the record, and the text moves to the end, on top.
void Add(Framebuffer& fb, DrawnRun run) {
  auto& runs = fb.texts.runs;
  runs.erase(std::remove_if(runs.begin(), runs.end(), [&](const DrawnRun& r) { return SameRun(r, run); }),
             runs.end());
  if (runs.size() >= kMaxRuns) {
    // Trimming goes in two steps: runs with no visible glyph go first, and only if 4096 or more
    // remain is the older half, the first 2048, dropped.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [&](const DrawnRun& r) { return !AnyShown(fb, r); }),
               runs.end());
    if (runs.size() >= kMaxRuns)
      runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(kMaxRuns / 2));
  }
  runs.push_back(std::move(run));
  ++fb.texts.version;
}

// Drops the glyphs for which `covered` holds for every pixel, and the runs
// left without ink.
template <typename Covered>
void Cover(Framebuffer& fb, Covered covered) {
  auto& runs = fb.texts.runs;
  bool changed = false;
  for (DrawnRun& run : runs) {
    for (DrawnGlyph& glyph : run.glyphs) {
      // Without this skip an empty range would pass as wholly covered and raise the version though
      // nothing had changed.
      if (glyph.inkBegin == glyph.inkEnd) continue;
      bool all = true;
      for (std::uint32_t i = glyph.inkBegin; i < glyph.inkEnd && all; ++i) all = covered(run.ink[i].at);
      if (all) {
        // Only the range is emptied. The ink stays in run.ink, because erasing it would shift the
        // offsets of the other glyphs, and the glyph keeps its place in the run.
        glyph.inkEnd = glyph.inkBegin;
        changed = true;
      }
    }
  }
  if (!changed) return;
  runs.erase(std::remove_if(runs.begin(), runs.end(),
                            [](const DrawnRun& r) {
                              return std::all_of(r.glyphs.begin(), r.glyphs.end(),
                                                 [](const DrawnGlyph& g) { return g.inkBegin == g.inkEnd; });
                            }),
             runs.end());
  ++fb.texts.version;
}

}  // namespace

// Call StartGlyph before the Ink calls of each glyph, and Finish last, since it moves the run
// away. The colour is masked by maxColor: with a maxColor of 15, colour 17 is recorded as 1.
TextRecorder::TextRecorder(Framebuffer& fb, int left, int top, int right, int bottom, bool vertical,
                           int colour)
    : fb_(fb) {
  run_.left = left;
  run_.top = top;
  run_.right = right;
  run_.bottom = bottom;
  run_.vertical = vertical;
  run_.colour = static_cast<std::uint8_t>(colour & fb.maxColor);
}

void TextRecorder::StartGlyph(std::uint8_t code) {
  const auto at = static_cast<std::uint32_t>(run_.ink.size());
  // The range starts out empty at the current end of the ink; a glyph that gets no pixels, such as
  // a blank, stays that way.
  run_.glyphs.push_back({code, at, at});
}

void TextRecorder::Ink(int x, int y) {
  // Clipped pixels are neither plotted nor recorded, so a glyph cut by the screen edge is judged
  // only by the part that was drawn.
  if (x < 0 || y < 0 || x >= fb_.width || y >= fb_.height) return;
  Plot(fb_, x, y, run_.colour);
  run_.ink.push_back(
      {static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(fb_.width) + static_cast<std::uint32_t>(x),
       run_.colour});
  // Only the last glyph grows, which keeps the ranges contiguous and in glyph order.
  if (!run_.glyphs.empty()) run_.glyphs.back().inkEnd = static_cast<std::uint32_t>(run_.ink.size());
}

void TextRecorder::Finish() {
  if (run_.glyphs.empty()) return;
  Add(fb_, std::move(run_));
}

void ForgetTexts(Framebuffer& fb) {
  fb.texts.runs.clear();
  ++fb.texts.version;
}

void CoverTexts(Framebuffer& fb, int left, int top, int right, int bottom) {
  // The width is the divisor that turns offsets back into coordinates below, so zero must not get
  // through. At width 640, offset 1283 is x 3, y 2.
  if (fb.texts.runs.empty() || fb.width <= 0) return;
  const auto w = static_cast<std::uint32_t>(fb.width);
  Cover(fb, [&](std::uint32_t at) {
    const int x = static_cast<int>(at % w), y = static_cast<int>(at / w);
    return x >= left && x <= right && y >= top && y <= bottom;
  });
}

void CoverTexts(Framebuffer& fb, const std::vector<std::uint64_t>& inside) {
  if (fb.texts.runs.empty()) return;
  Cover(fb, [&](std::uint32_t at) {
    // One bit stands for one pixel offset: offset 130 is bit 2 of word 2. Offsets beyond the
    // vector count as not covered.
    return at / 64 < inside.size() && ((inside[at / 64] >> (at % 64)) & 1) != 0;
  });
}

void CaptureTexts(GraphicsState& g, const Framebuffer& fb, int left, int top, const std::uint8_t* image) {
  // The store begins with width and height as 16-bit little-endian values, followed by one byte a
  // pixel; bytes 64 and 1 give 320.
  const int w = image[0] | (image[1] << 8), h = image[2] | (image[3] << 8);
  auto& captured = g.captured;
  // The old entry for this address goes even if no text is found now, so a later put cannot bring
  // back text from an earlier picture.
  captured.erase(std::remove_if(captured.begin(), captured.end(),
                                [&](const CapturedText& c) { return c.image == image; }),
                 captured.end());
  CapturedText store;
  store.image = image;
  const auto fbw = static_cast<std::uint32_t>(fb.width);
  for (const DrawnRun& run : fb.texts.runs) {
    if (run.right < left || run.left >= left + w || run.bottom < top || run.top >= top + h) continue;
    DrawnRun copy;
    copy.left = run.left - left;
    copy.top = run.top - top;
    copy.right = run.right - left;
    copy.bottom = run.bottom - top;
    copy.vertical = run.vertical;
    copy.colour = run.colour;
    bool any = false;
    for (const DrawnGlyph& glyph : run.glyphs) {
      const auto begin = static_cast<std::uint32_t>(copy.ink.size());
      // A glyph comes along when it shows and most of its pixels are inside.
      std::uint32_t inside = 0;
      if (GlyphShown(fb, run, glyph)) {
        for (std::uint32_t i = glyph.inkBegin; i < glyph.inkEnd; ++i) {
          const int x = static_cast<int>(run.ink[i].at % fbw) - left;
          const int y = static_cast<int>(run.ink[i].at / fbw) - top;
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          // Offsets are now relative to the image and count in its own width, not the screen's.
          copy.ink.push_back({static_cast<std::uint32_t>(y * w + x), run.ink[i].colour});
          ++inside;
        }
        // A glyph with half its pixels or fewer inside gives back the ink just added. It is still
        // listed below with an empty range, so the codes of the run keep their order.
        if (inside * 2 <= glyph.inkEnd - glyph.inkBegin) copy.ink.resize(begin);
      }
      const auto end = static_cast<std::uint32_t>(copy.ink.size());
      any = any || end > begin;
      copy.glyphs.push_back({glyph.code, begin, end});
    }
    if (any) store.runs.push_back(std::move(copy));
  }
  if (store.runs.empty()) return;
  // The header and pixels are copied so that PutTexts can tell whether the memory still holds this
  // picture.
  store.bytes.assign(image, image + 4 + static_cast<std::size_t>(w) * h);
  if (captured.size() >= kMaxCaptured) captured.erase(captured.begin());
  captured.push_back(std::move(store));
}

// Call this after the image's pixels are in the framebuffer, because the colours recorded for
// carried text are read from there.
void PutTexts(GraphicsState& g, Framebuffer& fb, int left, int top, const std::uint8_t* image, int op) {
  const int w = image[0] | (image[1] << 8), h = image[2] | (image[3] << 8);
  // An opaque put covers what was under it; an exclusive-or put can be undone.
  if (op != XOR_PUT) CoverTexts(fb, left, top, left + w - 1, std::min(top + h, fb.height) - 1);
  auto& runs = fb.texts.runs;
  if (op == XOR_PUT) {
    // The put that erases the image takes its text back.
    const auto before = runs.size();
    // Address and position must both match; the same image put by exclusive-or at another place
    // goes on to add its text there.
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [&](const DrawnRun& r) {
                                return r.image == image && r.imageX == left && r.imageY == top;
                              }),
               runs.end());
    if (runs.size() != before) {
      ++fb.texts.version;
      return;
    }
  }
  if (op != XOR_PUT && op != COPY_PUT) return;  // OR, AND, NOT: the letters do not survive as they were
  const auto found = std::find_if(g.captured.begin(), g.captured.end(),
                                  [&](const CapturedText& c) { return c.image == image; });
  if (found == g.captured.end()) return;
  const std::size_t size = 4 + static_cast<std::size_t>(w) * h;
  // Comparing sizes first keeps memcmp within the saved bytes.
  if (found->bytes.size() != size || std::memcmp(found->bytes.data(), image, size) != 0) {
    g.captured.erase(found);  // the store holds another picture now
    return;
  }
  for (const DrawnRun& carried : found->runs) {
    DrawnRun run;
    run.left = carried.left + left;
    run.top = carried.top + top;
    run.right = carried.right + left;
    run.bottom = carried.bottom + top;
    run.vertical = carried.vertical;
    run.colour = carried.colour;
    // These three fields let a later exclusive-or put at the same place find this run and remove
    // it.
    run.image = image;
    run.imageX = left;
    run.imageY = top;
    for (const DrawnGlyph& glyph : carried.glyphs) {
      const auto begin = static_cast<std::uint32_t>(run.ink.size());
      for (std::uint32_t i = glyph.inkBegin; i < glyph.inkEnd; ++i) {
        const int x = left + static_cast<int>(carried.ink[i].at) % w;
        const int y = top + static_cast<int>(carried.ink[i].at) / w;
        if (y >= fb.height) continue;  // cut at the bottom edge
        const auto at = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(fb.width) +
                        static_cast<std::uint32_t>(x);
        // What the put left there: the image's pixel, or it combined with
        // the screen's.
        run.ink.push_back({at, fb.pixels[at]});
      }
      run.glyphs.push_back({glyph.code, begin, static_cast<std::uint32_t>(run.ink.size())});
    }
    Add(fb, std::move(run));
  }
}

}  // namespace graphics_detail
}  // namespace pc
