// The watchdog over the screen model's calls: a call stuck with SIGTERM
// pending ends the process at once, one stuck without a signal ends it
// after the longer limit, and short calls never do.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "navhint/host/watchdog.h"

namespace navhint {
namespace {

using namespace std::chrono_literals;

sigset_t Ending() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  return set;
}

// In a child: SIGTERM blocked (as navhint reads it from a signalfd), a
// watchdog that ends with status 7, and `body`.
template <typename Body>
void RunGuarded(std::chrono::milliseconds withSignal, std::chrono::milliseconds anyway, Body body) {
  const sigset_t ending = Ending();
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  Watchdog dog([] { _exit(7); }, ending, withSignal, anyway);
  body(dog);
  _exit(0);
}

TEST(WatchdogDeathTest, AStuckCallEndsAtOnceWhenSigtermIsPending) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(RunGuarded(100ms, 60s,
                         [](Watchdog& dog) {
                           Watchdog::Busy busy(dog);
                           kill(getpid(), SIGTERM);
                           for (;;) std::this_thread::sleep_for(10ms);  // stuck, as in the library's loop
                         }),
              testing::ExitedWithCode(7), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(WatchdogDeathTest, AStuckCallEndsAfterTheLongerLimitWithoutASignal) {
  EXPECT_EXIT(RunGuarded(100ms, 300ms,
                         [](Watchdog& dog) {
                           Watchdog::Busy busy(dog);
                           for (;;) std::this_thread::sleep_for(10ms);
                         }),
              testing::ExitedWithCode(7), "");
}

TEST(WatchdogDeathTest, ShortCallsNeverEndIt) {
  EXPECT_EXIT(RunGuarded(100ms, 300ms,
                         [](Watchdog& dog) {
                           kill(getpid(), SIGTERM);  // pending all along
                           for (int i = 0; i < 40; ++i) {
                             Watchdog::Busy busy(dog);
                             std::this_thread::sleep_for(20ms);
                           }
                           std::this_thread::sleep_for(400ms);  // idle: nothing is stuck
                         }),
              testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace navhint
