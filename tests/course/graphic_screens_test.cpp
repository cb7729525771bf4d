// Every graphic screen of the bundled course, drawn by the real tutor on
// every adapter and read back from its headless dumps: the welcome and the
// instructions, the twelve title screens, the praise and advice pictures and
// the twelve stage ends. Each line of each message must be on the screen
// whole, inside the frame, spelled as shown here and not covered by the
// picture; nothing may be drawn over the frame.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/testing.h"
#include "tests/built_tutor.h"
#include "tools/coursec/replay.h"

namespace coursetest {
namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::WriteFile;

// A dump of the framebuffer, back in colour numbers. The headless front end
// writes RGB PNGs of zlib "stored" blocks in the VGA palette.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

std::uint32_t Be32(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<unsigned char>(s[at + 3]);
}

bool ReadDump(const fs::path& path, Image& image) {
  const std::string png = ReadFile(path);
  std::string z;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Be32(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") {
      image.width = static_cast<int>(Be32(png, at + 8));
      image.height = static_cast<int>(Be32(png, at + 12));
    } else if (type == "IDAT") {
      z += png.substr(at + 8, length);
    }
    at += 12 + length;
  }
  std::string raw;
  for (std::size_t at = 2; at + 5 <= z.size();) {  // after the zlib header
    const bool last = z[at] & 1;
    const std::size_t n =
        static_cast<unsigned char>(z[at + 1]) | (static_cast<unsigned char>(z[at + 2]) << 8);
    raw += z.substr(at + 5, n);
    at += 5 + n;
    if (last) break;
  }
  const std::size_t stride = 1 + 3 * static_cast<std::size_t>(image.width);
  if (image.width <= 0 || raw.size() < stride * image.height) return false;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t p = y * stride + 1 + 3 * x;
      const std::uint32_t rgb = (static_cast<std::uint32_t>(static_cast<unsigned char>(raw[p])) << 16) |
                                (static_cast<unsigned char>(raw[p + 1]) << 8) |
                                static_cast<unsigned char>(raw[p + 2]);
      const auto it = std::find(pc::kVgaPalette.begin(), pc::kVgaPalette.end(), rgb);
      image.pixels[static_cast<std::size_t>(y) * image.width + x] =
          static_cast<std::uint8_t>(it - pc::kVgaPalette.begin());
    }
  }
  return true;
}

struct Adapter {
  const char* name;
  int maxColour;
};
constexpr Adapter kAdapters[] = {{"vga", 15}, {"ega", 15}, {"cga", 1}, {"herc", 1}};
void PrintTo(const Adapter& adapter, std::ostream* out) { *out << adapter.name; }

// One graphic screen: its dump, the lines the tutor writes on it (exactly,
// blanks included, as UTF-8), their character size, and its picture file.
struct Screen {
  std::string name;
  fs::path dump;
  std::vector<std::string> lines;
  int size = 2;
  bool framed = true;
  std::string picture;  // empty: none
};

class GraphicScreens : public ::testing::TestWithParam<Adapter> {
 protected:
  void SetUp() override {
    testsupport::BuiltTutor built;
    ASSERT_TRUE(testsupport::FindBuiltTutor(built));
    tutor_ = built.tutor;
    course_ = built.course;
    work_ = testsupport::MakeTempFolder("screens");
    ASSERT_FALSE(work_.empty());
    catalogue_ = ReadFile(course_ / "GF_EXA.DAT");
  }
  // GRAFOLIN_KEEP_DUMPS keeps the runs' dumps for a look at a failure.
  void TearDown() override {
    if (std::getenv("GRAFOLIN_KEEP_DUMPS")) {
      std::printf("dumps kept in %s\n", work_.c_str());
    } else if (!work_.empty()) {
      fs::remove_all(work_);
    }
  }

  // The letters of exercise r as the catalogue holds them ("b|v").
  std::string Letters(int r) const {
    const std::size_t at = static_cast<std::size_t>(r) * 553;
    return catalogue_.substr(at + 1, static_cast<unsigned char>(catalogue_[at]));
  }
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  // Runs the tutor on a copy of the course whose files `change` alters; the
  // dumps with a picture of the framebuffer, in the order taken.
  std::vector<fs::path> Run(const std::string& adapter, const std::string& run,
                            const coursec::ReplayOptions& options,
                            const std::function<void(const fs::path&)>& change = {}) {
    const fs::path dir = work_ / (adapter + "-" + run);
    fs::create_directories(dir);
    fs::copy(course_, dir / "course", fs::copy_options::recursive);
    std::string error;
    const auto replay = coursec::ReplayOf(catalogue_, ReadFile(course_ / "GF_EJER.TXT"), options, &error);
    EXPECT_TRUE(replay) << error;
    if (!replay) return {};
    if (change) change(dir / "course");
    WriteFile(dir / "keys.txt", replay->script);
    const std::string command = "cd '" + (dir / "course").string() + "' && '" + tutor_.string() +
                                "' --display=headless --adapter=" + adapter + " --script='" +
                                (dir / "keys.txt").string() + "' --dump='" + (dir / "dumps").string() +
                                "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << command;
    std::vector<fs::path> pngs;
    for (const auto& entry : fs::directory_iterator(dir / "dumps")) {
      if (entry.path().extension() == ".png") pngs.push_back(entry.path());
    }
    std::sort(pngs.begin(), pngs.end());
    return pngs;
  }

  // Exercise 1's solution in the catalogue with the first `wrong` answers
  // swapped (b for v), so that the right keys give that many errors.
  void Mistaken(const fs::path& course, std::size_t wrong) const {
    std::string changed = catalogue_;
    const std::size_t length = static_cast<unsigned char>(changed[41]);
    for (std::size_t i = 0; i < std::min(wrong, length); ++i) {
      char& c = changed[42 + i];
      c = c == 'b' ? 'v' : c == 'v' ? 'b' : c == 'B' ? 'V' : 'B';
    }
    WriteFile(course / "GF_EXA.DAT", changed);
  }

  void Check(const Adapter& adapter, const Screen& screen);

  fs::path tutor_, course_, work_;
  std::string catalogue_;
};

// Where and how a line is drawn, from the tutor's own graphics layer: the
// pixels of its ink relative to the point it is written at, and its width.
struct Ink {
  std::vector<std::pair<int, int>> pixels;
  int width = 0;
};

Ink InkOf(const std::string& adapter, const std::string& workDir, const std::string& cp437, int size) {
  pc::testing::TestMachine machine(adapter, workDir);
  int driver = pc::DETECT, mode = 0;
  pc::initgraph(&driver, &mode, "");
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, size);
  pc::setcolor(1);
  constexpr int kAt = 40;
  pc::outtextxy(kAt, kAt, cp437);
  Ink ink;
  ink.width = pc::textwidth(cp437);
  // The ink lies near the text's box.
  const int bottom = std::min(pc::getmaxy(), kAt + 2 * pc::textheight(cp437));
  const int right = std::min(pc::getmaxx(), kAt + ink.width + kAt);
  for (int y = 0; y <= bottom; ++y)
    for (int x = 0; x <= right; ++x)
      if (pc::getpixel(x, y) != 0) ink.pixels.emplace_back(x - kAt, y - kAt);
  return ink;
}

void GraphicScreens::Check(const Adapter& adapter, const Screen& screen) {
  SCOPED_TRACE(std::string(adapter.name) + ": " + screen.name + " (" + screen.dump.filename().string() + ")");
  Image image;
  ASSERT_TRUE(ReadDump(screen.dump, image));
  const int maxX = image.width - 1, maxY = image.height - 1;
  const int textColour = screen.framed ? 0 : adapter.maxColour;
  // The frame, 10 pixels wide, in the highest colour: nothing was drawn over
  // it or past it.
  int spoiled = 0;
  for (int y = 0; y <= maxY; ++y)
    for (int x = 0; x <= maxX; ++x)
      if ((x < 10 || x > maxX - 10 || y < 10 || y > maxY - 10) && image.At(x, y) != adapter.maxColour)
        ++spoiled;
  EXPECT_EQ(spoiled, 0) << "pixels drawn over the frame";

  // The picture's pixels, placed as the picture screen places them.
  std::vector<std::pair<int, int>> picture;
  if (!screen.picture.empty()) {
    std::istringstream file(ReadFile(course_ / screen.picture));
    std::vector<std::string> rows;
    for (std::string row; std::getline(file, row);) {
      if (!row.empty() && row.back() == '\r') row.pop_back();
      rows.push_back(row);
    }
    ASSERT_GE(rows.size(), 2u);
    const int x0 = maxX / 2 - static_cast<int>(rows[0].size()) / 2, y0 = maxY / 2 - 30;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
      for (std::size_t i = 0; i < rows[r].size(); ++i) {
        const int code = static_cast<unsigned char>(rows[r][i]) - 48;
        if (code == 0) continue;
        const int x = x0 + static_cast<int>(i), y = y0 + static_cast<int>(r);
        picture.emplace_back(x, y);
        const int colour = code <= adapter.maxColour ? code : adapter.maxColour > 1 ? adapter.maxColour : 0;
        EXPECT_EQ(image.At(x, y), colour)
            << "the picture is not where the test looks for it: " << x << "," << y;
      }
    }
  }

  const int centre = 320 * maxX / 640;
  for (const std::string& line : screen.lines) {
    const std::string cp437 = pc::Cp437FromUtf8(line);
    const Ink ink = InkOf(adapter.name, course_.string(), cp437, screen.size);
    ASSERT_FALSE(ink.pixels.empty()) << line;
    const int x = centre - ink.width / 2;
    int left = 1 << 20, right = -(1 << 20), top = 1 << 20, bottom = -(1 << 20);
    for (const auto& [dx, dy] : ink.pixels) {
      left = std::min(left, x + dx);
      right = std::max(right, x + dx);
      top = std::min(top, dy);
      bottom = std::max(bottom, dy);
    }
    // Centred as the panel centres it, the line must lie inside the frame.
    EXPECT_TRUE(left >= 10 && right <= maxX - 10)
        << "\"" << line << "\" reaches the frame: columns " << left << " to " << right;
    left = std::max(left, 10);
    right = std::min(right, maxX - 10);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(right - left + 1) * (bottom - top + 1), 0);
    for (const auto& [dx, dy] : ink.pixels) {
      if (x + dx >= left && x + dx <= right) mask[(dy - top) * (right - left + 1) + (x + dx - left)] = 1;
    }
    // The row inside the frame where the line shows whole: its ink in the
    // text colour and, where the background can be told from the text, the
    // rest of its box not, but for what a neighbouring line's ascenders and
    // descenders put there (the title screens' circles leave a few black
    // dots on the big ellipse where they looked up their places, which the
    // small letters of CGA can lose a few pixels under, so there nine tenths
    // of the ink will do).
    const bool plainBackground = screen.framed || adapter.maxColour > 1;
    const std::size_t needed = screen.framed ? ink.pixels.size() : ink.pixels.size() * 9 / 10;
    int found = -1;
    const std::size_t missable = ink.pixels.size() - needed;
    for (int y = 10 - top; y + bottom <= maxY - 10 && found < 0; ++y) {
      std::size_t missed = 0;
      for (const auto& [dx, dy] : ink.pixels) {
        const int px = x + dx;
        if (px < left || px > right) continue;
        missed += image.At(px, y + dy) != textColour;
        if (missed > missable) break;
      }
      if (missed > missable) continue;
      std::size_t stray = 0;
      for (int py = top; py <= bottom && plainBackground; ++py) {
        for (int px = left; px <= right; ++px) {
          stray += !mask[(py - top) * (right - left + 1) + (px - left)] && image.At(px, y + py) == textColour;
        }
      }
      if (stray <= ink.pixels.size() / 10) found = y;
    }
    EXPECT_GE(found, 0) << "\"" << line << "\" is not on the screen whole, inside the frame";
    if (found < 0) continue;
    for (const auto& [px, py] : picture) {
      if (px >= left - 1 && px <= right + 1 && py >= found + top - 1 && py <= found + bottom + 1) {
        ADD_FAILURE() << "the picture covers \"" << line << "\" at " << px << "," << py;
        break;
      }
    }
  }
}

TEST_P(GraphicScreens, EveryLineWholeInsideTheFrameAndUncovered) {
  {
    const Adapter& adapter = GetParam();
    const bool colours16 = adapter.maxColour == 15;
    const int welcomeSize = colours16 ? 4 : 1, titleSize = colours16 ? 3 : 1;

    // The whole course answered right: the welcome, the instructions, then
    // each exercise's title screen and stage end.
    coursec::ReplayOptions whole;
    whole.titleDumps = true;
    const std::vector<fs::path> course = Run(adapter.name, "course", whole);
    ASSERT_EQ(course.size(), 26u) << adapter.name;
    std::vector<Screen> screens;
    screens.push_back({"welcome",
                       course[0],
                       {" Bienvenidos a ", " Grafolin ", " (Letra correcta) ", " Presione <Enter> 2 veces"},
                       welcomeSize,
                       false,
                       ""});
    screens.push_back({"instructions",
                       course[1],
                       {"Enseguida usted deberá ", " contestar los ejercicios siguientes ",
                        " usando las LETRAS que se indican ", " dentro de los círculos; ",
                        " para cada etapa. ", "presione <Enter> "},
                       welcomeSize,
                       false,
                       ""});
    for (int r = 0; r < 12; ++r) {
      std::string letters = Letters(r), joined, named;
      for (char c : letters) {
        if (c == '|') {
          named += ", ";
        } else {
          joined += c;
          named += c;
        }
      }
      const std::string stage = r >= 10 ? "" : r % 2 == 0 ? " primera" : " última";
      screens.push_back({"title " + std::to_string(r + 1),
                         course[2 + 2 * r],
                         {"Conteste el siguiente ejercicio ", " usando: " + Upper(joined), " según convenga",
                          " Presione 2 veces <Enter> cuando esté listo."},
                         titleSize,
                         false,
                         ""});
      screens.push_back({"stage end " + std::to_string(r + 1),
                         course[3 + 2 * r],
                         {" Felicidades. ", "Ha terminado la" + stage + " etapa de las letras: ",
                          " " + Upper(named) + " ", " Presione <Enter> "},
                         2,
                         true,
                         "N#1.Fts"});
    }

    // Exercise 1 with one error (a grade above 85) shows the praise with
    // either picture; with every answer wrong, the advice.
    coursec::ReplayOptions first;
    first.exercises = 1;
    const std::vector<std::string> praise = {"Su calificación es superior a 85 ",
                                             " lo felicito. Se nota su esfuerzo. ", " Presione <Enter> "};
    for (const char* shown : {"Diploma.Fts", "Saludo.Fts"}) {
      const std::vector<fs::path> run = Run(adapter.name, shown, first, [&](const fs::path& c) {
        Mistaken(c, 1);
        // Whichever picture the draw picks, it is this one.
        for (const char* other : {"Diploma.Fts", "Saludo.Fts"}) {
          if (std::string(other) != shown)
            fs::copy_file(c / shown, c / other, fs::copy_options::overwrite_existing);
        }
      });
      ASSERT_GE(run.size(), 2u) << adapter.name << " " << shown;
      screens.push_back({std::string("praise with ") + shown, run[1], praise, 2, true, shown});
    }
    const std::vector<fs::path> advice =
        Run(adapter.name, "advice", first, [&](const fs::path& c) { Mistaken(c, 255); });
    ASSERT_GE(advice.size(), 2u) << adapter.name;
    screens.push_back({"advice",
                       advice[1],
                       {" Debe leer las reglas ", " con atención ", " Presione <Enter> "},
                       2,
                       true,
                       "Libro.Fts"});

    for (const Screen& screen : screens) Check(adapter, screen);
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, GraphicScreens, ::testing::ValuesIn(kAdapters),
                         [](const ::testing::TestParamInfo<Adapter>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace coursetest
