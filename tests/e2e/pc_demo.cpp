// A small program on the machine layer for the terminal front end's end-to-end
// test and benchmarks: a screen, a wait for keys, and an end like the tutor's
// goodbye (white on blue, a red-on-grey line on row 1, the prompt on row 5).
// GRAFOLIN_DEMO_PIDFILE names a file to write the process id to;
// GRAFOLIN_DEMO=echo shows each key typed in one cell until "q";
// GRAFOLIN_DEMO=blink adds a blinking word to the first screen;
// GRAFOLIN_DEMO=graphics shows a graphics screen first (BGI files in the
// working directory) until a key is pressed, then two quick frames more (the
// second one held back by the terminal's frame rate);
// GRAFOLIN_DEMO=tone sounds 440 Hz for 50 ms before the first screen.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/graphics.h"
#include "pc/pc.h"

namespace {

void WriteAt(int column, int row, std::string_view utf8) {
  pc::GotoXY(column, row);
  pc::ConsoleWrite(pc::Cp437FromUtf8(utf8));
}

}  // namespace

int main(int argc, char** argv) {
  pc::Boot(argc, argv, "pc_demo");
  if (const char* pidFile = std::getenv("GRAFOLIN_DEMO_PIDFILE")) {
    if (FILE* f = std::fopen(pidFile, "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(::getpid()));
      std::fclose(f);
    }
  }
  const char* mode = std::getenv("GRAFOLIN_DEMO");
  bool echo = mode != nullptr && std::string(mode) == "echo";

  if (mode != nullptr && std::string(mode) == "graphics") {
    int driver = pc::DETECT, graphMode = 0;
    pc::initgraph(&driver, &graphMode, "");
    if (pc::graphresult() == pc::grOk) {
      pc::setfillstyle(pc::SOLID_FILL, 1);
      pc::bar(0, 0, pc::getmaxx(), pc::getmaxy());
      pc::setcolor(14);
      pc::rectangle(40, 40, pc::getmaxx() - 40, pc::getmaxy() - 40);
      pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 4);
      pc::outtextxy(80, 200, "GRAFOLIN");
      pc::ReadKey();
      for (int frame = 0; frame < 2; ++frame) {
        pc::putpixel(frame, 0, 14);
        pc::WaitRetrace();
      }
    }
  }
  if (mode != nullptr && std::string(mode) == "tone") {
    pc::Sound(440);
    pc::Delay(50);
    pc::NoSound();
  }
  pc::SetVideoMode(3);
  pc::SetTextAttr(0x5F);
  pc::ClearScreen();
  WriteAt(3, 2, "Demostración: pulse una tecla ▲▼ ñ");
  pc::SetTextAttr(0x1F);
  pc::ClearRect(5, 5, 76, 20);
  if (mode != nullptr && std::string(mode) == "blink") {
    pc::SetTextAttr(0xF1);
    WriteAt(30, 8, "Parpadea");
    pc::SetTextAttr(0x1F);
  }
  WriteAt(10, 8, "¿Listo?");
  pc::SetCursorType(1, 8);
  pc::GotoXY(10, 10);
  for (;;) {
    std::uint8_t key = pc::ReadKey();
    if (key == 0) {
      pc::ReadKey();
      continue;
    }
    if (!echo || key == 'q') break;
    pc::GotoXY(10, 10);
    pc::ConsoleWrite(std::string(1, static_cast<char>(key)));
    pc::GotoXY(10, 10);
  }

  // The goodbye.
  pc::SetTextAttr(0x1F);
  pc::ClearScreen();
  pc::SetTextAttr(0x74);
  WriteAt(1, 1, " * * * Gracias por usar  Grafolin * * * ");
  pc::SetTextAttr(0x1F);
  pc::GotoXY(1, 4);
  pc::ConsoleNewLine();
  pc::SetCursorType(7, 8);
  pc::Exit(0);
}
