// The BGI graphics interface of the machine layer, over an 8-bit indexed
// framebuffer. Names and behaviour follow the BGI operations the graphic
// screens use; the adapter that automatic detection finds is a front-end
// option (VGA 640x480x16 by default, EGA 640x350x16, CGA 640x200x2,
// Hercules 720x348x2).
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// Drivers and results as the BGI numbers them.
inline constexpr int DETECT = 0;
inline constexpr int CGA = 1, EGA = 3, HERCMONO = 7, VGA = 9;
inline constexpr int grOk = 0, grNotDetected = -2, grFileNotFound = -3, grInvalidDriver = -4;

// Fill styles, fonts, directions, put operations.
inline constexpr int EMPTY_FILL = 0, SOLID_FILL = 1, USER_FILL = 12;
inline constexpr int DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2, SANS_SERIF_FONT = 3, GOTHIC_FONT = 4;
inline constexpr int HORIZ_DIR = 0, VERT_DIR = 1;
inline constexpr int COPY_PUT = 0, XOR_PUT = 1;

// Detects the configured adapter, loads its ".BGI" file from the working
// directory (driver 0 = DETECT) and opens its default mode, cleared. On
// failure graphresult() is negative and the screen stays in text mode.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();

int getgraphmode();
// Back into graphics mode: cleared, colours, fill, text style and viewport reset.
void setgraphmode(int mode);
void cleardevice();

int getmaxx();
int getmaxy();
int getmaxcolor();

void setcolor(int color);
int getcolor();
void setfillstyle(int pattern, int color);
// An 8x8 user pattern (one byte a row, bit 7 leftmost): set bits in `color`,
// clear bits in colour 0.
void setfillpattern(const std::uint8_t* pattern, int color);

void bar(int left, int top, int right, int bottom);
void rectangle(int left, int top, int right, int bottom);
void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius);

struct arccoordstype {
  int x, y;
  int xstart, ystart, xend, yend;
};
void getarccoords(arccoordstype* arccoords);

void floodfill(int x, int y, int border);

void settextstyle(int font, int direction, int charsize);
// Draws code page 437 text with its top left corner at (x, y).
void outtextxy(int x, int y, std::string_view text);
int textwidth(std::string_view text);
int textheight(std::string_view text);

void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
// COPY_PUT or XOR_PUT. Nothing is drawn for an image that crosses the left,
// top or right edge; one that crosses the bottom edge is cut there.
void putimage(int left, int top, const void* bitmap, int op);

// True while the display shows the graphics screen (between initgraph or
// setgraphmode and a switch to a text mode).
bool InGraphicsMode();

}  // namespace pc
