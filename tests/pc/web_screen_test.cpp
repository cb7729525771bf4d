// What the web front end hands the page: RGBA bytes of the canvas, the text
// mirror of the screen, and the clock that tones are stamped on.
#include "pc/web/web_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace pc::web {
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
  put(3, 1, "v\xA1\x61 \xA4");  // "vía ñ" in code page 437
  put(1, 2, "\xC9\xCD\xBB");     // ╔═╗
  put(80, 25, "\x10");           // ► in the last cell
  cells[(3 * kColumns + 4) * 2] = 0;  // byte 0 shows as a blank
  const std::string text = ScreenText(cells);
  EXPECT_EQ(text, "  vía ñ\n╔═╗" + std::string(23, '\n') + std::string(79, ' ') + "►");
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
