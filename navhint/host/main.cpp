// navhint on a Linux terminal: the user's shell runs in a pseudo-terminal,
// its screen is kept in a model, and the resident banner runs on that model
// on the PC timer's grid of 18.2 ticks a second; keys typed go to the shell
// first, then through the banner's keyboard handler. A tick changes what is
// shown only while the banner is active and the programs have written over
// its cells (or the screen was resized), so only then does the timer run:
// with nothing to do navhint sleeps. It ends, handing the terminal back,
// when the shell ends; it hands it back while stopped, too.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "navhint/banner.h"
#include "navhint/host/mode_mirror.h"
#include "navhint/host/screen_model.h"
#include "navhint/host/terminal_writer.h"
#include "navhint/host/watchdog.h"
#include "navhint/key_decoder.h"
#include "pc/messages.h"
#include "pc/terminal/fatal_signal.h"

namespace {

using Clock = std::chrono::steady_clock;
// The PC timer: 65536 counts of 1 193 182 Hz, about 18.2 ticks a second.
constexpr auto kTickPeriod = std::chrono::nanoseconds(54925494);
constexpr auto kFramePeriod = std::chrono::microseconds(16667);  // at most 60 frames a second
constexpr auto kEscWait = std::chrono::milliseconds(30);
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kMaxPending = 1 << 20;
// A call into the screen model that takes this long while a signal asks us
// to end, or the longer time in any case, is stuck in the library.
constexpr auto kStuckWithSignal = std::chrono::seconds(1);
constexpr auto kStuckAnyway = std::chrono::seconds(10);

// Writes everything, waiting when the descriptor is full. False when the
// other side is gone.
bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

// The real terminal's size, and the size the model and the programs get.
winsize TerminalSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
      ws.ws_col = 80;
      ws.ws_row = 25;
    }
  }
  return ws;
}

winsize ModelSize(winsize ws) {
  ws.ws_col = static_cast<unsigned short>(navhint::HostScreen::ClampColumns(ws.ws_col));
  ws.ws_row = static_cast<unsigned short>(navhint::HostScreen::ClampRows(ws.ws_row));
  return ws;
}

bool WantsTruecolor() {
  const char* c = std::getenv("COLORTERM");
  return c != nullptr && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0);
}

[[noreturn]] void StartShell(const sigset_t& mask) {
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  signal(SIGPIPE, SIG_DFL);
  const char* level = std::getenv("NAVHINT_LEVEL");
  const int depth = level ? std::atoi(level) : 0;
  setenv("NAVHINT_LEVEL", std::to_string(depth + 1).c_str(), 1);
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  const char* slash = std::strrchr(shell, '/');
  execl(shell, slash ? slash + 1 : shell, static_cast<char*>(nullptr));
  // No allocation between fork and exec: the catalogue's formats keep their
  // messages' directives (cmake/PoTable.cmake checks it).
  std::fprintf(stderr, pc::Tr("navhint: cannot start %s: %s"), shell, std::strerror(errno));
  std::fputs("\r\n", stderr);
  _exit(127);
}

// What a fault hands back, made beforehand: every mode followed off, the
// main screen, the settings the terminal had; and the shell is hung up.
struct CrashHandBack {
  char bytes[512];
  std::size_t size = 0;
  termios saved{};
  pid_t shell = -1;
} crashHandBack;

void HandBackAfterCrash() {
  const char* data = crashHandBack.bytes;
  std::size_t left = crashHandBack.size;
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &crashHandBack.saved);
  if (crashHandBack.shell > 0) kill(crashHandBack.shell, SIGHUP);
}

timespec Timespec(Clock::duration d) {
  if (d < Clock::duration::zero()) d = Clock::duration::zero();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

int main(int argc, char** argv) {
  // No options change what navhint does; --help and --version answer as a
  // Linux program should, and anything else is refused before a shell starts.
  if (argc > 1) {
    const std::string option = argv[1];
    if (argc == 2 && option == "--help") {
      std::fputs(pc::Tr("Usage: navhint\n"
                        "Starts your shell ($SHELL, else /bin/sh) in a pseudo-terminal and keeps a\n"
                        "navigation hint on the two top rows of the screen, over whatever runs there,\n"
                        "until Esc is pressed. It ends when the shell ends.\n\n"
                        "  --help     show this help and exit\n"
                        "  --version  show the version and exit\n"),
                 stdout);
      return 0;
    }
    if (argc == 2 && option == "--version") {
      std::printf("navhint (Grafolin) %s\n", GRAFOLIN_VERSION);
      return 0;
    }
    std::fputs(pc::Tr("navhint: takes no arguments (see navhint --help)\n"), stderr);
    return 64;
  }
  // Without a terminal to read keys from, the shell would wait for ever.
  termios saved{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) {
    std::fputs(
        pc::Tr("navhint: the standard input is not a terminal; start navhint from a terminal, where it "
               "runs your shell under the banner\n"),
        stderr);
    return 1;
  }
  sigset_t handled, ending, previous;
  sigemptyset(&handled);
  sigemptyset(&ending);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, s);
  for (int s : {SIGCHLD, SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT})
    sigaddset(&handled, s);
  sigprocmask(SIG_BLOCK, &handled, &previous);
  signal(SIGPIPE, SIG_IGN);

  winsize ws = TerminalSize();
  winsize modelWs = ModelSize(ws);

  int master = -1;
  const pid_t shellPid = forkpty(&master, nullptr, &saved, &modelWs);
  if (shellPid < 0) {
    std::fputs(pc::Tr("navhint: cannot open a pseudo-terminal: %s\n", {std::strerror(errno)}).c_str(),
               stderr);
    return 1;
  }
  if (shellPid == 0) StartShell(previous);

  const int signals = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  termios raw = saved;
  cfmakeraw(&raw);
  const std::string start = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
  const std::string leave = "\x1b[0m\x1b[?25h\x1b[?1049l";
  // The terminal raw, on its other screen, cleared in the default colours.
  const auto takeTerminal = [&] {
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    WriteAll(STDOUT_FILENO, start.data(), start.size());
  };
  takeTerminal();

  // Ended from the watchdog's thread while the main one is stuck in the
  // model: what is set on the real terminal is not known, so every mode
  // followed is turned off.
  const std::string rescue = navhint::ModeMirror::AllOff() + leave;
  crashHandBack.size = std::min(rescue.size(), sizeof crashHandBack.bytes);
  std::memcpy(crashHandBack.bytes, rescue.data(), crashHandBack.size);
  crashHandBack.saved = saved;
  crashHandBack.shell = shellPid;
  pc::HandBackOnFatalSignal(HandBackAfterCrash);
  navhint::Watchdog watchdog(
      [&] {
        WriteAll(STDOUT_FILENO, rescue.data(), rescue.size());
        tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
        kill(shellPid, SIGHUP);
        const char message[] = "navhint: the screen model stopped answering; navhint ended\n";
        WriteAll(STDERR_FILENO, message, sizeof message - 1);
        _exit(1);
      },
      ending, kStuckWithSignal, kStuckAnyway);

  navhint::HostScreen screen(modelWs.ws_col, modelWs.ws_row, WantsTruecolor());
  navhint::TerminalWriter writer;
  // The writer draws what the real terminal can show of the model.
  const auto resetWriter = [&] {
    writer.Reset(std::min<int>(screen.columns(), ws.ws_col), std::min<int>(screen.rows(), ws.ws_row), true);
  };
  resetWriter();
  navhint::ModeMirror modes;
  navhint::ResidentBanner banner(screen);
  banner.Start();

  std::vector<char> buffer(kChunk);
  std::string toPrograms;           // typed bytes and replies not yet written to the pty
  std::vector<std::uint8_t> typed;  // typed bytes not yet decoded into keys
  std::vector<navhint::BiosKey> keys;
  std::string out;
  bool stdinOpen = true;
  bool masterOpen = true;
  bool shellEnded = false;
  bool stop = false;

  const auto decodeTyped = [&](bool flush) {
    navhint::Watchdog::Busy busy(watchdog);
    keys.clear();
    const std::size_t used = navhint::DecodeKeys(typed, flush, keys);
    typed.erase(typed.begin(), typed.begin() + static_cast<std::ptrdiff_t>(used));
    for (const navhint::BiosKey& key : keys) screen.TypeKey(key);
  };
  const auto writeToPrograms = [&] {
    while (!toPrograms.empty()) {
      const ssize_t n = write(master, toPrograms.data(), toPrograms.size());
      if (n > 0) {
        toPrograms.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // full (or gone): the rest waits for the next chance
      }
    }
  };
  // Output is gathered for up to a frame while it streams, so that lines
  // scrolling off whole never reach the model.
  std::string pending;
  auto lastFeed = Clock::now() - kFramePeriod;
  bool bannerCovered = true;  // a tick would draw the banner again
  const auto feedPending = [&] {
    navhint::Watchdog::Busy busy(watchdog);
    if (!pending.empty()) screen.FeedOutput(pending.data(), pending.size(), modes);
    if (screen.TakeBannerCovered()) bannerCovered = true;
    pending.clear();
    lastFeed = Clock::now();
    toPrograms += screen.TakeReplies();
    out += modes.TakeChanges();
  };
  const auto readPrograms = [&] {
    for (int chunk = 0; chunk < 64 && masterOpen && pending.size() < kMaxPending; ++chunk) {
      const ssize_t n = read(master, buffer.data(), buffer.size());
      if (n > 0) {
        pending.append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        break;
      } else {
        masterOpen = false;  // every program on the pty has closed it
      }
    }
    if (pending.size() >= kMaxPending || Clock::now() - lastFeed >= kFramePeriod) feedPending();
  };

  // Ticks fall on the grid of the PC timer, counted from the start.
  auto nextTick = Clock::now() + kTickPeriod;
  auto lastFrame = Clock::now() - kFramePeriod;
  bool escWaiting = false;  // typed bytes wait for the rest of a sequence
  Clock::time_point escDeadline;
  const auto ticking = [&] { return banner.bannerActive && bannerCovered; };

  // Stopped from outside: the terminal as it was, until we go on.
  const auto suspend = [&] {
    out += modes.Suspend() + leave;
    WriteAll(STDOUT_FILENO, out.data(), out.size());
    out.clear();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
    kill(getpid(), SIGSTOP);
  };
  // Going on (after our own stop or anybody's): the terminal taken again
  // and the whole screen drawn, at the size it has now.
  const auto resume = [&] {
    takeTerminal();
    ws = TerminalSize();
    modelWs = ModelSize(ws);
    if (modelWs.ws_col != screen.columns() || modelWs.ws_row != screen.rows()) {
      ioctl(master, TIOCSWINSZ, &modelWs);
      navhint::Watchdog::Busy busy(watchdog);
      screen.Resize(modelWs.ws_col, modelWs.ws_row);
      bannerCovered = true;
    }
    resetWriter();
    screen.RedrawAll();
    out += modes.TakeChanges();
  };

  while (true) {
    auto now = Clock::now();
    if (!pending.empty() && now - lastFeed >= kFramePeriod) feedPending();
    if (now >= nextTick) {
      if (ticking()) {
        navhint::Watchdog::Busy busy(watchdog);
        screen.Tick();
        bannerCovered = screen.TakeBannerCovered();
      }
      // The next point of the grid; after a stall or a sleep, no burst of ticks.
      const auto periods = (now - nextTick) / kTickPeriod + 1;
      nextTick += periods * kTickPeriod;
    }
    if (escWaiting && now >= escDeadline) {
      decodeTyped(true);
      escWaiting = false;
    }
    const bool finishing = stop || shellEnded || !masterOpen;
    if (finishing) feedPending();
    if ((screen.NeedsRender() && now - lastFrame >= kFramePeriod) || finishing) {
      navhint::Watchdog::Busy busy(watchdog);
      screen.Render(writer, out);
      lastFrame = now;
    }
    if (!out.empty()) {
      if (!WriteAll(STDOUT_FILENO, out.data(), out.size())) stop = true;
      out.clear();
    }
    if (finishing) break;

    // Sleep until the first thing that is due; with nothing due, until a
    // descriptor or a signal wakes us.
    std::optional<Clock::time_point> deadline;
    const auto due = [&](Clock::time_point t) {
      if (!deadline || t < *deadline) deadline = t;
    };
    if (ticking()) due(nextTick);
    if (escWaiting) due(escDeadline);
    if (!pending.empty()) due(lastFeed + kFramePeriod);
    if (screen.NeedsRender()) due(lastFrame + kFramePeriod);
    timespec wait{};
    if (deadline) wait = Timespec(*deadline - now);

    pollfd fds[3] = {{stdinOpen ? STDIN_FILENO : -1, POLLIN, 0},
                     {master, static_cast<short>(POLLIN | (toPrograms.empty() ? 0 : POLLOUT)), 0},
                     {signals, POLLIN, 0}};
    if (ppoll(fds, 3, deadline ? &wait : nullptr, nullptr) < 0 && errno != EINTR) break;

    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) readPrograms();
    if (fds[1].revents & POLLOUT) writeToPrograms();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = read(STDIN_FILENO, buffer.data(), 4096);
      if (n > 0) {
        // The programs get the bytes first, then the banner sees the keys.
        toPrograms.append(buffer.data(), static_cast<std::size_t>(n));
        writeToPrograms();
        typed.insert(typed.end(), buffer.begin(), buffer.begin() + n);
        decodeTyped(false);
        escWaiting = !typed.empty();
        if (escWaiting) escDeadline = Clock::now() + kEscWait;
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        stdinOpen = false;
      }
    }
    if (fds[2].revents & POLLIN) {
      signalfd_siginfo info;
      while (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        switch (info.ssi_signo) {
          case SIGWINCH: {
            ws = TerminalSize();
            modelWs = ModelSize(ws);
            ioctl(master, TIOCSWINSZ, &modelWs);
            {
              navhint::Watchdog::Busy busy(watchdog);
              screen.Resize(modelWs.ws_col, modelWs.ws_row);
            }
            bannerCovered = true;
            out += "\x1b[0m\x1b[2J";
            resetWriter();
            break;
          }
          case SIGTSTP: suspend(); break;
          case SIGCONT: resume(); break;
          case SIGCHLD: {
            int status = 0;
            if (waitpid(shellPid, &status, WNOHANG) == shellPid) shellEnded = true;
            break;
          }
          default: stop = true; break;
        }
      }
    }
    if (shellEnded && masterOpen) readPrograms();  // what the shell wrote last
  }

  // Hand the terminal back: modes off, colours reset, cursor shown, the
  // other screen left, the settings it had.
  out = modes.ResetAll() + leave;
  WriteAll(STDOUT_FILENO, out.data(), out.size());
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  close(master);
  if (!shellEnded) {
    kill(shellPid, SIGHUP);
    for (int i = 0; i < 50 && waitpid(shellPid, nullptr, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(shellPid, nullptr, WNOHANG) == 0) {
      kill(shellPid, SIGKILL);
      waitpid(shellPid, nullptr, 0);
    }
  }
  return 0;
}
