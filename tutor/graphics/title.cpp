// The title screen: the letters of a word in coloured circles on a large
// ellipse, captured once and moved by exclusive-or puts over the background
// and the message, revolving twice and then scattering until keys are pressed.
#include "tutor/graphics/title.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/graphics/graphmode.h"
#include "tutor/graphics/panel.h"
#include "tutor/graphics/title_trace.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/start.h"

namespace tutor {

namespace {

struct LetterCircle {
  std::unique_ptr<std::uint8_t[]> image;
  std::int16_t x = 0;
  std::int16_t y = 0;
};

TitleTrace* traced = nullptr;

struct Ring {
  int cx, cy;  // centre of the big ellipse
  int radiusX, radiusY;
  int n;
};

int BaseAngle(int i, int n) { return i * 360 / n; }

// The point of letter i at turn offset k: the end of a one-degree arc drawn
// in colour 0, which stays on the screen.
void FindPoint(const Ring& ring, int i, int k, int& px, int& py) {
  pc::setcolor(0);
  const int a = BaseAngle(i, ring.n);
  pc::ellipse(ring.cx, ring.cy, a + k, a + 1 + k, ring.radiusX, ring.radiusY);
  pc::arccoordstype arc{};
  pc::getarccoords(&arc);
  px = arc.xend;
  py = arc.yend;
}

void Put(const LetterCircle& c) { pc::putimage(c.x, c.y, c.image.get(), pc::XOR_PUT); }

// Ends a pass: waits for one retrace, so the animation keeps the pace of
// the display, and tells whether a key is waiting. A word without letters
// draws nothing, so its passes are neither paced nor polled (a key waiting
// then would change nothing on the screen) and end at once.
bool EndPass(int n) {
  if (n == 0) return false;
  pc::WaitRetrace();
  if (traced != nullptr) ++traced->retraceWaits;
  return pc::KeyPressed();
}

}  // namespace

void SetTitleTrace(TitleTrace* trace) { traced = trace; }

void TitleScreen(const BoundedText<15>& word, const Text& text) {
  TitleTrace* const trace = traced;
  if (trace != nullptr) *trace = TitleTrace{};
  const int n = static_cast<int>(word.Length());
  const auto w = static_cast<std::uint8_t>(pc::textwidth("H"));
  const auto h = static_cast<std::uint8_t>(pc::textheight("H"));
  const int maxColour = pc::getmaxcolor();
  Ring ring{pc::getmaxx() / 2, pc::getmaxy() / 2, static_cast<std::int16_t>(ScaleX(60) + n * w / 2),
            static_cast<std::int16_t>(n * h / 3), n};

  // Build: each circle drawn on the cleared screen and captured.
  LetterCircle circles[15];
  for (int i = 1; i <= n; ++i) {
    int px, py;
    FindPoint(ring, i, 0, px, py);
    pc::setcolor(maxColour);
    const int fill = pc::Random(static_cast<std::uint16_t>(maxColour)) + 1;
    pc::setfillstyle(pc::SOLID_FILL, fill);
    pc::ellipse(px, py, 0, 360, w, h);
    pc::floodfill(px, py, maxColour);
    int letterColour;
    do {
      letterColour = pc::Random(static_cast<std::uint16_t>(maxColour));
    } while (letterColour == fill);
    pc::setcolor(letterColour);
    const char letter = static_cast<char>(word[static_cast<std::size_t>(i - 1)]);
    pc::outtextxy(px - w / 2, py - h / 2, std::string_view(&letter, 1));
    LetterCircle& c = circles[i - 1];
    const unsigned size = pc::imagesize(px - w, py - h, px + w, py + h);
    if (size != 0) c.image.reset(new (std::nothrow) std::uint8_t[size]);
    if (!c.image) pc::RunError(pc::kHeapOverflow);  // no store for the image
    pc::getimage(px - w, py - h, px + w, py + h, c.image.get());
    c.x = static_cast<std::int16_t>(px - w);
    c.y = static_cast<std::int16_t>(py - h);
    if (trace != nullptr) {
      trace->startCorners.emplace_back(c.x, c.y);
      trace->images.emplace_back(c.image.get(), c.image.get() + size);
    }
  }

  // Backdrop; the circles come back by exclusive or.
  GraphBackground(false);
  GraphMessage(text, false);
  for (int i = 0; i < n; ++i) Put(circles[i]);

  // Revolve: ScaleY(3) degrees a pass, two turns and one pass more.
  int k = 0;
  for (;;) {
    k += ScaleY(3);
    for (int i = 1; i <= n; ++i) {
      LetterCircle& c = circles[i - 1];
      Put(c);
      int px, py;
      FindPoint(ring, i, k, px, py);
      c.x = static_cast<std::int16_t>(px - w);
      c.y = static_cast<std::int16_t>(py - h);
      Put(c);
    }
    if (trace != nullptr) ++trace->revolvePasses;
    if (EndPass(n) || k > 720) break;
  }

  // "Presione <Enter> 2 veces": the screen ends at the second press, whenever
  // the two come. The first press (or the end of the turns) stops the
  // revolving; the keys already waiting are counted and dropped.
  int presses = DropWaitingKeys();
  StirRandom();

  // Scatter: small random jumps, on average up and to the left.
  const int spanX = ScaleX(9), backX = ScaleX(5);
  const int spanY = ScaleY(9), backY = ScaleY(5);
  if (trace != nullptr) {
    trace->minJumpX = trace->minJumpY = 1 << 30;
    trace->maxJumpX = trace->maxJumpY = -(1 << 30);
  }
  for (int s = 0; presses < 2;) {
    for (int i = 0; i < n; ++i) {
      LetterCircle& c = circles[i];
      Put(c);
      const int jumpX = pc::Random(static_cast<std::uint16_t>(spanX)) - backX;
      const int jumpY = pc::Random(static_cast<std::uint16_t>(spanY)) - backY;
      if (trace != nullptr) {
        trace->minJumpX = std::min(trace->minJumpX, jumpX);
        trace->maxJumpX = std::max(trace->maxJumpX, jumpX);
        trace->minJumpY = std::min(trace->minJumpY, jumpY);
        trace->maxJumpY = std::max(trace->maxJumpY, jumpY);
      }
      c.x = static_cast<std::int16_t>(c.x + jumpX);
      c.y = static_cast<std::int16_t>(c.y + jumpY);
      Put(c);
    }
    ++s;
    if (trace != nullptr) ++trace->scatterPasses;
    if (EndPass(n)) {
      // The first press, the turns having ended by themselves, is dropped,
      // unless the second is already waiting behind it; the second stays.
      if (presses == 0) {
        ReadFullKey();
        presses = pc::KeyPressed() ? 2 : 1;
      } else {
        presses = 2;
      }
    }
    if (s > 2000) break;
  }

  // The key that ended the scatter stays waiting.
  pc::cleardevice();
  LeaveGraphics();
}

}  // namespace tutor
