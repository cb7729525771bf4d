// The background of every graphic screen (frame, blue pattern, optional
// random letters) and the centred message, written on it or on a grey panel.
#include "tutor/graphics/panel.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/graphics/graphmode.h"

namespace tutor {

const std::array<std::uint8_t, 8> BackgroundPattern = {0x80, 0x21, 0x04, 0x18, 0x1C, 0x20, 0x60, 0x80};

void GraphBackground(bool withLetters) {
  const int maxColour = pc::getmaxcolor();
  pc::setfillstyle(pc::SOLID_FILL, maxColour);
  pc::setcolor(maxColour);
  pc::bar(0, 0, pc::getmaxx(), pc::getmaxy());
  pc::setfillpattern(BackgroundPattern.data(), 1);
  pc::setcolor(1);
  pc::bar(10, 10, pc::getmaxx() - 10, pc::getmaxy() - 10);
  if (!withLetters) return;
  for (int i = 0; i < 50; ++i) {
    // The draws come in this order: font, direction, size, colour, x, y, letter.
    const int font = pc::Random(5);
    const int direction = pc::Random(2);
    const int size = pc::Random(5);
    pc::settextstyle(font, direction, size);
    pc::setcolor(pc::Random(static_cast<std::uint16_t>(pc::getmaxcolor())));
    const int x = pc::Random(static_cast<std::uint16_t>(pc::getmaxx() - 80)) + 40;
    const int y = pc::Random(static_cast<std::uint16_t>(pc::getmaxy() - 80)) + 40;
    const char letter = static_cast<char>(65 + pc::Random(26));
    pc::outtextxy(x, y, std::string_view(&letter, 1));
  }
}

void GraphMessage(const Text& text, bool framed) {
  pc::setcolor(pc::getmaxcolor());

  // The measure skips the character after each "|" (usually a blank), and
  // counts the "|" itself in the width of the line before it.
  std::string rest(text.View());
  std::int32_t m = 0;
  std::int32_t n = 1;
  for (std::size_t bar = rest.find('|'); bar != std::string::npos; bar = rest.find('|')) {
    const std::int32_t p = static_cast<std::int32_t>(bar) + 1;
    m = std::max(m, p);
    ++n;
    rest.erase(0, std::min(rest.size(), static_cast<std::size_t>(p) + 1));
  }
  m = std::max(m, static_cast<std::int32_t>(rest.size()));

  const std::int32_t w = pc::textwidth("H");
  const std::int32_t h = pc::textheight("H");
  const std::int32_t halfWidth = m * w / 2;
  const std::int32_t halfHeight = n * h / 2;
  const int c = pc::getmaxy();

  if (framed) {
    for (int k = 1; k >= 0; --k) {
      pc::setfillstyle(pc::SOLID_FILL, FitColour(7) + (k == 0 ? 1 : 0));
      pc::bar(ScaleX(317) + 5 * k - halfWidth, (c - 10) / 2 + 5 * k - halfHeight,
              ScaleX(323) + 5 * k + halfWidth, (c + 10) / 2 + 5 * k + halfHeight);
    }
    pc::setcolor(0);
    pc::rectangle(ScaleX(320) - halfWidth, c / 2 - halfHeight, ScaleX(320) + halfWidth, c / 2 + halfHeight);
  }

  const int top = c / 2 - halfHeight;
  const std::string_view all = text.View();
  std::size_t start = 0;
  for (int j = 0;; ++j) {
    const std::size_t bar = all.find('|', start);
    const std::string_view line =
        all.substr(start, bar == std::string_view::npos ? all.size() - start : bar - start);
    pc::outtextxy(ScaleX(320) - pc::textwidth(line) / 2, top + j * h, line);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
}

}  // namespace tutor
