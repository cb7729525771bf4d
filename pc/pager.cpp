// The report's standard output on a terminal: text longer than the screen
// goes through a pager ($PAGER, else "less -R" where it is installed), as
// other command-line tools do. Until the text is longer than the screen it
// is held back (one screenful at most), so a short report is written as it
// is and a long one is paged from its first line.
#include "pc/pager.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/messages.h"

namespace pc {

namespace {

enum class State { kUndecided, kHolding, kPaging, kDirect };

struct Pager {
  State state = State::kUndecided;
  std::string held;
  int heldLines = 0;
  int rows = 0;
  int pipe = -1;
  pid_t pid = -1;
  bool closed = false;  // the pager has ended: the rest of the text is dropped
};

Pager& ThePager() {
  static Pager pager;
  return pager;
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = colon > start ? dirs.substr(start, colon - start) : ".";
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = colon + 1;
  }
  return false;
}

// True where $PAGER is a plain command line (no quoting, variables or
// redirections for the shell) whose program is not installed: a pager that
// cannot start would drop the report unseen.
bool PagerMissing(std::string_view command) {
  if (command.find_first_of("\"'`$\\|&;<>()*?[]{}~=") != std::string_view::npos) return false;
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return true;
  const std::string program(command.substr(start, command.find_first_of(" \t", start) - start));
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) != 0;
  return !OnPath(program.c_str());
}

void WriteAllTo(int fd, std::string_view text, bool& closed) {
  while (!text.empty() && !closed) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      closed = true;  // the pager was quit before the end: nothing more to show
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Starts the pager on a pipe; false when there is none to start.
bool StartPager(Pager& p) {
  const char* configured = std::getenv("PAGER");
  // A $PAGER that is not installed counts as none.
  const bool own = configured != nullptr && *configured != '\0' && !PagerMissing(configured);
  if (!own && !OnPath("less")) return false;
  int ends[2];
  if (::pipe(ends) != 0) return false;
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  if (pid == 0) {
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    // $PAGER is a command line of the user's, for the shell (as git and man take it).
    if (own) {
      ::execl("/bin/sh", "sh", "-c", configured, static_cast<char*>(nullptr));
    } else {
      ::execlp("less", "less", "-R", static_cast<char*>(nullptr));
    }
    // No allocation between fork and exec: the catalogue's formats keep their
    // messages' directives (cmake/PoTable.cmake checks it).
    std::fprintf(stderr, Tr("tutor: cannot start the pager: %s\n"), std::strerror(errno));
    ::_exit(127);
  }
  ::close(ends[0]);
  // A pager quit early must not end the program with SIGPIPE: writes then
  // fail, and the rest is dropped.
  ::signal(SIGPIPE, SIG_IGN);
  p.pipe = ends[1];
  p.pid = pid;
  return true;
}

void Decide(Pager& p) {
  winsize size{};
  const char* term = std::getenv("TERM");
  const bool terminal = ::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
                        size.ws_row > 0 && !(term != nullptr && std::strcmp(term, "dumb") == 0);
  p.rows = size.ws_row;
  p.state = terminal ? State::kHolding : State::kDirect;
}

}  // namespace

void PagedWrite(std::string_view text) {
  Pager& p = ThePager();
#if defined(__EMSCRIPTEN__)
  p.state = State::kDirect;
#endif
  if (p.state == State::kUndecided) Decide(p);
  if (p.state == State::kHolding) {
    for (const char c : text) p.heldLines += c == '\n';
    p.held += text;
    // A screenful leaves its last row to the shell's prompt.
    if (p.heldLines < p.rows) return;
    p.state = StartPager(p) ? State::kPaging : State::kDirect;
    text = p.held;
  }
  if (p.state == State::kPaging) {
    WriteAllTo(p.pipe, text, p.closed);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  if (!p.held.empty() && text.data() == p.held.data()) {
    p.held.clear();
    p.held.shrink_to_fit();
  }
}

void PagedWarning(std::string_view text) {
  Pager& p = ThePager();
  if (p.state == State::kUndecided) Decide(p);
  if ((p.state == State::kHolding || p.state == State::kPaging) && ::isatty(STDERR_FILENO) == 1) {
    PagedWrite(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void EndPagedOutput() {
  Pager& p = ThePager();
  if (p.state == State::kHolding) {
    std::fwrite(p.held.data(), 1, p.held.size(), stdout);
    std::fflush(stdout);
    p.held.clear();
  }
  if (p.state == State::kPaging) {
    ::close(p.pipe);
    int status = 0;
    while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  p.state = State::kDirect;
}

}  // namespace pc
