// Tones and tunes on the virtual clock: what sounds, for how long, and the
// silent steps of 18 Hz or less.
#include "tutor/screen/tones.h"

#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/testing.h"

namespace tutor {
namespace {

using pc::testing::TestMachine;
using pc::testing::ToneRecord;

// One audible stretch, with start and length in milliseconds of the virtual clock. The defaulted
// comparison lets whole vectors be compared at once.
struct Sounded {
  unsigned hz;
  std::uint64_t start, length;
  bool operator==(const Sounded&) const = default;
};

std::vector<Sounded> Log(const TestMachine& m) {
  std::vector<Sounded> out;
  for (const ToneRecord& t : m.Tones()) out.push_back({t.hz, t.startMs, t.lengthMs});
  return out;
}

// The total counts silent steps too, so it can exceed the sum of the lengths: tune 3 sounds for 5
// + 40 + 10 ms but takes 65. Numbers outside 1 to 6 make no sound and take no time.
TEST(TonesTest, Tunes) {
  struct Case {
    int tune;
    std::uint64_t totalMs;
    std::vector<Sounded> sounded;
  } const cases[] = {
      {1, 70, {{130, 0, 20}, {180, 20, 30}, {400, 50, 20}}},
      {2, 160, {{200, 0, 10}, {800, 10, 30}, {1000, 40, 10}, {700, 50, 20}, {1180, 70, 50}, {2400, 120, 40}}},
      {3, 65, {{20, 0, 5}, {80, 5, 40}, {70, 55, 10}}},  // 10 Hz: 10 ms of silence
      {4, 254, {{19, 0, 120}, {90, 120, 11}, {7200, 131, 120}, {1000, 251, 3}}},
      {5, 631, {{19, 0, 220}, {90, 220, 411}}},
      {6, 30, {{50, 0, 10}, {200, 10, 10}, {100, 20, 10}}},
      {0, 0, {}},
      {7, 0, {}},
      {255, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tune);
    // A new machine for each case starts the clock at 0 with an empty tone record.
    TestMachine m;
    PlayTune(static_cast<std::uint8_t>(c.tune));
    EXPECT_EQ(m.NowMs(), c.totalMs);
    EXPECT_EQ(Log(m), c.sounded);
    EXPECT_EQ(m.machine().speakerHz, 0u);
  }
}

// 19 Hz is the lowest pitch that sounds. At 18 Hz or less nothing is recorded, yet the call still
// lasts its full time.
TEST(TonesTest, SingleTones) {
  struct Case {
    unsigned hz, ms;
    std::vector<Sounded> sounded;
  } const cases[] = {
      {18, 100, {}},
      {0, 40, {}},
      {19, 100, {{19, 0, 100}}},
      {65535, 5, {{65535, 0, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    TestMachine m;
    Tone(static_cast<std::uint16_t>(c.hz), static_cast<std::uint16_t>(c.ms));
    EXPECT_EQ(m.NowMs(), c.ms);
    EXPECT_EQ(Log(m), c.sounded);
    EXPECT_EQ(m.machine().speakerHz, 0u);
  }
}

TEST(TonesTest, ZeroLengthToneSwitchesOnAndOff) {
  TestMachine m;
  Tone(1000, 0);
  EXPECT_EQ(m.NowMs(), 0u);
  EXPECT_EQ(m.machine().speakerHz, 0u);
  // Both outcomes are accepted: no record at all, or a single one of zero length. What must hold
  // is that the speaker ends up off and no time passes.
  ASSERT_LE(m.Tones().size(), 1u);
  if (!m.Tones().empty()) {
    EXPECT_EQ(m.Tones()[0].hz, 1000u);
    EXPECT_EQ(m.Tones()[0].lengthMs, 0u);
  }
}

}  // namespace
}  // namespace tutor
