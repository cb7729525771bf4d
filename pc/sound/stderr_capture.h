// Standard error caught while it lives: the sound libraries print their
// search for a device there, which on a terminal would land on the screen.
#pragma once

#include <string>

namespace pc {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // Ends the capture and returns what was written.
  std::string Text();

 private:
  int saved_ = -1;
  int file_ = -1;
};

}  // namespace pc
