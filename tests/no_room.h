// A full disk that any user can make: while a NoRoomForFiles lives, no file
// of this process may grow past `limit` bytes (RLIMIT_FSIZE; 0: not at all),
// and a write past the limit fails with EFBIG instead of raising SIGXFSZ. A
// limit a little above a file's size makes a write come out short, as on a
// nearly full disk: the bytes up to the limit are written, the next write fails.
#pragma once

#include <sys/resource.h>

#include <csignal>

class NoRoomForFiles {
 public:
  explicit NoRoomForFiles(bool on = true, rlim_t limit = 0) : on_(on) {
    if (!on_) return;
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoomForFiles() {
    if (!on_) return;
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  NoRoomForFiles(const NoRoomForFiles&) = delete;
  NoRoomForFiles& operator=(const NoRoomForFiles&) = delete;

 private:
  bool on_;
  rlimit saved_{};
  void (*handler_)(int) = SIG_DFL;
};
