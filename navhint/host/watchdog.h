// A guard over the calls into the screen model, whose library can loop for
// ever on some output: while a call runs longer than a limit, a thread of
// its own ends navhint, handing the terminal back. Signals are read in the
// main loop, so a stuck call would otherwise leave SIGTERM unanswered.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace navhint {

class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;
  // `end` runs on the watchdog's thread when a call has been busy for
  // `withSignal` while one of `ending` is pending, or for `anyway`; it must
  // not return (it ends the process). The caller blocks `ending` in every
  // thread, as navhint reads them from a signalfd.
  Watchdog(std::function<void()> end, const sigset_t& ending, Clock::duration withSignal,
           Clock::duration anyway);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Marks a call into the model for as long as it lives. Not nested.
  class Busy {
   public:
    explicit Busy(Watchdog& dog);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    Watchdog& dog_;
  };

 private:
  void Watch();

  std::function<void()> end_;
  sigset_t ending_;
  Clock::duration withSignal_, anyway_;
  // The start of the running call in nanoseconds of the clock; 0 when none.
  // The thread sleeps on it without a timeout while no call runs.
  std::atomic<std::int64_t> busySince_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace navhint
