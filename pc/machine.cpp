// The machine: display memory, video mode, cursor, console output, keyboard
// queue, clock and speaker, acting on the current Machine and shown by its
// front end. Every wait presents the state first and then blocks in the
// front end (no busy loop).
#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "pc/pager.h"
#include "pc/testing.h"

namespace pc {
namespace {

Machine* current = nullptr;

constexpr std::uint8_t kBlankAttr = 0x07;
// Polls that find no key before a poll loop is slowed to a real wait.
constexpr int kIdlePollLimit = 64;
constexpr int kIdlePollWaitMs = 10;
// A Delay that starts this soon after the previous one ended continues from
// its end point, so the notes of a tune add up without drift.
constexpr std::uint64_t kDelayJoinMicros = 5000;

void BlankMemory(std::array<std::uint8_t, kScreenBytes>& memory, std::uint8_t attr) {
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    memory[i] = ' ';
    memory[i + 1] = attr;
  }
}

std::array<std::uint8_t, kScreenBytes>& ShownMemory(Machine& m) {
  return m.videoMode == 7 ? m.monoMemory : m.colourMemory;
}

void ScrollUp(Machine& m) {
  auto& mem = ShownMemory(m);
  constexpr std::size_t kRowBytes = kColumns * 2;
  std::copy(mem.begin() + kRowBytes, mem.end(), mem.begin());
  for (std::size_t i = kScreenBytes - kRowBytes; i < kScreenBytes; i += 2) {
    mem[i] = ' ';
    mem[i + 1] = m.textAttr;
  }
}

void NextRow(Machine& m) {
  if (m.cursorRow < kRows) {
    ++m.cursorRow;
  } else {
    ScrollUp(m);
  }
}

void Beep(Machine& m) {
  FrontEnd& fe = m.Front();
  fe.SpeakerOn(800);
  fe.Present(m);
  fe.SleepUntil(fe.NowMicros() + 100'000);
  if (m.speakerHz != 0) {
    fe.SpeakerOn(m.speakerHz);
  } else {
    fe.SpeakerOff();
  }
}

// Blocks until a key byte is queued.
void WaitForKey(Machine& m) {
  m.idlePolls = 0;
  while (m.keys.empty()) {
    m.Front().Present(m);
    m.Front().Pump(m, -1);
  }
}

}  // namespace

// ---------------------------------------------------------------- Machine

Machine::Machine() {
  BlankMemory(colourMemory, kBlankAttr);
  BlankMemory(monoMemory, kBlankAttr);
}

Machine::~Machine() {
  if (current == this) current = nullptr;
}

Machine& Machine::Current() {
  if (current == nullptr) {
    std::fputs("pc: no machine is running (pc::Boot or a TestMachine makes one)\n", stderr);
    std::abort();
  }
  return *current;
}

bool Machine::HasCurrent() { return current != nullptr; }

void Machine::MakeCurrent() { current = this; }

void Machine::SetFrontEnd(std::unique_ptr<FrontEnd> frontEnd) { frontEnd_ = std::move(frontEnd); }

FrontEnd& Machine::Front() {
  if (frontEnd_ == nullptr) {
    std::fputs("pc: the machine has no front end (pc::Boot or a TestMachine gives it one)\n", stderr);
    std::abort();
  }
  return *frontEnd_;
}

// ---------------------------------------------------------------- start, end

void Exit(int status) {
  if (Machine::HasCurrent()) {
    Machine& m = Machine::Current();
    if (m.throwOnExit) throw testing::ProgramExited{status, false};
    if (m.HasFrontEnd()) m.Front().Shutdown(m, true);
    std::fflush(stdout);
    std::fputs(m.exitNote.c_str(), stderr);
  }
  EndPagedOutput();
  std::fflush(stdout);
  std::exit(status);
}

void RunError(int code) {
  if (Machine::HasCurrent()) {
    Machine& m = Machine::Current();
    if (m.throwOnExit) throw testing::ProgramExited{code, true};
    if (m.HasFrontEnd()) m.Front().Shutdown(m, true);
  }
  std::fflush(stdout);
  std::fprintf(stderr, "Runtime error %d\n", code);
  std::exit(code);
}

// ---------------------------------------------------------------- text screen

std::span<std::uint8_t, kScreenBytes> DisplayMemory(std::uint16_t segment) {
  Machine& m = Machine::Current();
  return segment == kMonoSegment ? std::span<std::uint8_t, kScreenBytes>(m.monoMemory)
                                 : std::span<std::uint8_t, kScreenBytes>(m.colourMemory);
}

std::uint8_t GetVideoMode() { return Machine::Current().videoMode; }

void SetVideoMode(std::uint8_t mode) {
  if (mode != 2 && mode != 3 && mode != 7) return;
  Machine& m = Machine::Current();
  m.videoMode = mode;
  m.textAttr = kBlankAttr;
  BlankMemory(ShownMemory(m), kBlankAttr);
  m.cursorColumn = 1;
  m.cursorRow = 1;
  // The BIOS sets the default underline cursor with every mode.
  m.cursorStart = 6;
  m.cursorEnd = 7;
  if (m.graphicsShown) {
    // As on the adapter, a text mode ends what the graphics screen held: its
    // pixels and text are let go until the next graphics mode, which starts
    // from a clear screen anyway.
    std::vector<std::uint8_t>().swap(m.framebuffer.pixels);
    decltype(m.framebuffer.texts.runs)().swap(m.framebuffer.texts.runs);
    ++m.framebuffer.texts.version;
  }
  m.graphicsShown = false;
}

void GotoXY(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  Machine& m = Machine::Current();
  m.cursorColumn = column;
  m.cursorRow = row;
}

int WhereX() { return Machine::Current().cursorColumn; }
int WhereY() { return Machine::Current().cursorRow; }

void SetCursorType(std::uint8_t start, std::uint8_t end) {
  Machine& m = Machine::Current();
  m.cursorStart = start;
  m.cursorEnd = end;
}

std::uint8_t CursorStart() { return Machine::Current().cursorStart; }
std::uint8_t CursorEnd() { return Machine::Current().cursorEnd; }

void SetTextAttr(std::uint8_t attribute) { Machine::Current().textAttr = attribute; }
std::uint8_t TextAttr() { return Machine::Current().textAttr; }

void ConsoleWrite(std::string_view bytes) {
  Machine& m = Machine::Current();
  for (char ch : bytes) {
    auto b = static_cast<std::uint8_t>(ch);
    switch (b) {
      case 7: Beep(m); break;
      case 8:
        if (m.cursorColumn > 1) --m.cursorColumn;
        break;
      case 10: NextRow(m); break;
      case 13: m.cursorColumn = 1; break;
      default: {
        auto& mem = ShownMemory(m);
        std::size_t at = static_cast<std::size_t>((m.cursorRow - 1) * kColumns + (m.cursorColumn - 1)) * 2;
        mem[at] = b;
        mem[at + 1] = m.textAttr;
        if (m.cursorColumn < kColumns) {
          ++m.cursorColumn;
        } else {
          m.cursorColumn = 1;
          NextRow(m);
        }
      }
    }
  }
}

void ConsoleNewLine() {
  Machine& m = Machine::Current();
  m.cursorColumn = 1;
  NextRow(m);
}

void ClearRect(int left, int top, int right, int bottom) {
  Machine& m = Machine::Current();
  if (left < 1) left = 1;
  if (top < 1) top = 1;
  if (right > kColumns) right = kColumns;
  if (bottom > kRows) bottom = kRows;
  auto& mem = ShownMemory(m);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      std::size_t at = static_cast<std::size_t>((r - 1) * kColumns + (c - 1)) * 2;
      mem[at] = ' ';
      mem[at + 1] = m.textAttr;
    }
  }
}

void ClearScreen() {
  ClearRect(1, 1, kColumns, kRows);
  GotoXY(1, 1);
}

// ---------------------------------------------------------------- keyboard

bool KeyPressed() {
  Machine& m = Machine::Current();
  if (!m.keys.empty()) return true;
  m.Front().Present(m);
  m.Front().Pump(m, 0);
  if (!m.keys.empty()) {
    m.idlePolls = 0;
    return true;
  }
  // A loop that only polls is a wait for a key: let it wait instead of spin.
  if (++m.idlePolls >= kIdlePollLimit) m.Front().Pump(m, kIdlePollWaitMs);
  return !m.keys.empty();
}

std::uint8_t ReadKey() {
  Machine& m = Machine::Current();
  WaitForKey(m);
  std::uint8_t code = m.keys.front();
  m.keys.pop_front();
  return code;
}

void WaitKeyPressed() { WaitForKey(Machine::Current()); }

// ---------------------------------------------------------------- clock

void Delay(unsigned ms) {
  Machine& m = Machine::Current();
  FrontEnd& fe = m.Front();
  fe.Present(m);
  std::uint64_t now = fe.NowMicros();
  std::uint64_t start = now;
  if (m.delayEndMicros != 0 && now >= m.delayEndMicros && now - m.delayEndMicros < kDelayJoinMicros) {
    start = m.delayEndMicros;
  }
  std::uint64_t target = start + static_cast<std::uint64_t>(ms) * 1000;
  if (target > now) fe.SleepUntil(target);
  m.delayEndMicros = target;
  m.idlePolls = 0;
  fe.Pump(m, 0);
}

void WaitRetrace() {
  Machine& m = Machine::Current();
  FrontEnd& fe = m.Front();
  fe.Present(m);
  // Retraces fall on the boundaries of 1/70 s since the machine started.
  std::uint64_t now = fe.NowMicros();
  std::uint64_t next = now * 70 / 1'000'000 + 1;
  fe.SleepUntil((next * 1'000'000 + 69) / 70);
  m.idlePolls = 0;
  fe.Pump(m, 0);
}

TimeOfDay GetTime() { return Machine::Current().Front().LocalTime(); }

TimeOfDay HostLocalTime() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  ::localtime_r(&ts.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 10'000'000)};
}

std::uint64_t Millis() { return Machine::Current().Front().NowMicros() / 1000; }

// ---------------------------------------------------------------- speaker

void Sound(unsigned hz) {
  Machine& m = Machine::Current();
  if (hz <= 18) {
    NoSound();
    return;
  }
  if (m.speakerHz == hz) return;
  m.speakerHz = hz;
  m.Front().SpeakerOn(hz);
}

void NoSound() {
  Machine& m = Machine::Current();
  if (m.speakerHz == 0) return;
  m.speakerHz = 0;
  m.Front().SpeakerOff();
}

}  // namespace pc
