// The speaker's square wave as samples, the timing of tone changes inside an
// audio buffer, real tones through ALSA's file device, and opening a device
// where there may be none.
#if defined(GRAFOLIN_WITH_SDL)
#include "pc/sound/speaker.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// ALSA's default device as the test sets it in a configuration of its own
// (ALSA_CONFIG_PATH), so no sound card is needed nor used.
class AlsaDevice {
 public:
  explicit AlsaDevice(const std::string& definition) {
    std::string pattern = (std::filesystem::temp_directory_path() / "grafolin-alsa-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    raw_ = dir_ / "speaker.raw";
    std::string text = definition;
    for (std::size_t at; (at = text.find("@RAW@")) != std::string::npos;) text.replace(at, 5, raw_.string());
    std::ofstream(dir_ / "asound.conf") << text;
    setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
  }
  ~AlsaDevice() {
    unsetenv("ALSA_CONFIG_PATH");
    std::filesystem::remove_all(dir_);
  }
  // Where the file device writes.
  const std::filesystem::path& Raw() const { return raw_; }
  // Everything played, as raw samples of 16 bits, 44100 a second.
  std::vector<std::int16_t> Played() const {
    std::ifstream in(raw_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

 private:
  std::filesystem::path dir_, raw_;
};

// A device that writes what it plays into a file; the null device under it
// takes the data as fast as it comes, so the speaker must keep its own pace.
const char* const kFileDevice =
    "pcm.!default { type file slave.pcm \"sink\" file \"@RAW@\" format \"raw\" }\n"
    "pcm.sink { type null }\n";
// A device ALSA cannot open.
const char* const kMissingDevice = "pcm.!default { type hw card 99 }\n";

std::uint64_t Micros() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Stretches of sound between silences: (first sample, length).
std::vector<std::pair<std::size_t, std::size_t>> Tones(const std::vector<std::int16_t>& samples) {
  std::vector<std::pair<std::size_t, std::size_t>> tones;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    std::size_t end = i;
    while (end < samples.size() && samples[end] != 0) ++end;
    tones.emplace_back(i, end - i);
    i = end;
  }
  return tones;
}

// Each tone asked for is in the file at its frequency and as long as the
// time between On and Off, however short: the stamps fall between the
// clock readings around each call.
TEST(AlsaSpeaker, TonesReachTheDeviceAtTheirFrequencyAndLength) {
  struct Case {
    unsigned hz;
    int ms;
  };
  const Case cases[] = {{440, 120}, {1000, 20}, {170, 10}, {2000, 3}, {3000, 3}};
  AlsaDevice device(kFileDevice);
  struct Asked {
    unsigned hz;
    std::uint64_t shortest, longest;  // microseconds between the two stamps
  };
  std::vector<Asked> asked;
  {
    std::string note;
    std::unique_ptr<SpeakerDevice> speaker = OpenSpeakerDevice(true, note);
    ASSERT_NE(speaker, nullptr) << note;
    EXPECT_EQ(note, "");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "ALSA plays, SDL2 audio stays closed";
    for (const Case& c : cases) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      const std::uint64_t t0 = Micros();
      speaker->On(c.hz);
      const std::uint64_t t1 = Micros();
      std::this_thread::sleep_for(std::chrono::milliseconds(c.ms));
      const std::uint64_t t2 = Micros();
      speaker->Off();
      const std::uint64_t t3 = Micros();
      asked.push_back({c.hz, t2 - t1, t3 - t0});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }  // closing the device writes the rest of the file
  const auto samples = device.Played();
  const auto tones = Tones(samples);
  ASSERT_EQ(tones.size(), asked.size());
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const auto [first, length] = tones[i];
    const Asked& a = asked[i];
    SCOPED_TRACE(std::to_string(a.hz) + " Hz, between " + std::to_string(a.shortest) + " and " +
                 std::to_string(a.longest) + " us");
    // Each change lands on a whole sample: one sample either way.
    EXPECT_GE(length + 1, a.shortest * kSpeakerSampleRate / 1'000'000);
    EXPECT_LE(length, a.longest * kSpeakerSampleRate / 1'000'000 + 1);
    int edges = 0;
    for (std::size_t s = first + 1; s < first + length; ++s) {
      ASSERT_TRUE(samples[s] == kSpeakerAmplitude || samples[s] == -kSpeakerAmplitude);
      edges += samples[s - 1] < 0 && samples[s] > 0;
    }
    EXPECT_NEAR(edges, static_cast<double>(a.hz) * static_cast<double>(length) / kSpeakerSampleRate, 1.0);
  }
}

// Wake-ups of the process's threads other than this one (the speaker's).
long OtherThreadsWakeUps() {
  long total = 0;
  const std::string self = std::to_string(::gettid());
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (const dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.' || self == task->d_name) continue;
    std::ifstream status(std::string("/proc/self/task/") + task->d_name + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos)
        total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  ::closedir(tasks);
  return total;
}

// Open, the device wakes the process at every period; 2 s after the last
// tone it is closed and nothing wakes, until the next tone opens it again.
TEST(AlsaSpeaker, SleepsAfterTheSilenceAndWakesForTheNextTone) {
  AlsaDevice device(kFileDevice);
  std::string note;
  std::unique_ptr<SpeakerDevice> speaker = OpenSpeakerDevice(false, note);
  ASSERT_NE(speaker, nullptr) << note;
  speaker->On(500);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  speaker->Off();
  const long open = OtherThreadsWakeUps();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(OtherThreadsWakeUps(), open) << "an open device is written to";

  const std::uint64_t off = Micros();
  bool quiet = false;
  while (!quiet && Micros() - off < 15'000'000) {
    const long before = OtherThreadsWakeUps();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    quiet = OtherThreadsWakeUps() == before;
  }
  ASSERT_TRUE(quiet) << "the speaker's thread still wakes 15 s after the last tone";
  EXPECT_GE(Micros() - off, 2'000'000u) << "closed before 2 s of silence";
  const long asleep = OtherThreadsWakeUps();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(OtherThreadsWakeUps(), asleep);

  speaker->On(880);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  speaker->Off();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  speaker.reset();
  const auto samples = device.Played();
  const auto tones = Tones(samples);
  ASSERT_FALSE(tones.empty()) << "the tone after the silence reached the device";
  const auto [first, length] = tones.back();
  EXPECT_GE(length, 40u * kSpeakerSampleRate / 1000 - 1);
  int edges = 0;
  for (std::size_t s = first + 1; s < first + length; ++s) edges += samples[s - 1] < 0 && samples[s] > 0;
  EXPECT_NEAR(edges, 880.0 * static_cast<double>(length) / kSpeakerSampleRate, 1.0);
}

// Where ALSA's device cannot be opened, SDL2 audio is tried: here its dummy
// driver, when this build of SDL has it.
TEST(SpeakerDevice, FallsBackToSdlWhereAlsaHasNoDevice) {
  AlsaDevice device(kMissingDevice);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (int round = 0; round < 2; ++round) {  // a second opening after a close works too
    std::string note;
    std::unique_ptr<SpeakerDevice> speaker = OpenSpeakerDevice(false, note);
    if (!speaker) {
      EXPECT_FALSE(note.empty());
      EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "a failed opening leaves SDL audio closed";
      continue;
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL2 audio plays";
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
  AlsaDevice device(kMissingDevice);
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
    EXPECT_EQ(note.find("ALSA: cannot open the device \"default\"") != std::string::npos, verbose) << note;
    EXPECT_EQ(note.find("ALSA lib ") != std::string::npos, verbose) << note;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  unsetenv("SDL_AUDIODRIVER");
}

// Where ALSA has no device, SDL2 (about 5 MiB with what it loads) is tried
// only when it could reach a sound ALSA did not: here a sound server's socket
// in the runtime folder.
TEST(SpeakerDevice, TriesSdlOnlyWhereASoundServerCouldAnswer) {
  if (std::filesystem::exists("/dev/dsp") || std::filesystem::exists("/run/pulse/native")) {
    GTEST_SKIP() << "this machine has a sound device for SDL2 outside the runtime folder";
  }
  AlsaDevice device(kMissingDevice);
  std::string pattern = (std::filesystem::temp_directory_path() / "grafolin-runtime-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path runtime = pattern;
  const char* pulse = std::getenv("PULSE_SERVER");
  const std::string pulseWas = pulse != nullptr ? pulse : "";
  unsetenv("PULSE_SERVER");
  unsetenv("SDL_AUDIODRIVER");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  for (bool server : {false, true}) {
    if (server) {
      std::filesystem::create_directories(runtime / "pulse");
      std::ofstream(runtime / "pulse" / "native") << "";
    }
    std::string note;
    std::unique_ptr<SpeakerDevice> speaker = OpenSpeakerDevice(true, note);
    EXPECT_EQ(speaker, nullptr);
    EXPECT_EQ(note.substr(0, note.find('\n')), "no sound device: the speaker is silent") << note;
    EXPECT_EQ(note.find("SDL2 audio not tried") == std::string::npos, server) << note;
  }
  unsetenv("XDG_RUNTIME_DIR");
  if (pulse != nullptr) setenv("PULSE_SERVER", pulseWas.c_str(), 1);
  std::filesystem::remove_all(runtime);
}

// The file device writing into a FIFO stands for a device that does not
// answer: with no reader its opening never returns, and with a reader that
// never reads its writes stop once the pipe is full (0.7 s of sound). The
// speaker's On and Off return at once all the same, and Stop within its
// time-out; standard error, caught while the device opens, is given back.
TEST(Speaker, ADeviceThatDoesNotAnswerHoldsNeitherTheTonesNorTheEnd) {
  struct Case {
    const char* what;
    bool reader;
    const char* note;  // once the speaker has given up, or played
  };
  const Case cases[] = {
      {"no reader", false,
       "no sound device: the sound device did not answer within 2 s; the speaker is silent"},
      {"a reader that never reads", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AlsaDevice device(kFileDevice);
    ASSERT_EQ(::mkfifo(device.Raw().c_str(), 0600), 0);
    // Left open to the end of the process: a writer that wakes later finds
    // a reader, never a broken pipe.
    if (c.reader) {
      ASSERT_GE(::open(device.Raw().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0);
    }
    Speaker speaker(false);
    std::uint64_t slowest = 0;
    const std::uint64_t start = Micros();
    while (Micros() - start < 2'500'000) {
      for (unsigned hz : {440u, 0u}) {
        const std::uint64_t t0 = Micros();
        if (hz != 0) {
          speaker.On(hz);
        } else {
          speaker.Off();
        }
        slowest = std::max(slowest, Micros() - t0);
        std::this_thread::sleep_for(std::chrono::milliseconds(hz != 0 ? 200 : 20));
      }
    }
    EXPECT_LT(slowest, 50'000u) << "a tone waited for the device";
    EXPECT_EQ(speaker.Note(), c.note);
    const std::uint64_t t0 = Micros();
    EXPECT_EQ(speaker.Stop(), c.note);
    EXPECT_LT(Micros() - t0, kSpeakerStopTimeoutMicros + 200'000) << "the end waited for the device";
    char target[256] = {};
    ASSERT_GT(::readlink("/proc/self/fd/2", target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target).find("grafolin-stderr"), std::string::npos)
        << "standard error is still caught";
  }
}

// Where the device opens at once the tones sound as OpenSpeakerDevice's do:
// the speaker's thread hands each change on with the time it was made.
TEST(Speaker, TonesThroughTheSpeakersThreadKeepTheirLength) {
  AlsaDevice device(kFileDevice);
  std::uint64_t shortest = 0;
  {
    Speaker speaker(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    speaker.On(1000);
    const std::uint64_t t1 = Micros();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    shortest = Micros() - t1;
    speaker.Off();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(speaker.Stop(), "");
  }
  const auto tones = Tones(device.Played());
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_GE(tones[0].second + 1, shortest * kSpeakerSampleRate / 1'000'000);
  EXPECT_LE(tones[0].second, (shortest + 5'000) * kSpeakerSampleRate / 1'000'000);
}

}  // namespace
}  // namespace pc
#endif
