// The state of the machine and the interface of its front ends. Only the
// machine layer and the front ends include this; the system's code uses pc.h
// and graphics.h.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/graphics/drawn_text.h"
#include "pc/pc.h"

namespace pc {

class Machine;

// The 16 colours of the VGA palette as 0xRRGGBB, index = colour number.
extern const std::array<std::uint32_t, 16> kVgaPalette;

// What the graphics adapter shows: palette indices, row by row.
struct Framebuffer {
  int width = 0;
  int height = 0;
  int maxColor = 15;                 // 15 on 16-colour adapters, 1 on two-colour ones
  std::vector<std::uint8_t> pixels;  // width * height
  DrawnText texts = {};              // the text drawn on it that still shows (pc/graphics/drawn_text.h)
};

struct GraphicsState;  // the BGI layer's own state (pc/graphics/)

// A front end presents the machine's state and feeds keys in. One is active
// per run: terminal, window or headless.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual const char* Name() const = 0;

  // Shows the current state: the text screen of the current mode with its
  // cursor, or the framebuffer while graphics are shown. Called before every
  // wait; writes only what changed.
  virtual void Present(const Machine& machine) = 0;

  // Takes in input: waits at most `timeoutMs` (0 = only what is pending,
  // negative = until something arrives) and appends decoded key bytes to the
  // machine's queue (Machine::PushKey). Never spins.
  virtual void Pump(Machine& machine, int timeoutMs) = 0;

  // Monotonic clock in microseconds and an exact sleep to a point on it
  // (virtual in the headless front end).
  virtual std::uint64_t NowMicros() = 0;
  virtual void SleepUntil(std::uint64_t micros) = 0;
  virtual TimeOfDay LocalTime() = 0;

  // The speaker: a square wave at `hz` until SpeakerOff.
  virtual void SpeakerOn(unsigned hz) = 0;
  virtual void SpeakerOff() = 0;

  // A file of the working folder was just written and synced (a save, a
  // line of the record). A front end that keeps the learner's files
  // elsewhere (the web page's browser storage) stores them before the
  // program goes on; when that fails it has put the folder's files back as
  // they are kept and says why, and the write counts as failed.
  [[nodiscard]] virtual SaveFault FilesWritten() { return SaveFault::kNone; }

  // Hands the display back before the process ends. With keepScreen the last
  // text screen stays visible (the goodbye) and the cursor stands where the
  // machine's cursor is.
  virtual void Shutdown(const Machine& machine, bool keepScreen) = 0;
};

// The host's time of day with hundredths, for the front ends that run in
// real time (terminal, window, web).
TimeOfDay HostLocalTime();

// Reads the whole regular file at `path` (a FIFO or device is refused without
// blocking); kOk or an IoError.
[[nodiscard]] int ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes);
// The same, piece by piece (at most 64 KiB each), so that a file of any size
// is read in bounded memory.
[[nodiscard]] int ReadRegularFileInPieces(const std::string& path,
                                          const std::function<void(std::string_view)>& piece);

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine that pc.h's functions act on.
  static Machine& Current();
  static bool HasCurrent();
  void MakeCurrent();

  // A machine shows nothing until it is given a front end (Boot and
  // TestMachine give it one at once); the machine layer's core knows none.
  void SetFrontEnd(std::unique_ptr<FrontEnd> frontEnd);
  bool HasFrontEnd() const { return frontEnd_ != nullptr; }
  FrontEnd& Front();

  // Text display memory and console state.
  std::array<std::uint8_t, kScreenBytes> colourMemory{};
  std::array<std::uint8_t, kScreenBytes> monoMemory{};
  std::uint8_t videoMode = 3;
  int cursorColumn = 1;
  int cursorRow = 1;
  std::uint8_t cursorStart = 6;
  std::uint8_t cursorEnd = 7;
  std::uint8_t textAttr = 0x07;
  const std::array<std::uint8_t, kScreenBytes>& ShownText() const {
    return videoMode == 7 ? monoMemory : colourMemory;
  }

  // Keyboard queue of key bytes (an extended key is 0, scan code).
  std::deque<std::uint8_t> keys;
  void PushKey(std::uint8_t code) { keys.push_back(code); }
  void PushExtended(std::uint8_t scanCode) {
    keys.push_back(0);
    keys.push_back(scanCode);
  }

  // Graphics: what the adapter shows and whether it is shown.
  std::string adapter = "vga";  // chosen with --adapter: vga, ega, cga, herc
  Framebuffer framebuffer;
  bool graphicsShown = false;
  std::shared_ptr<GraphicsState> graphics;  // created by initgraph

  // Speaker state (for the front end and tests).
  unsigned speakerHz = 0;  // 0 = off

  // The random generator's state: the same fixed start in every run.
  std::uint32_t randomState = 0;

  // Where the program's files are looked up; empty: the process's current
  // directory. Tests point it at a fixture folder.
  std::string workDir;
  // The folder of the named learners' folders ("" when there is none), and
  // what the command line asked of the course.
  std::string learnersDir;
  CourseOptions courseOptions;
  Date today{};  // GetDate's answer where the run fixes it (year 0: the host's date)

  // Pacing of waits: polls for a key that found none since the last wait
  // (a poll loop then waits a little instead of spinning), and where the last
  // Delay ended (back-to-back delays add up exactly).
  int idlePolls = 0;
  std::uint64_t delayEndMicros = 0;

  // Said on stderr after the display has been handed back at the end.
  std::string exitNote;

  // Tests: Exit and RunError throw testing::ProgramExited instead of ending
  // the process (TestMachine::ThrowOnExit).
  bool throwOnExit = false;

 private:
  std::unique_ptr<FrontEnd> frontEnd_;
};

}  // namespace pc
