// The machine's guards that the fuzzers and the soak rely on: keys left
// untaken are a hang, a poll loop after the last key ends the run, and Exit
// and RunError become exceptions so that the next run can follow.
#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/testing.h"

namespace {

TEST(Watchdog, KeysLeftUntakenAreAHang) {
  pc::testing::TestMachine machine;
  machine.LimitKeyTime(1000, 100);
  machine.Keys("a");
  // A program that only waits and never reads its keys.
  EXPECT_THROW(for (int i = 0; i < 100000; ++i) pc::Delay(10), pc::testing::KeyTimeExceeded);
  EXPECT_LT(machine.NowMs(), 1200u);
}

TEST(Watchdog, KeysTakenInTimeAreNoHangAndPollingAfterTheLastOneEndsTheRun) {
  pc::testing::TestMachine machine;
  machine.LimitKeyTime(1000, 500);
  machine.Keys("a", 5000);  // a long pause before the key is no hang
  machine.Keys("b");
  EXPECT_EQ(pc::ReadKey(), 'a');
  for (int i = 0; i < 50; ++i) pc::Delay(10);  // busy, nothing waiting
  EXPECT_EQ(pc::ReadKey(), 'b');
  // An animation that waits for a key that never comes.
  EXPECT_THROW(while (!pc::KeyPressed()) pc::WaitRetrace(), pc::testing::ScriptEnded);
  EXPECT_LT(machine.NowMs(), 5000u + 500 + 500 + 100);  // key, delays, grace
}

TEST(Watchdog, ExitAndRunErrorThrowWhenAsked) {
  pc::testing::TestMachine machine;
  machine.ThrowOnExit();
  try {
    pc::RunError(pc::kReadPastEnd);
    FAIL() << "RunError returned";
  } catch (const pc::testing::ProgramExited& exited) {
    EXPECT_TRUE(exited.runError);
    EXPECT_EQ(exited.status, pc::kReadPastEnd);
  }
  try {
    pc::Exit(3);
    FAIL() << "Exit returned";
  } catch (const pc::testing::ProgramExited& exited) {
    EXPECT_FALSE(exited.runError);
    EXPECT_EQ(exited.status, 3);
  }
}

}  // namespace
