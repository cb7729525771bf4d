// The watchdog: idle, its thread waits on the busy mark without waking; while
// a call runs it looks every 50 ms.
#include "navhint/host/watchdog.h"

namespace navhint {
namespace {

std::int64_t Nanoseconds(Watchdog::Clock::time_point t) {
  // Zero in busySince_ means that no call runs, so a clock reading of exactly 0 becomes 1.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return ns == 0 ? 1 : ns;
}

// A blocked signal stays pending until it is read, so this sees it without consuming it. If
// sigpending fails, nothing counts as pending and only the longer limit applies.
bool AnyPending(const sigset_t& set) {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&set, s) == 1 && sigismember(&pending, s) == 1) return true;
  return false;
}

}  // namespace

Watchdog::Watchdog(std::function<void()> end, const sigset_t& ending, Clock::duration withSignal,
                   Clock::duration anyway)
    : end_(std::move(end)), ending_(ending), withSignal_(withSignal), anyway_(anyway) {
  thread_ = std::thread([this] { Watch(); });
}

Watchdog::~Watchdog() {
  // The order matters: stop_ is set first, so that Watch finds it once -1 ends the wait on 0. A
  // notify without a changed value would leave the thread asleep and join would hang.
  stop_ = true;
  busySince_.store(-1);
  busySince_.notify_one();
  thread_.join();
}

Watchdog::Busy::Busy(Watchdog& dog) : dog_(dog) {
  dog_.busySince_.store(Nanoseconds(Clock::now()));
  dog_.busySince_.notify_one();
}

// No notify is needed, since a busy thread polls and an idle one waits only for a value other than
// 0.
Watchdog::Busy::~Busy() { dog_.busySince_.store(0); }

void Watchdog::Watch() {
  while (!stop_) {
    busySince_.wait(0);
    const std::int64_t since = busySince_.load();
    if (stop_) break;
    // A short call may end between the wake-up and the load, which then reads 0.
    if (since <= 0) continue;
    const auto busy = std::chrono::nanoseconds(Nanoseconds(Clock::now()) - since);
    if (busy >= anyway_ || (busy >= withSignal_ && AnyPending(ending_))) end_();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace navhint
