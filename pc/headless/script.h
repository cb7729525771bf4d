// Key scripts of the headless front end and of TestMachine: the language, its
// parser, and the engine that delivers the events to the keyboard queue.
//
// The language: one event per line, leading blanks ignored; empty lines and
// lines starting with "#" are skipped.
//
//   keys TEXT   the UTF-8 TEXT (everything after the one blank) typed as code
//               page 437 bytes; escapes \r (Enter) \e (Esc) \t (Tab) \\ and
//               \xHH (any byte)
//   key NAME    one key: Enter, Esc, Tab, Space, Backspace, F1..F10, Up, Down,
//               Left, Right, PgUp, PgDn, Home, End, Ins, Del (any case)
//   wait MS     the next event becomes due MS virtual milliseconds after the
//               previous one was delivered (waits add up)
//   dump        no key: the headless front end writes a screen dump when the
//               event is delivered, so a test can see a screen that never
//               blocks for a key (a title screen's animation)
//
// Delivery: all the keys of one event reach the queue together, either when
// the program blocks waiting for a key with an empty queue (then the event is
// delivered even if it is not due yet, and the virtual clock moves on to its
// due time), or when the program polls (KeyPressed, WaitRetrace, Delay) and
// the event is due.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace pc::headless {

struct ScriptEvent {
  std::string keys;      // code page 437 bytes (an extended key is 0, scan code)
  unsigned afterMs = 0;  // due this long after the previous event's delivery
  bool dump = false;     // asks for a screen dump instead of keys
};

// Parses a script and appends its events. On a fault returns false with
// "line N: what" in `error`; then nothing is appended.
bool ParseScript(std::string_view text, std::deque<ScriptEvent>& events, std::string* error);

// The queue of events still to come and the time of the last delivery.
class KeyScript {
 public:
  void Add(ScriptEvent event) { events_.push_back(std::move(event)); }
  bool AddText(std::string_view scriptText, std::string* error);
  std::size_t Pending() const { return events_.size(); }

  // Virtual microsecond at which the next event is due; none when empty.
  std::optional<std::uint64_t> NextDue() const;

  // Pushes the next event's keys onto the machine's queue at time `now`;
  // true when the event asked for a screen dump.
  bool DeliverNext(Machine& machine, std::uint64_t now);

 private:
  std::deque<ScriptEvent> events_;
  std::uint64_t lastDelivery_ = 0;
};

}  // namespace pc::headless
