// A fresh machine on the headless front end, for tests that drive the
// system's code in-process: scripted keys, virtual clock, tone log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace pc::testing {

// One tone the speaker sounded, in virtual milliseconds.
struct ToneRecord {
  unsigned hz;
  std::uint64_t startMs;
  std::uint64_t lengthMs;
};

class TestMachine {
 public:
  // A new machine, made current, on the headless front end: virtual clock at
  // 0, time of day 12:00:00.00, random generator at its start state, video
  // mode 3, empty key queue. `workDir` is the working directory for files
  // (empty: the process's current directory).
  explicit TestMachine(std::string adapter = "vga", std::string workDir = "");
  ~TestMachine();

  // Script events, delivered in order. An event's keys all reach the queue
  // together, when the program blocks waiting for a key with an empty queue,
  // or when it polls and `afterMs` of virtual time have passed since the
  // previous event was delivered. When the events run out while the program
  // blocks for a key, ScriptEnded is thrown from the wait.
  void Keys(std::string_view cp437Bytes, unsigned afterMs = 0);
  void Text(std::string_view utf8, unsigned afterMs = 0);  // typed UTF-8 text
  void Extended(std::uint8_t scanCode, unsigned afterMs = 0);
  void Enter(unsigned afterMs = 0) { Keys("\r", afterMs); }
  void Esc(unsigned afterMs = 0) { Keys("\x1b", afterMs); }
  // Adds events in the headless script language (see pc/headless/script.h).
  void Script(std::string_view scriptText);
  std::size_t PendingEvents() const;

  void SetTimeOfDay(TimeOfDay t);

  Machine& machine() { return machine_; }
  const std::vector<ToneRecord>& Tones() const;
  std::uint64_t NowMs() const;

  // The shown text screen as 25 lines of UTF-8, and one cell.
  std::string TextRow(int row) const;  // 80 characters, UTF-8
  std::uint8_t Char(int column, int row) const;
  std::uint8_t Attr(int column, int row) const;

  // Number of times the program blocked waiting for a key.
  int KeyWaits() const;

  // For fuzzers and soaks that run the program again and again in one
  // process: Exit and RunError throw ProgramExited instead of ending it.
  void ThrowOnExit(bool on = true);

  // A watchdog on virtual time: keys that wait in the queue untaken for more
  // than `keyMs` make the next wait throw KeyTimeExceeded (the program hangs);
  // once the script is used up and the queue is empty, `graceMs` more of
  // virtual time end the run with ScriptEnded even while the program only
  // polls (an animation that waits for a key). 0 switches it off.
  void LimitKeyTime(unsigned keyMs, unsigned graceMs);

  // Called each time the program blocks waiting for a key, before the next
  // key is delivered: lets a test look at the screen the learner would see.
  void OnKeyWait(std::function<void(const Machine&)> hook);

  // Called at every wait and poll while the script has no event left: it
  // may add events (Keys, Extended, ...) chosen from what the screen shows,
  // as a learner would. When it adds none, the script has ended.
  void FeedKeys(std::function<void(TestMachine&)> feeder);

 private:
  Machine machine_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Thrown from a key wait when the script has no event left.
struct ScriptEnded {};

// Thrown by Exit and RunError on a machine that ThrowOnExit was given.
struct ProgramExited {
  int status;
  bool runError;  // RunError: status is the run-time error number
};

// Thrown from a wait when keys have waited untaken longer than LimitKeyTime allows.
struct KeyTimeExceeded {
  std::uint64_t atMs;       // virtual time of the wait
  std::uint64_t waitingMs;  // how long the oldest key had waited
};

}  // namespace pc::testing
