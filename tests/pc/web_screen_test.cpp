// What the web front end hands the page: RGBA bytes of the canvas, the text
// mirror of the screen and of graphic screens, and the clock that tones are
// stamped on.
#include "pc/web/web_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "tutor/graphics/graphmode.h"
#include "tutor/graphics/panel.h"

namespace pc::web {

void PrintTo(const GraphicText& text, std::ostream* out) {
  *out << "{moving \"" << text.moving << "\", still \"" << text.still << "\"}";
}

namespace {

TEST(WebScreen, RgbaBytesAreRedGreenBlueOpaque) {
  const std::vector<std::uint32_t> pixels = {kVgaPalette[1], kVgaPalette[6], kVgaPalette[12]};
  std::vector<std::uint8_t> rgba(pixels.size() * 4);
  RgbaOf(pixels, rgba);
  EXPECT_EQ(rgba, (std::vector<std::uint8_t>{0x00, 0x00, 0xAA, 0xFF,     // blue
                                             0xAA, 0x55, 0x00, 0xFF,     // brown
                                             0xFF, 0x55, 0x55, 0xFF}));  // light red
  // A buffer too small for all pixels takes as many as fit.
  std::vector<std::uint8_t> small(6, 0x11);
  RgbaOf(pixels, small);
  EXPECT_EQ(small, (std::vector<std::uint8_t>{0x00, 0x00, 0xAA, 0xFF, 0x11, 0x11}));
}

TEST(WebScreen, TextMirrorHasTwentyFiveRowsInUnicodeWithoutTrailingBlanks) {
  std::array<std::uint8_t, kScreenBytes> cells{};
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x1F;
  }
  auto put = [&](int column, int row, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      cells[((row - 1) * kColumns + column - 1 + i) * 2] = static_cast<std::uint8_t>(bytes[i]);
    }
  };
  put(3, 1, "v\xA1\x61 \xA4");        // "vía ñ" in code page 437
  put(1, 2, "\xC9\xCD\xBB");          // ╔═╗
  put(80, 25, "\x10");                // ► in the last cell
  cells[(3 * kColumns + 4) * 2] = 0;  // byte 0 shows as a blank
  const std::string text = ScreenText(cells);
  EXPECT_EQ(text, "  vía ñ\n╔═╗" + std::string(23, '\n') + std::string(79, ' ') + "►");
}

// A graphic screen as the tutor draws one: the scattered letters of the
// background, a message on its panel, and text beside it.
TEST(WebScreen, GraphicTextReadsItsLinesTopToBottomWithoutTheScatteredLetters) {
  grafolin_test::GraphicsMachine gm;
  tutor::EnterGraphics();
  tutor::GraphBackground(true);
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 2);
  tutor::GraphMessage(tutor::Text(" |Su calificaci\xA2n es | | | lo felicito. | | Presione <Enter> | "),
                      true);
  const pc::Framebuffer& fb = gm.machine().framebuffer;
  EXPECT_EQ(pc::web::GraphicScreenText(fb),
            (GraphicText{"", "Su calificación es\nlo felicito.\nPresione <Enter>"}));
  // Two texts on one line read from the left, whichever was drawn first; a
  // line a little lower is a line of its own.
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 1);
  pc::setcolor(15);
  pc::outtextxy(300, 20, "derecha");
  pc::outtextxy(50, 22, "izquierda");
  pc::outtextxy(50, 30, "abajo");
  // An opaque bar over a line takes it away, over half a word the rest stays.
  pc::setfillstyle(pc::SOLID_FILL, 2);
  pc::bar(0, 29, 639, 38);
  pc::bar(300, 19, 300 + 8 * 3 - 1, 28);
  EXPECT_EQ(pc::web::GraphicScreenText(fb).still,
            "izquierda echa\nSu calificación es\nlo felicito.\nPresione <Enter>");
  pc::cleardevice();
  EXPECT_EQ(pc::web::GraphicScreenText(fb), GraphicText{});
}

// The title screen's way: letters in circles captured as images and moved
// by exclusive-or puts over a message.
TEST(WebScreen, GraphicTextReadsTheMovingLettersInTheirOrderWhereverTheyStand) {
  grafolin_test::GraphicsMachine gm;
  tutor::EnterGraphics();
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 2);
  const std::string word = "BV\xA5";  // B, V, Ñ
  struct Circle {
    std::unique_ptr<std::uint8_t[]> image;
    int x, y;
  };
  std::vector<Circle> circles;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const int x = 100 + 60 * static_cast<int>(i), y = 100;
    pc::setcolor(14);
    pc::outtextxy(x + 4, y + 4, std::string_view(&word[i], 1));
    Circle& c = circles.emplace_back();
    c.image.reset(new std::uint8_t[pc::imagesize(x, y, x + 23, y + 23)]);
    pc::getimage(x, y, x + 23, y + 23, c.image.get());
    c.x = x;
    c.y = y;
  }
  pc::cleardevice();
  pc::setcolor(15);
  pc::outtextxy(120, 200, "Conteste el ejercicio");
  for (const Circle& c : circles) pc::putimage(c.x, c.y, c.image.get(), pc::XOR_PUT);
  const pc::Framebuffer& fb = gm.machine().framebuffer;
  const GraphicText still{"B V Ñ", "Conteste el ejercicio"};
  EXPECT_EQ(pc::web::GraphicScreenText(fb), still);
  // Passes that move every circle, the last one first in space, across the
  // message: the text stays as it was.
  for (int pass = 1; pass <= 12; ++pass) {
    for (std::size_t i = 0; i < circles.size(); ++i) {
      Circle& c = circles[i];
      pc::putimage(c.x, c.y, c.image.get(), pc::XOR_PUT);
      c.x = 300 - 60 * static_cast<int>(i) + pass;
      c.y = 100 + pass * 9;
      pc::putimage(c.x, c.y, c.image.get(), pc::XOR_PUT);
    }
    ASSERT_EQ(pc::web::GraphicScreenText(fb), still) << "pass " << pass;
  }
  // A circle taken away (its erasing put) takes its letter.
  pc::putimage(circles[1].x, circles[1].y, circles[1].image.get(), pc::XOR_PUT);
  EXPECT_EQ(pc::web::GraphicScreenText(fb).moving, "B Ñ");
}

// Speaker changes after timed waits that ended late: the lengths are those
// the program asked for; after a wait for input the real clock counts.
TEST(WebScreen, SpeakerStampsKeepTheLengthsOfLateWaits) {
  struct Step {
    const char* what;
    std::uint64_t waitTarget;  // 0: no wait before the change
    std::uint64_t woke;        // when the wait ended (a key wait: == target)
    std::uint64_t now;         // when the change is made
    std::uint64_t stamp;
  };
  const Step steps[] = {
      {"tone on, no wait before", 0, 0, 1'000, 1'000},
      {"off after a 10 ms delay that woke 4 ms late", 11'000, 15'000, 15'100, 11'100},
      {"next tone on at once", 0, 0, 15'200, 11'200},
      {"off after a 100 ms delay, woke 7 ms late", 111'200, 118'200, 118'200, 111'200},
      {"a key wait ends: the real clock again", 500'000, 500'000, 500'300, 500'300},
      {"a timer early by the lateness cannot go back in time", 500'000, 520'000, 510'000, 500'300},
  };
  SpeakerClock clock;
  for (const Step& s : steps) {
    if (s.waitTarget != 0) clock.WaitEnded(s.waitTarget, s.woke);
    EXPECT_EQ(clock.Stamp(s.now), s.stamp) << s.what;
  }
  // A change placed at a point of the program's clock, before the last one.
  EXPECT_EQ(clock.StampAt(400'000), 500'300u);
  EXPECT_EQ(clock.StampAt(600'000), 600'000u);
}

}  // namespace
}  // namespace pc::web
