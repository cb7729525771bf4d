// PNG files of the framebuffer, for the headless front end's dumps and tests.
#pragma once

#include <string>

#include "pc/machine.h"

namespace pc {

// Writes the framebuffer in the VGA palette as an 8-bit RGB PNG. False on failure.
[[nodiscard]] bool WritePng(const std::string& path, const Framebuffer& framebuffer);

}  // namespace pc
