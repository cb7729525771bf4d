// The graphics layer's own files: a fuzzed ".BGI" adapter description opened
// by initgraph, or a fuzzed ".CHR" stroked font loaded by settextstyle and
// drawn at every size (the selector byte picks which file and which font).
#include <array>
#include <string>

#include "pc/graphics.h"
#include "pc/pc.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<const char*, 4> kFonts = {"TRIP.CHR", "LITT.CHR", "SANS.CHR", "GOTH.CHR"};
  static constexpr std::array<int, 4> kFontNumbers = {pc::TRIPLEX_FONT, pc::SMALL_FONT, pc::SANS_SERIF_FONT,
                                                      pc::GOTHIC_FONT};
  const fuzz::Input in = fuzz::Split(data, size);
  const bool driver = in.selector % 2 == 0;
  const int font = (in.selector / 2) % 4;
  fuzz::Workspace::Get().Prepare({{driver ? "EGAVGA.BGI" : kFonts[font], std::string(in.file)}});
  fuzz::RunProgram(fuzz::Script(), [&] {
    int graphDriver = pc::DETECT;
    int graphMode = 0;
    pc::initgraph(&graphDriver, &graphMode, "");
    if (pc::graphresult() != pc::grOk) return;
    pc::cleardevice();
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    for (int direction : {pc::HORIZ_DIR, pc::VERT_DIR}) {
      for (int charSize = 0; charSize <= 10; ++charSize) {
        pc::settextstyle(kFontNumbers[font], direction, charSize);
        if (pc::graphresult() != pc::grOk) return;
        (void)pc::textwidth(all);
        (void)pc::textheight(all);
        pc::outtextxy(pc::getmaxx() / 2, pc::getmaxy() / 2, all);
        pc::outtextxy(-30, 5, "Hg\xA5");
      }
    }
  });
  return 0;
}
