// The banner's console layer: text mode at start-up, the current text
// colour, cursor placement in the whole-screen window, and characters
// written straight into text display memory at the cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "navhint/pc_services.h"

namespace navhint {

class Console {
 public:
  explicit Console(PcServices& pc) : pc_(pc) {}

  // Start-up: any mode above 3 other than 7 (a graphics mode) becomes the
  // 80x25 colour text mode 3.
  void Start();

  std::uint8_t textAttr = 0x07;

  // 1-based column and row in the whole screen, set through the video BIOS;
  // a place outside the screen is ignored.
  void GotoXY(int column, int row);
  // 1-based cursor column and row, each read through the video BIOS.
  int WhereX();
  int WhereY();

  // Each byte goes into display memory at the cursor with `textAttr`; the
  // cursor advances and wraps at the end of the row (the BIOS cursor of
  // page 0 is updated). Cells past the last row are dropped.
  void Write(std::string_view bytes);

 private:
  int Columns();
  int Rows();
  void WriteChar(std::uint8_t ch);

  PcServices& pc_;
};

}  // namespace navhint
