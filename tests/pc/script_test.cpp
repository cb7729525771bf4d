// Key scripts: the language, and when the events reach the keyboard queue
// (blocking waits, polls, virtual time), on TestMachine.
#include "pc/headless/script.h"

#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/testing.h"

namespace {

using pc::testing::ScriptEnded;
using pc::testing::TestMachine;

// Tests key scripts in two halves: the parser's results and error texts, then the moment each
// event reaches the machine's key queue. The parse tests feed literal scripts to ParseScript and
// compare the events' key bytes and delays. The delivery tests queue events on a TestMachine and
// read them through the pc calls a program would use, checking the virtual clock and the count of
// blocking waits along the way. Each delivery test builds its own machine, so clock and counts
// start afresh.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  // Appending one code at a time keeps zero bytes, as in {0, 59} for F1, where a string built from
  // a plain literal would end.
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST(ScriptParse, EventsAndTheirKeys) {
  struct Case {
    std::string_view script;
    std::string keys;
    unsigned afterMs;
  } cases[] = {
      {"keys hola", "hola", 0},
      {"keys a b ", "a b ", 0},
      {"  keys ñá¿¡ÑÜÉ", Bytes({0xA4, 0xA0, 0xA8, 0xAD, 0xA5, 0x9A, 0x90}), 0},
      {"keys x\\r\\e\\t\\\\\\x00\\xFc", Bytes({'x', 13, 27, 9, '\\', 0, 0xFC}), 0},
      {"key Enter", "\r", 0},
      {"key esc", "\x1b", 0},
      {"key Space", " ", 0},
      {"key Backspace", "\b", 0},
      {"key F1", Bytes({0, 59}), 0},
      {"key F10", Bytes({0, 68}), 0},
      {"key Up", Bytes({0, 72}), 0},
      {"key PgDn", Bytes({0, 81}), 0},
      {"key Del\r", Bytes({0, 83}), 0},
      {"wait 100\nwait 50\nkey Tab", "\t", 150},
      {"# a comment\n\n   # another\nkeys z", "z", 0},
  };
  for (const auto& c : cases) {
    std::deque<pc::headless::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(pc::headless::ParseScript(c.script, events, &error)) << c.script << ": " << error;
    // Comments, blank lines and waits make no event of their own: two waits of 100 and 50 only add
    // up to the 150 ms of the key after them.
    ASSERT_EQ(events.size(), 1u) << c.script;
    EXPECT_EQ(events[0].keys, c.keys) << c.script;
    EXPECT_EQ(events[0].afterMs, c.afterMs) << c.script;
    EXPECT_FALSE(events[0].dump) << c.script;
  }
  std::deque<pc::headless::ScriptEvent> events;
  // The error pointer may be null. The 20 ms belong to the dump, which is an event without keys.
  ASSERT_TRUE(pc::headless::ParseScript("wait 20\n  dump \nkey Enter", events, nullptr));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].dump);
  EXPECT_EQ(events[0].keys, "");
  EXPECT_EQ(events[0].afterMs, 20u);
  EXPECT_FALSE(events[1].dump);
}

TEST(ScriptParse, FaultsNameTheirLineAndAddNothing) {
  struct Case {
    std::string_view script;
    std::string_view error;
  } cases[] = {
      {"keys a\ntype b", "line 2: unknown event \"type\""},
      {"key Enter\nkey F11", "line 2: unknown key name \"F11\""},
      {"wait soon", "line 1: wait needs a number of milliseconds"},
      {"wait", "line 1: wait needs a number of milliseconds"},
      {"keys a\\q", "line 1: unknown escape \\q"},
      {"keys \\x4", "line 1: \\x needs two hex digits"},
      {"keys end\\", "line 1: \\ at the end of the line"},
      {"keys €", "line 1: text has a character that code page 437 lacks"},
      {"keys", "line 1: keys without text"},
      {"wait 4294967295\nwait 1\nkeys a", "line 2: waits add up to too long a time"},
  };
  for (const auto& c : cases) {
    std::deque<pc::headless::ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(pc::headless::ParseScript(c.script, events, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    // Nothing is kept even when earlier lines were good, as "keys a" before the unknown "type".
    EXPECT_TRUE(events.empty()) << c.script;
  }
}

TEST(ScriptDelivery, ABlockingWaitTakesTheNextEventWholeAndCountsAsAWait) {
  TestMachine tm;
  tm.Keys("ab");
  tm.Extended(pc::scan::F1);
  EXPECT_EQ(pc::ReadKey(), 'a');
  EXPECT_EQ(tm.machine().keys.size(), 1u) << "both keys of the event arrived together";
  EXPECT_EQ(pc::ReadKey(), 'b');
  EXPECT_EQ(tm.KeyWaits(), 1);
  // An extended key is two bytes, 0 and then the scan code, in one event, so both reads cost a
  // single wait.
  EXPECT_EQ(pc::ReadKey(), 0);
  EXPECT_EQ(pc::ReadKey(), pc::scan::F1);
  EXPECT_EQ(tm.KeyWaits(), 2);
  EXPECT_THROW(pc::ReadKey(), ScriptEnded);
  // The wait that finds the script at its end is counted before it throws.
  EXPECT_EQ(tm.KeyWaits(), 3);
}

TEST(ScriptDelivery, ABlockingWaitMovesTheClockToTheEventsDueTime) {
  TestMachine tm;
  tm.Script("wait 500\nkeys x\nwait 200\nkeys y");
  pc::Delay(100);
  EXPECT_EQ(pc::ReadKey(), 'x');
  EXPECT_EQ(tm.NowMs(), 500u);
  // x arrives at 500, so y is due at 700; the clock now goes to 800.
  pc::Delay(300);  // past y's due time: a poll delivers it, no wait needed
  EXPECT_EQ(tm.machine().keys.size(), 1u);
  EXPECT_EQ(pc::ReadKey(), 'y');
  EXPECT_EQ(tm.NowMs(), 800u);
  EXPECT_EQ(tm.KeyWaits(), 1);
}

TEST(ScriptDelivery, PollsSeeAnEventOnlyWhenItIsDue) {
  TestMachine tm;
  tm.Keys("k", 50);
  EXPECT_FALSE(pc::KeyPressed());
  // The two polls so far must not use up the last millisecond, or the key would show before 50.
  pc::Delay(49);
  EXPECT_FALSE(pc::KeyPressed());
  pc::Delay(1);
  EXPECT_TRUE(pc::KeyPressed());
  EXPECT_EQ(tm.PendingEvents(), 0u);
  EXPECT_EQ(pc::ReadKey(), 'k');
  EXPECT_EQ(tm.KeyWaits(), 0);
}

TEST(ScriptDelivery, WaitRetracePacesAPollLoopAt70PerSecond) {
  TestMachine tm;
  tm.Keys("q", 1000);
  int frames = 0;
  while (!pc::KeyPressed()) {
    pc::WaitRetrace();
    ++frames;
  }
  // 70 retraces fill 1000 ms exactly only if the fraction of 1000/70 is carried along: steps cut
  // to 14 ms would need 72 frames and end at 1008.
  EXPECT_EQ(frames, 70);
  EXPECT_EQ(tm.NowMs(), 1000u);
}

TEST(ScriptDelivery, APlainPollLoopStillReachesADueEvent) {
  TestMachine tm;
  tm.Keys("q", 300);
  int polls = 0;
  while (!pc::KeyPressed()) ASSERT_LT(++polls, 100000) << "the virtual clock never moved";
  // Only the polls can move the clock here, so the test asks for no exact time, just none before
  // 300.
  EXPECT_GE(tm.NowMs(), 300u);
}

TEST(ScriptDelivery, WaitKeyPressedReadsNothing) {
  TestMachine tm;
  tm.Esc();
  pc::WaitKeyPressed();
  EXPECT_TRUE(pc::KeyPressed());
  EXPECT_EQ(pc::ReadKey(), 27);
}

}  // namespace
