// Standard error into a memory file while the sound device is looked for.
#include "pc/sound/stderr_capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace pc {
namespace {

// The captures in progress, innermost last.
std::mutex capturesMutex;
std::vector<StderrCapture*> captures;

}  // namespace

StderrCapture::StderrCapture() {
  std::lock_guard<std::mutex> lock(capturesMutex);
  // Flushed before the switch, so text still buffered goes to the old standard error, not into the
  // capture.
  std::fflush(stderr);
  file_ = ::memfd_create("grafolin-stderr", MFD_CLOEXEC);
  saved_ = file_ >= 0 ? ::dup(STDERR_FILENO) : -1;
  // A failed memfd_create also leaves saved_ at -1; after any failure Text() returns an empty
  // string.
  if (saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    if (file_ >= 0) ::close(file_);
    saved_ = file_ = -1;
    return;
  }
  captures.push_back(this);
}

StderrCapture::~StderrCapture() { Text(); }

std::string StderrCapture::Text() {
  std::lock_guard<std::mutex> lock(capturesMutex);
  // Also the path of the destructor when Text() was called before.
  if (file_ < 0) return {};
  std::fflush(stderr);
  // -1 here means ReleaseStderrCaptures has already restored it; the file is still read.
  if (saved_ >= 0) {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // Reads from an explicit offset, since the writes through standard error moved the shared one.
    const ssize_t got = ::pread(file_, buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
    if (text.size() > (1u << 20)) break;  // enough to say what went wrong
  }
  ::close(file_);
  saved_ = file_ = -1;
  return text;
}

void ReleaseStderrCaptures() {
  std::lock_guard<std::mutex> lock(capturesMutex);
  std::fflush(stderr);
  // Innermost first: a nested capture saved the outer one's file, so the outermost must restore
  // last.
  for (auto it = captures.rbegin(); it != captures.rend(); ++it) {
    StderrCapture& capture = **it;
    if (capture.saved_ < 0) continue;
    ::dup2(capture.saved_, STDERR_FILENO);
    ::close(capture.saved_);
    capture.saved_ = -1;
  }
}

}  // namespace pc
