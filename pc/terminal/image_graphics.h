// Graphic screens in a terminal as sixel or kitty images, made by libchafa,
// which is opened the first time a picture needs it.
#pragma once

#include <memory>

#include "pc/terminal/graphics_view.h"

namespace pc::terminal {

enum class ImageForm { kSixel, kKitty };

// The images in `form` for cells of cellWidth x cellHeight pixels (0: asked
// of the terminal, else 10x20), with `fallback` drawing where no picture can
// be made; nullptr where libchafa cannot be opened.
[[nodiscard]] std::unique_ptr<TerminalGraphics> MakeImageGraphics(ImageForm form, int cellWidth,
                                                                  int cellHeight,
                                                                  std::unique_ptr<TerminalGraphics> fallback);

}  // namespace pc::terminal
