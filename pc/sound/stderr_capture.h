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
  friend void ReleaseStderrCaptures();
  int saved_ = -1;  // standard error as it was; -1 once given back
  int file_ = -1;
};

// Gives standard error back from every capture in progress, on any thread:
// one whose search for a device does not return must not keep the
// program's messages. The captures still return what they caught.
void ReleaseStderrCaptures();

}  // namespace pc
