// The bytes a terminal receives for the title screen's frames in block
// symbols, fingerprinted: the first picture in full, then what each later
// frame changes, at each colour depth and at two terminal sizes. The
// fingerprints were taken from the cell-by-cell matching; a faster one must
// not change one byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "graphics_fixture.h"
#include "pc/graphics.h"
#include "pc/pc.h"
#include "pc/terminal/graphics_view.h"
#include "tutor/graphics/graphmode.h"
#include "tutor/graphics/panel.h"
#include "tutor/graphics/title.h"

namespace {

using grafolin_test::GraphicsMachine;

// One environment variable set for a test and put back after.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

void Fold(std::uint64_t& print, const std::string& bytes) {
  for (unsigned char c : bytes) print = (print ^ c) * 0x100000001B3ull;
  print = (print ^ bytes.size()) * 0x100000001B3ull;
}

TEST(TerminalFrames, TitleScreenBytesAreAsDesigned) {
  struct Case {
    const char* adapter;
    const char* word;
    const char* term;
    const char* colorTerm;
    int cols, rows;
    std::uint64_t print;
  } cases[] = {
      {"vga", "BIENVENIDO", "xterm-256color", "truecolor", 80, 25, 0x192518731c3aaebf},
      {"vga", "BIENVENIDO", "xterm-256color", nullptr, 80, 25, 0xfd02ef2f14707ca2},
      {"vga", "BIENVENIDO", "xterm", nullptr, 80, 25, 0xb9ae2d3d828f6a0b},
      {"vga", "LLY", "xterm-256color", "truecolor", 160, 50, 0x3dbda024181d5fd5},
      {"vga", "LLY", "xterm", nullptr, 97, 31, 0x80b6dda1ebfa37f7},
      {"ega", "BV", "xterm-256color", "truecolor", 80, 25, 0xde53716ee5e12542},
      {"cga", "GJ", "xterm-256color", nullptr, 80, 25, 0xffad35ec549916a2},
      {"herc", "R-RR", "xterm", nullptr, 80, 25, 0x3b725fb7d7c2bb4e},
  };
  for (const Case& c : cases) {
    EnvVar term("TERM", c.term), colorTerm("COLORTERM", c.colorTerm), tmux("TMUX", nullptr);
    GraphicsMachine g(c.adapter);
    std::unique_ptr<pc::TerminalGraphics> view = pc::MakeTerminalGraphics("symbols");
    view->Invalidate();
    std::uint64_t print = 0xCBF29CE484222325ull;
    int frame = 0;
    // Every frame of the first pass of the revolve, then every 97th.
    g.test().FeedKeys([&](pc::testing::TestMachine& t) {
      if (frame < 40 || frame % 97 == 0) Fold(print, view->Render(t.machine().framebuffer, c.cols, c.rows));
      ++frame;
    });
    tutor::EnterGraphics();
    pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 4);
    tutor::TitleScreen(c.word, "| | Bienvenidos a | Grafolin | | Presione <Enter> 2 veces");
    EXPECT_EQ(print, c.print) << c.adapter << " " << c.word << " " << c.term << " " << c.cols << "x" << c.rows
                              << std::hex << " 0x" << print;
  }
}

// Backgrounds with random letters in every font, size and direction: runs
// placed as characters over patterns, vertical runs among them.
TEST(TerminalFrames, BackgroundsWithRandomLettersAreAsDesigned) {
  struct Case {
    const char* adapter;
    const char* term;
    const char* colorTerm;
    std::uint64_t print;
  } cases[] = {
      {"vga", "xterm-256color", "truecolor", 0xda3fc6ef7a68269b},
      {"vga", "xterm", nullptr, 0xc399a0ba4279bb20},
      {"ega", "xterm-256color", nullptr, 0x7c09d55d6dda1ad9},
      {"herc", "xterm", nullptr, 0xc71efb927bfaf1a5},
  };
  for (const Case& c : cases) {
    EnvVar term("TERM", c.term), colorTerm("COLORTERM", c.colorTerm), tmux("TMUX", nullptr);
    GraphicsMachine g(c.adapter);
    std::unique_ptr<pc::TerminalGraphics> view = pc::MakeTerminalGraphics("symbols");
    std::uint64_t print = 0xCBF29CE484222325ull;
    for (int screen = 0; screen < 6; ++screen) {
      tutor::EnterGraphics();
      tutor::GraphBackground(true);
      Fold(print, view->Render(g.machine().framebuffer, 80, 25));
    }
    EXPECT_EQ(print, c.print) << c.adapter << " " << c.term << std::hex << " 0x" << print;
  }
}

}  // namespace
