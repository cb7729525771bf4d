// The terminal front end: the text screen drawn with Unicode glyphs and VGA
// colours, graphic screens through the terminal graphics view, keys decoded
// from the terminal's input, all with the strings terminfo gives for the
// terminal, and the terminal handed back sane on every way out (normal end,
// run-time error, Ctrl+C, SIGTERM, SIGHUP, Ctrl+Z).
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <utility>

#include "pc/frontends.h"
#include "pc/graphics/area_print.h"
#include "pc/messages.h"
#include "pc/terminal/fatal_signal.h"
#include "pc/terminal/graphics_probe.h"
#include "pc/terminal/graphics_view.h"
#include "pc/terminal/input_decoder.h"
#include "pc/terminal/screen_writer.h"
#include "pc/terminal/size_notice.h"
#include "pc/terminal/terminfo.h"
#if defined(GRAFOLIN_WITH_SDL)
#include "pc/sound/speaker.h"
#endif

namespace pc {
namespace {

using terminal::ScreenWriter;
using terminal::TextFrame;

constexpr std::uint64_t kEscTimeoutMicros = 50'000;
// Half a period of the blink bit, about 1.9 blinks a second as on a VGA.
constexpr std::uint64_t kBlinkHalfMicros = 266'667;
// Graphic screens are redrawn at most this often while they change; a wait
// for a key always shows the latest picture.
constexpr std::uint64_t kGraphicsFrameMicros = 50'000;
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
// How long the terminal's answers about pictures are waited for; symbols
// are drawn meanwhile, and a terminal that says nothing keeps them.
constexpr std::uint64_t kProbeMicros = 500'000;

// Hands the pages that the heap holds free back to the system: a graphics
// screen's work leaves them scattered below the heap's top, where freeing
// alone does not return them, and the text screens that follow need none.
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

// ---------------------------------------------------------------- signals
// What a signal handler needs to hand the terminal back: only plain data and
// async-signal-safe calls.

struct termios savedTermios;
struct termios rawTermios;
std::atomic<bool> rawActive{false};
int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t resumePending = 0;

// Bytes a signal handler writes, made beforehand.
struct SignalText {
  char bytes[512];
  std::size_t size = 0;

  void Set(const std::string& text) {
    size = std::min(text.size(), sizeof bytes);
    std::memcpy(bytes, text.data(), size);
  }
};

// The bytes that hand the screen back: colours, cursor shape and visibility,
// autowrap, keypad mode, and the cursor moved to where the machine's cursor
// is. Two buffers, so the handler always sees a whole one.
SignalText restoreTexts[2];
std::atomic<int> restoreIndex{0};
// The modes the front end runs in: no autowrap (the last cell never
// scrolls), and the keypad mode the terminal's key strings are given for.
SignalText enterText;
// What a signal that ends or suspends the program leaves: the modes handed
// back on a cleared screen, the cursor at its top, so the shell's prompt
// never lands in the middle of a page.
SignalText cleanText;

void WriteFd(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void HandBack(const SignalText& text) {
  if (!rawActive.exchange(false)) return;
  WriteFd(STDOUT_FILENO, text.bytes, text.size);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios);
}

void HandBack() { HandBack(restoreTexts[restoreIndex.load()]); }

// The signals whose handlers hand the terminal back. Each handler runs with
// all of them blocked, so one arriving meanwhile (Ctrl+C during a suspend)
// waits its turn and then keeps its meaning.
// Faults and SIGABRT are taken by HandBackOnFatalSignal.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void Unblock(int sig) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

void OnFatalSignal(int sig) {
  HandBack(cleanText);
  std::signal(sig, SIG_DFL);
  ::raise(sig);
  Unblock(sig);  // the default action ends the process here
}

void HandBackClean() { HandBack(cleanText); }

void OnResize(int) {
  int saved = errno;
  resizePending = 1;
  if (wakePipe[1] >= 0) (void)!::write(wakePipe[1], "w", 1);
  errno = saved;
}

// Ctrl+Z (or SIGTSTP from outside): hand the terminal back, stop as any
// program does, and take the terminal again when continued; the screen is
// then drawn anew. SIGTSTP is blocked while its handler runs, so it is
// raised with its default action and then unblocked: the process stops right
// there, and goes on from there on SIGCONT.
void OnStop(int) {
  int saved = errno;
  const bool wasRaw = rawActive;
  HandBack(cleanText);
  struct sigaction stop {};
  struct sigaction ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &ours);
  ::raise(SIGTSTP);
  Unblock(SIGTSTP);
  // Continued. The handler is ours again before SIGTSTP is unblocked on return.
  ::sigaction(SIGTSTP, &ours, nullptr);
  if (wasRaw) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rawTermios);
    WriteFd(STDOUT_FILENO, enterText.bytes, enterText.size);
    rawActive = true;
  }
  resumePending = 1;
  if (wakePipe[1] >= 0) (void)!::write(wakePipe[1], "c", 1);
  errno = saved;
}

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) sigaddset(&action.sa_mask, sig);
  sigaddset(&action.sa_mask, SIGTSTP);
  action.sa_handler = OnFatalSignal;
  for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
  action.sa_handler = OnStop;
  ::sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGWINCH, &action, nullptr);
  pc::HandBackOnFatalSignal(HandBackClean);
}

void SetRestoreText(const terminal::TerminalStrings& strings, int column, int row) {
  int next = 1 - restoreIndex.load();
  restoreTexts[next].Set(strings.resetColours + strings.ownCursor + strings.wrapOn + strings.keypadOff +
                         strings.MoveTo(column, row));
  restoreIndex.store(next);
}

// ---------------------------------------------------------------- front end

class TerminalFrontEnd final : public FrontEnd {
 public:
  explicit TerminalFrontEnd(const Options& options)
      : options_(options),
        description_(terminal::ReadTerminalDescription(nullptr, std::getenv("COLORTERM"))),
        writer_(std::move(description_.strings)),
        strings_(writer_.Strings()),
        start_(std::chrono::steady_clock::now()) {}

  [[nodiscard]] bool Open() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
      std::fputs(
          Tr("%s: --display=terminal needs a terminal on standard input and output\n", {options_.program})
              .c_str(),
          stderr);
      return false;
    }
    if (description_.known && !description_.addressable) {
      std::fputs(Tr("%s: the terminal type %s cannot move its cursor; Grafolin needs one that can\n",
                    {options_.program, description_.type})
                     .c_str(),
                 stderr);
      return false;
    }
    if (::tcgetattr(STDIN_FILENO, &savedTermios) != 0) return false;
    rawTermios = savedTermios;
    // Keys one by one, no echo; signals stay on so Ctrl+C ends the program.
    rawTermios.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    rawTermios.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    rawTermios.c_cflag |= CS8;
    rawTermios.c_cc[VMIN] = 1;
    rawTermios.c_cc[VTIME] = 0;
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    SetRestoreText(strings_, 1, 1);
    enterText.Set(strings_.wrapOff + strings_.keypadOn);
    cleanText.Set(strings_.resetColours + strings_.clearScreen + strings_.MoveTo(1, 1) + strings_.ownCursor +
                  strings_.wrapOn + strings_.keypadOff);
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &rawTermios) != 0) return false;
    rawActive = true;
    std::atexit(HandBack);
    InstallHandlers();
    WriteFd(STDOUT_FILENO, enterText.bytes, enterText.size);
    Measure();
    AskAboutPictures();
    return true;
  }

  const char* Name() const override { return "terminal"; }

  void Present(const Machine& machine) override {
    TakeSignals();
    std::string out;
    if (tooSmall_) {
      if (!noticeShown_) out = Notice();
      noticeShown_ = true;
    } else if (machine.graphicsShown) {
      out = DrawGraphics(machine, false);
    } else {
      if (inGraphics_) {
        inGraphics_ = false;
        writer_.Invalidate();
        // What only a graphics screen needs is let go until the next one.
        graphics_.reset();
        ReleaseFreedMemory();
      }
      // A graphics frame held back by the frame rate is not drawn over the
      // text screen that followed it.
      graphicsPending_ = false;
      TextFrame frame;
      frame.cells = machine.ShownText();
      frame.cursorColumn = machine.cursorColumn;
      frame.cursorRow = machine.cursorRow;
      frame.cursorStart = machine.cursorStart;
      frame.cursorEnd = machine.cursorEnd;
      frame.blinkVisible = (NowMicros() / kBlinkHalfMicros) % 2 == 0;
      blinking_ = ScreenWriter::HasBlink(frame);
      out = writer_.Update(frame);
    }
    SetRestoreText(strings_, left_ + machine.cursorColumn, top_ + machine.cursorRow);
    if (!out.empty()) WriteFd(STDOUT_FILENO, out.data(), out.size());
  }

  void Pump(Machine& machine, int timeoutMs) override {
    std::uint64_t now = NowMicros();
    std::uint64_t deadline = timeoutMs < 0 ? kNever : now + static_cast<std::uint64_t>(timeoutMs) * 1000;
    std::size_t queued = machine.keys.size();
    // One look at the input even when nothing may be waited for.
    for (bool first = true;; first = false) {
      if (TakeSignals()) Present(machine);
      now = NowMicros();
      if (probing_ && now >= probeDeadline_) TakeAnswers(machine);
      if (!probeHolds_) Decode(machine, !pending_.empty() && now >= escDeadline_);
      if (machine.keys.size() > queued) return;
      if (timeoutMs < 0 && graphicsPending_ && machine.graphicsShown && !tooSmall_) {
        std::string out = DrawGraphics(machine, true);
        WriteFd(STDOUT_FILENO, out.data(), out.size());
      }
      if (!first && now >= deadline) return;
      // Sleep until input, a signal, or the next thing to do.
      std::uint64_t wake = std::max(deadline, now);
      if (!pending_.empty()) wake = std::min(wake, escDeadline_);
      if (probing_) wake = std::min(wake, probeDeadline_);
      if (blinking_ && !tooSmall_ && !inGraphics_)
        wake = std::min(wake, (now / kBlinkHalfMicros + 1) * kBlinkHalfMicros);
      if (graphicsPending_) wake = std::min(wake, lastGraphics_ + kGraphicsFrameMicros);
      int waitMs =
          wake == kNever
              ? -1
              : static_cast<int>(std::min<std::uint64_t>((wake - std::min(wake, now) + 999) / 1000, 1 << 30));
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
      int ready = ::poll(fds, 2, waitMs);
      if (ready < 0 && errno != EINTR) return;
      if (fds[1].revents & POLLIN) {
        char drain[64];
        while (::read(wakePipe[0], drain, sizeof drain) > 0) {
        }
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[4096];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          // The terminal went away: nobody can answer any more.
          Shutdown(machine, true);
          std::_Exit(129);
        }
        if (n > 0) {
          if (pending_.empty()) escDeadline_ = NowMicros() + kEscTimeoutMicros;
          pending_.append(buffer, static_cast<std::size_t>(n));
          TakeAnswers(machine);
        }
      }
      now = NowMicros();
      if (blinking_ && !tooSmall_ && !inGraphics_ && (now / kBlinkHalfMicros) != lastBlinkPhase_) {
        lastBlinkPhase_ = now / kBlinkHalfMicros;
        Present(machine);
      }
      if (graphicsPending_ && machine.graphicsShown && now >= lastGraphics_ + kGraphicsFrameMicros &&
          !tooSmall_) {
        std::string out = DrawGraphics(machine, true);
        WriteFd(STDOUT_FILENO, out.data(), out.size());
      }
    }
  }

  std::uint64_t NowMicros() override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
            .count());
  }

  void SleepUntil(std::uint64_t micros) override {
    // steady_clock is CLOCK_MONOTONIC: sleep to the absolute point on it.
    auto target = start_ + std::chrono::microseconds(micros);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(target.time_since_epoch()).count();
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }

  TimeOfDay LocalTime() override { return HostLocalTime(); }

  void SpeakerOn(unsigned hz) override {
#if defined(GRAFOLIN_WITH_SDL)
    // Looked for on the speaker's own thread; why it stays silent is said
    // once the terminal is handed back.
    if (!speaker_) speaker_ = std::make_unique<Speaker>(options_.verbose);
    speaker_->On(hz);
#else
    (void)hz;
#endif
  }

  void SpeakerOff() override {
#if defined(GRAFOLIN_WITH_SDL)
    if (speaker_) speaker_->Off();
#endif
  }

  void Shutdown(const Machine& machine, bool keepScreen) override {
    if (!rawActive) return;
    SpeakerOff();
    std::string out;
    if (keepScreen && !machine.graphicsShown && !tooSmall_) {
      Present(machine);
    } else {
      out = strings_.resetColours + strings_.clearScreen;
    }
    WriteFd(STDOUT_FILENO, out.data(), out.size());
    const bool kept = keepScreen && !machine.graphicsShown;
    SetRestoreText(strings_, kept ? left_ + machine.cursorColumn : 1, kept ? top_ + machine.cursorRow : 1);
    HandBack();
#if defined(GRAFOLIN_WITH_SDL)
    if (speaker_) speakerNote_ = speaker_->Stop();
    speaker_.reset();
    if (!speakerNote_.empty()) {
      std::fprintf(stderr, "%s: %s\n", options_.program.c_str(), speakerNote_.c_str());
    }
#endif
  }

 private:
  // Takes in what the signal handlers noted; true when the screen must be
  // drawn again.
  bool TakeSignals() {
    bool redraw = false;
    if (resumePending) {
      resumePending = 0;
      redraw = true;
    }
    if (resizePending) {
      resizePending = 0;
      redraw = true;
    }
    if (redraw) {
      Measure();
      writer_.Invalidate();
      inGraphics_ = false;
      noticeShown_ = false;
    }
    return redraw;
  }

  void Measure() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      cols_ = size.ws_col;
      rows_ = size.ws_row;
    }
    tooSmall_ = cols_ < kColumns || rows_ < kRows;
    writer_.SetTerminalWidth(cols_);
    // Text pages stand centred in a larger terminal; a terminal whose cursor
    // moves are made cell by cell for 80x25 (vt52's form) keeps them in its
    // corner.
    const bool centre = !tooSmall_ && strings_.moves.empty();
    left_ = centre ? (cols_ - kColumns) / 2 : 0;
    top_ = centre ? (rows_ - kRows) / 2 : 0;
    writer_.SetOrigin(left_, top_);
  }

  std::string Notice() const {
    std::string out = strings_.resetColours + strings_.hiddenCursor + strings_.clearScreen;
    const std::vector<std::string> lines = terminal::SizeNotice(cols_, rows_);
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i > 0 ? "\r\n" : "") + lines[i];
    return out;
  }

  // The graphics screen, when it changed (or `now` when a wait forces it);
  // redraws are paced so animations do not flood the terminal.
  std::string DrawGraphics(const Machine& machine, bool force) {
    const Framebuffer& fb = machine.framebuffer;
    const std::uint64_t print = FramePrint(fb);
    const bool changed = !inGraphics_ || print != shownPrint_;
    if (!changed) {
      graphicsPending_ = false;
      return {};
    }
    std::uint64_t now = NowMicros();
    if (!force && inGraphics_ && now < lastGraphics_ + kGraphicsFrameMicros) {
      graphicsPending_ = true;
      return {};
    }
    if (!graphics_) graphics_ = MakeTerminalGraphics(options_.graphics, abilities_);
    std::string out = strings_.hiddenCursor;
    if (!inGraphics_) {
      out = strings_.resetColours + out + strings_.clearScreen;
      graphics_->Invalidate();
    }
    const std::string picture = graphics_->Render(fb, cols_, rows_);
    // A frame whose changes leave every cell as it was writes nothing.
    if (inGraphics_ && picture.empty()) out.clear();
    out += picture;
    shownPrint_ = print;
    inGraphics_ = true;
    writer_.Invalidate();
    graphicsPending_ = false;
    lastGraphics_ = now;
    return out;
  }

  // Asks the terminal whether it shows pictures, where that is worth asking
  // and --graphics leaves it open; the answers come in with the keys.
  void AskAboutPictures() {
    const char* term = std::getenv("TERM");
    if (options_.graphics != "auto" ||
        !terminal::WorthAsking(term ? term : "", std::getenv("TMUX") != nullptr)) {
      return;
    }
    const std::string queries = terminal::GraphicsQueries();
    WriteFd(STDOUT_FILENO, queries.data(), queries.size());
    probing_ = true;
    probeDeadline_ = NowMicros() + kProbeMicros;
  }

  // Takes the terminal's answers out of the input; once they are complete
  // (or too late) a graphics screen is drawn again in the form they allow.
  void TakeAnswers(Machine& machine) {
    if (!probing_) return;
    bool waiting = false;
    const bool done = terminal::TakeGraphicsReplies(pending_, abilities_, waiting);
    const bool late = NowMicros() >= probeDeadline_;
    probeHolds_ = waiting && !done && !late;
    if (!done && !late) return;
    probing_ = false;
    probeHolds_ = false;
    if (graphics_ && abilities_.answered) {
      graphics_ = MakeTerminalGraphics(options_.graphics, abilities_);
      if (inGraphics_ && machine.graphicsShown && !tooSmall_) {
        inGraphics_ = false;
        std::string out = DrawGraphics(machine, true);
        WriteFd(STDOUT_FILENO, out.data(), out.size());
      }
    }
  }

  void Decode(Machine& machine, bool flush) {
    if (pending_.empty()) return;
    terminal::DecodedInput in = terminal::DecodeInput(pending_, flush, description_.keys);
    pending_.erase(0, in.consumed);
    // What is left is the start of a sequence: it has its own time to finish.
    if (in.consumed > 0 && !pending_.empty()) escDeadline_ = NowMicros() + kEscTimeoutMicros;
    if (tooSmall_) return;  // nobody sees the screen the keys would act on
    for (char c : in.keys) machine.PushKey(static_cast<std::uint8_t>(c));
  }

  Options options_;
  terminal::TerminalDescription description_;  // its strings moved into the writer
  ScreenWriter writer_;
  const terminal::TerminalStrings& strings_;  // the writer's, for what the writer does not draw
  std::chrono::steady_clock::time_point start_;
  int cols_ = 80, rows_ = 25;
  bool tooSmall_ = false;
  int left_ = 0, top_ = 0;  // where the text screen's corner stands
  bool noticeShown_ = false;
  bool blinking_ = false;
  std::uint64_t lastBlinkPhase_ = 0;
  std::string pending_;
  std::uint64_t escDeadline_ = 0;
  bool inGraphics_ = false;
  bool graphicsPending_ = false;
  std::uint64_t lastGraphics_ = 0;
  std::uint64_t shownPrint_ = 0;  // FramePrint of the last graphics frame drawn
  std::unique_ptr<TerminalGraphics> graphics_;
  TerminalAbilities abilities_;
  bool probing_ = false;     // the terminal's answers about pictures are awaited
  bool probeHolds_ = false;  // the input ends in what may be the start of one
  std::uint64_t probeDeadline_ = 0;
#if defined(GRAFOLIN_WITH_SDL)
  std::unique_ptr<Speaker> speaker_;
  std::string speakerNote_;  // why there is no sound, said at the end
#endif
};

}  // namespace

std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(const Options& options) {
  auto frontEnd = std::make_unique<TerminalFrontEnd>(options);
  if (!frontEnd->Open()) return nullptr;
  return frontEnd;
}

}  // namespace pc
