// Picture screens: the background with letters, the framed message and a
// picture drawn pixel by pixel from its ".Fts" text file; the text page
// comes back unchanged when a key is pressed.
#include "tutor/graphics/picture.h"

#include <string>

#include "pc/graphics.h"
#include "pc/pc.h"
#include "tutor/graphics/graphmode.h"
#include "tutor/graphics/panel.h"
#include "tutor/screen/screen.h"

namespace tutor {

namespace {

constexpr const char* kPictureFiles[] = {"N#1.Fts", "Diploma.Fts", "Saludo.Fts", "Libro.Fts", "Caballo.Fts"};

// Each character is a pixel: "0" none, any other its code - 48 as a colour.
// The first line fixes the column of every row; the line read when the file
// ends (its last line) is never drawn.
void DrawPicture(const char* name) {
  pc::TextReader file;
  const int error = file.Open(name);
  if (error != pc::kOk) pc::RunError(error);
  std::string line = file.ReadLine();
  int y = pc::getmaxy() / 2 - 30;
  const int x0 = pc::getmaxx() / 2 - static_cast<int>(line.size()) / 2;
  while (!file.Eof()) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto code = static_cast<std::uint8_t>(line[i]);
      if (code != '0') {
        pc::putpixel(x0 + static_cast<int>(i), y, FitColour(static_cast<std::uint8_t>(code - 48)));
      }
    }
    ++y;
    line = file.ReadLine();
  }
  file.Close();
}

}  // namespace

void PictureScreen(const Text& text, std::uint8_t picture) {
  ScreenImage page;
  SaveScreen(page);
  EnterGraphics();
  GraphBackground(true);
  pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 2);
  GraphMessage(text, true);
  // No file belongs to other numbers: the screen then shows no picture.
  if (picture >= 1 && picture <= 5) DrawPicture(kPictureFiles[picture - 1]);
  FlushKeyboard();
  WaitForKey();
  LeaveGraphics();
  RestoreScreen(page);
}

}  // namespace tutor
