// The speaker's square wave as samples, the timing of tone changes inside an
// audio buffer, and opening the SDL device where there may be none.
#if defined(GRAFOLIN_WITH_SDL)
#include "pc/sound/speaker.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "pc/sound/square_wave.h"

namespace pc {
namespace {

std::vector<std::int16_t> Samples(SquareWave& wave, std::size_t n) {
  std::vector<std::int16_t> out(n);
  wave.Fill(out);
  return out;
}

int RisingEdges(const std::vector<std::int16_t>& samples) {
  int edges = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) edges += samples[i - 1] < 0 && samples[i] > 0;
  return edges;
}

TEST(SquareWave, OneSecondHoldsTheFrequencysPeriodsAtHalfDuty) {
  for (unsigned hz : {19u, 130u, 441u, 1000u, 2400u, 7200u}) {
    SquareWave wave;
    wave.SetFrequency(hz);
    const auto samples = Samples(wave, kSpeakerSampleRate);
    EXPECT_NEAR(RisingEdges(samples), static_cast<int>(hz), 1) << hz << " Hz";
    int high = 0;
    for (std::int16_t s : samples) {
      ASSERT_TRUE(s == kSpeakerAmplitude || s == -kSpeakerAmplitude) << hz << " Hz";
      high += s > 0;
    }
    // Sampling costs a period at most one sample of its balance.
    EXPECT_NEAR(high, kSpeakerSampleRate / 2, static_cast<int>(hz)) << hz << " Hz";
  }
}

TEST(SquareWave, SilenceIsZeroAndTheWaveDoesNotRestartWhenRetuned) {
  SquareWave wave;
  EXPECT_EQ(Samples(wave, 64), std::vector<std::int16_t>(64, 0));

  // Cut into pieces, with retuning to the same frequency in between, the wave
  // is the same as in one piece.
  SquareWave whole, pieces;
  whole.SetFrequency(441);
  pieces.SetFrequency(441);
  const auto expected = Samples(whole, 1000);
  std::vector<std::int16_t> joined;
  for (std::size_t n : {7u, 150u, 1u, 342u, 500u}) {
    const auto part = Samples(pieces, n);
    joined.insert(joined.end(), part.begin(), part.end());
    pieces.SetFrequency(441);
  }
  EXPECT_EQ(joined, expected);

  // 75 samples of 441 Hz stand in the low half of the period; a new tone goes
  // on from there instead of jumping back to the start of a period.
  SquareWave retuned;
  retuned.SetFrequency(441);
  Samples(retuned, 75);
  retuned.SetFrequency(882);
  EXPECT_LT(Samples(retuned, 1)[0], 0);
}

TEST(SpeakerTiming, ChangesLandOnTheirSampleSoShortTonesKeepTheirLength) {
  const std::uint64_t start = 5'000'000;
  std::deque<SpeakerChange> changes = {
      {start - 2'000, 300},    // older than the buffer: applies at its first sample
      {start + 1'000, 0},      // 1 ms: sample 44
      {start + 10'000, 1000},  // 10 ms: sample 441
      {start + 13'000, 0},     // a 3 ms tone: ends at sample 573
      {start + 50'000, 440},   // past the buffer's end: stays queued
  };
  SquareWave wave;
  std::vector<std::int16_t> out(1024);
  RenderSpeaker(wave, changes, start, out);
  auto sounding = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (out[i] == 0) return false;
    }
    return true;
  };
  auto silent = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (out[i] != 0) return false;
    }
    return true;
  };
  EXPECT_TRUE(sounding(0, 44));
  EXPECT_TRUE(silent(44, 441));
  EXPECT_TRUE(sounding(441, 573));
  EXPECT_TRUE(silent(573, 1024));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes.front().hz, 440u);
}

TEST(SpeakerDevice, OpensOnTheDummyDriverOrReportsThatThereIsNone) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (int round = 0; round < 2; ++round) {  // a second opening after a close works too
    std::string note;
    std::unique_ptr<SpeakerDevice> speaker = OpenSpeakerDevice(false, note);
    if (!speaker) {
      EXPECT_FALSE(note.empty());
      EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "a failed opening leaves SDL audio closed";
      continue;
    }
    speaker->On(440);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    speaker->On(880);
    speaker->Off();
    speaker.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  unsetenv("SDL_AUDIODRIVER");
}

// Without a device the audio libraries' search stays off standard error: one
// line says there is no sound, and only a verbose note carries their report.
TEST(SpeakerDevice, WithoutADeviceSaysSoInOneLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  for (bool verbose : {false, true}) {
    std::string note;
    testing::internal::CaptureStderr();
    std::unique_ptr<SpeakerDevice> speaker = OpenSpeakerDevice(verbose, note);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(speaker, nullptr);
    EXPECT_EQ(printed, "");
    const std::string first = note.substr(0, note.find('\n'));
    EXPECT_EQ(first, "no sound device: the speaker is silent") << note;
    EXPECT_EQ(note.find("SDL: ") != std::string::npos, verbose) << note;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace pc
#endif
