// Picture screens: the pixels a ".Fts" file draws (compared with the same
// screen without a picture), the text page and key handed back, and the
// run-time error of a missing picture file.
#include "tutor/graphics/picture.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/screen/screen.h"

namespace {

using grafolin_test::FixtureDir;
using grafolin_test::GraphicsMachine;

const std::initializer_list<const char*> kScreenFiles = {"EGAVGA.BGI", "CGA.BGI",  "TRIP.CHR",
                                                         "LITT.CHR",   "SANS.CHR", "GOTH.CHR"};
constexpr const char* kMessage = "Muy bien| | | | | | Presione una tecla";

// The framebuffer that PictureScreen shows at its wait for a key, on a fresh
// machine (so the random letters are the same in every run).
std::vector<std::uint8_t> Shown(const FixtureDir& dir, const char* adapter, std::uint8_t picture) {
  GraphicsMachine gm(adapter, dir.Path());
  std::vector<std::uint8_t> shown;
  // The copy is taken during the wait, because the text page is back once PictureScreen returns.
  // It stays empty if no wait comes while graphics are shown.
  gm.test().OnKeyWait([&](const pc::Machine& m) {
    if (m.graphicsShown) shown = m.framebuffer.pixels;
  });
  gm.test().Enter(1000);  // after the drawing
  tutor::PictureScreen(kMessage, picture);
  return shown;
}

using Pixel = std::tuple<int, int, int>;  // x, y, colour

TEST(PictureScreen, DrawsEachCharacterAsAPixelAndNeverTheLastLine) {
  struct Case {
    const char* what;
    const char* adapter;
    const char* file;
    std::set<Pixel> pixels;
  };
  // The first line is centred on column 319 and fixes the left edge: four characters start at 319
  // - 4 / 2 = 317, seven at 319 - 7 / 2 = 316. The top row lies 30 above the middle: 239 - 30 =
  // 209 on vga, 99 - 30 = 69 on cga. A '0' is not listed, since it must leave its pixel unchanged.
  const Case cases[] = {
      {"three lines",
       "vga",
       "0110\r\n1221\r\n0110\r\n",
       {{318, 209, 1}, {319, 209, 1}, {317, 210, 1}, {318, 210, 2}, {319, 210, 2}, {320, 210, 1}}},
      {"ends with Ctrl-Z",
       "vga",
       "0110\r\n1221\r\n0110\r\n\x1a",
       {{318, 209, 1}, {319, 209, 1}, {317, 210, 1}, {318, 210, 2}, {319, 210, 2}, {320, 210, 1}}},
      {"first line fixes the column", "vga", "0000001\r\n1\r\nlast\r\n", {{322, 209, 1}, {316, 210, 1}}},
      {"a blank is colour 15", "vga", "1 1\r\nlast", {{318, 209, 1}, {319, 209, 15}, {320, 209, 1}}},
      {"an empty line keeps its row", "vga", "1\r\n\r\n1\r\nlast\r\n", {{319, 209, 1}, {319, 211, 1}}},
      {"one line shows nothing", "vga", "111\r\n", {}},
      {"two colours: others are black", "cga", "12\r\nlast\r\n", {{318, 69, 1}, {319, 69, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureDir dir(kScreenFiles);
    dir.Write("LIBRO.FTS", c.file);
    const std::vector<std::uint8_t> without = Shown(dir, c.adapter, 9);  // no picture
    const std::vector<std::uint8_t> with = Shown(dir, c.adapter, 4);
    const int width = 640;  // both adapters
    std::set<Pixel> drawn;
    for (const auto& [x, y, colour] : c.pixels) {
      EXPECT_EQ(with[y * width + x], colour) << x << "," << y;
      // A pixel that already had this colour can't show as a change, so it is left out; the check
      // above still covers it.
      if (without[y * width + x] != colour) drawn.emplace(x, y, colour);
    }
    std::set<Pixel> changed;
    // Scanning the whole screen also catches stray pixels. Index 134718 is 210 * 640 + 318, so it
    // becomes x = 318, y = 210.
    for (std::size_t i = 0; i < with.size(); ++i)
      if (with[i] != without[i])
        changed.emplace(static_cast<int>(i % width), static_cast<int>(i / width), with[i]);
    EXPECT_EQ(changed, drawn);
  }
}

TEST(PictureScreen, HandsBackTheTextPageAndTheKeyThatEndedIt) {
  FixtureDir dir(kScreenFiles);
  dir.Write("DIPLOMA.FTS", "0110\r\n1221\r\n0110\r\n");
  GraphicsMachine gm("vga", dir.Path());
  // The 4000 bytes are 80 x 25 cells of character and attribute, varied so that a lost or shifted
  // cell shows.
  for (int i = 0; i < 4000; i += 2) {
    gm.machine().colourMemory[i] = static_cast<std::uint8_t>('A' + i % 26);
    gm.machine().colourMemory[i + 1] = static_cast<std::uint8_t>(i % 256);
  }
  tutor::ScreenImage before;
  tutor::SaveScreen(before);
  gm.machine().PushKey('x');  // pressed before the picture: discarded
  gm.test().Keys("z", 1000);
  tutor::PictureScreen(kMessage, 2);

  tutor::ScreenImage after;
  tutor::SaveScreen(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(pc::GetVideoMode(), 2);
  EXPECT_FALSE(gm.machine().graphicsShown);
  EXPECT_EQ(gm.test().KeyWaits(), 1);
  // The ending key must stay queued for the caller: one key, 'z', shows that 'x' was dropped and
  // 'z' was not consumed.
  ASSERT_EQ(gm.machine().keys.size(), 1u);
  EXPECT_EQ(gm.machine().keys.front(), 'z');
  EXPECT_TRUE(tutor::Program().graphicsOpen);
}

TEST(PictureScreenDeathTest, AMissingPictureIsRunTimeErrorTwo) {
  // This style starts the program anew for the child, which runs this test from the top and builds
  // its own folder.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FixtureDir dir(kScreenFiles);
  // The queued Enter lets PictureScreen return if no error comes; the test then fails for want of
  // an exit instead of waiting.
  EXPECT_EXIT(
      {
        GraphicsMachine gm("vga", dir.Path());
        gm.test().Enter(1000);
        tutor::PictureScreen(kMessage, 5);
      },
      ::testing::ExitedWithCode(pc::kFileNotFound), "Runtime error 2");
}

}  // namespace
