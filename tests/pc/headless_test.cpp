// The headless front end: screen dumps, the end of a script, the tone log
// and WAV, the virtual clock and time of day.
#include "pc/headless/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/frontends.h"
#include "pc/pc.h"
#include "pc/testing.h"

namespace {

namespace fs = std::filesystem;
using pc::testing::TestMachine;

// Reads in binary mode so that the bytes of a PNG compare exactly, its "\r\n" included. A file
// that cannot be opened gives an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The newline that ends a file adds no empty last line: "a\n\nb\n" gives "a", "" and "b". The line
// counts and indexes below rely on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HeadlessDump, TextRowsAttributesAndCursor) {
  TestMachine tm;
  pc::SetTextAttr(0x74);
  pc::GotoXY(1, 1);
  // Screen bytes are code page 437, where 0xA8 is ¿ and 0xA1 is í; the dump is UTF-8.
  pc::ConsoleWrite("\xa8S\xa1?");
  pc::GotoXY(80, 25);
  pc::SetCursorType(7, 8);
  auto lines = Lines(pc::headless::TextDump(tm.machine()));
  // 25 rows of characters, 25 rows of attributes and the cursor line: 25 + 25 + 1 = 51. The
  // attributes of text line n therefore stand at n + 25.
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[0], "¿Sí?" + std::string(76, ' '));
  EXPECT_EQ(lines[24], std::string(80, ' '));
  // Two hex digits for each cell: the four characters written carry 74, and the other 76 cells of
  // the row keep 07.
  std::string attrs = "74747474";
  for (int i = 0; i < 76; ++i) attrs += "07";
  EXPECT_EQ(lines[25], attrs);
  EXPECT_EQ(lines[50], "cursor 80 25 shape 7 8 mode 3 graphics 0");
}

TEST(HeadlessRun, AScriptThatRunsOutEndsTheRunAfterTheLastDump) {
  // mkdtemp writes the folder's name over the X's, so the pattern has to be a string of its own
  // that can be changed.
  std::string pattern = (fs::temp_directory_path() / "grafolin-headless-XXXXXX").string();
  fs::path dir = ::mkdtemp(pattern.data());
  pc::Options options;
  options.program = "test";
  options.dumpDir = dir.string();
  options.toneFile = (dir / "tones.txt").string();
  // The statement runs in a child process, so the end of the run does not end the tests. The files
  // in dir are all that comes back to the checks after it.
  EXPECT_EXIT(
      {
        pc::Machine machine;
        machine.SetFrontEnd(pc::MakeHeadlessFrontEnd(options));
        auto& frontEnd = static_cast<pc::headless::HeadlessFrontEnd&>(machine.Front());
        frontEnd.Script().Add({"a", 0});
        machine.MakeCurrent();
        pc::ConsoleWrite("one");
        pc::ReadKey();
        pc::ConsoleWrite(" two");
        pc::Sound(440);
        pc::Delay(30);
        pc::NoSound();
        machine.framebuffer.width = 4;
        machine.framebuffer.height = 2;
        machine.framebuffer.pixels.assign(8, 1);
        machine.graphicsShown = true;
        pc::ReadKey();  // nothing left: the run ends here
        std::exit(0);
      },
      ::testing::ExitedWithCode(pc::kExitScriptEnded), "");
  // Dumps are numbered by key waits: the first shows the screen before "a" is read, the second the
  // screen on which the script ran out.
  EXPECT_EQ(Lines(Slurp(dir / "00001.txt"))[0].substr(0, 4), "one ");
  EXPECT_EQ(Lines(Slurp(dir / "00002.txt"))[0].substr(0, 8), "one two ");
  EXPECT_FALSE(fs::exists(dir / "00003.txt"));
  EXPECT_FALSE(fs::exists(dir / "00001.png")) << "no graphics shown, no picture";
  EXPECT_EQ(Slurp(dir / "00002.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  // "one two" fills columns 1 to 7, which leaves the cursor at column 8. The graphics flag is 1
  // because the picture was switched on before the second wait.
  EXPECT_EQ(Lines(Slurp(dir / "00002.txt"))[50], "cursor 8 1 shape 6 7 mode 3 graphics 1");
  // Frequency, start and length in milliseconds. The start is 0 because the scripted key came
  // without any virtual time passing.
  EXPECT_EQ(Slurp(dir / "tones.txt"), "440 0 30\n");
  fs::remove_all(dir);
}

TEST(HeadlessRun, ADumpEventDumpsTheScreenWhileTheProgramRunsOn) {
  // A screen that never blocks for a key (an animation that polls) can be
  // seen only through a dump the script asks for.
  std::string pattern = (fs::temp_directory_path() / "grafolin-headless-XXXXXX").string();
  fs::path dir = ::mkdtemp(pattern.data());
  pc::Options options;
  options.program = "test";
  options.dumpDir = dir.string();
  EXPECT_EXIT(
      {
        pc::Machine machine;
        machine.SetFrontEnd(pc::MakeHeadlessFrontEnd(options));
        auto& frontEnd = static_cast<pc::headless::HeadlessFrontEnd&>(machine.Front());
        std::string error;
        if (!frontEnd.Script().AddText("wait 50\ndump\nwait 30\nkeys a\n", &error)) std::exit(1);
        machine.MakeCurrent();
        for (int step = 0; !pc::KeyPressed(); ++step) {
          // Steps print at 0, 20, 40 and 60 ms. The dump falls due at 50, inside the third delay,
          // and the key at 50 + 30 = 80, when the fourth delay ends; so the loop stops right after
          // the "!".
          pc::ConsoleWrite(step == 3 ? "!" : ".");
          pc::Delay(20);
        }
        pc::ReadKey();
        pc::ReadKey();  // nothing left: the run ends here
        std::exit(0);
      },
      ::testing::ExitedWithCode(pc::kExitScriptEnded), "");
  // Taken at 50 ms, after three steps, and named after the key waits so far;
  // the program ran on to its fourth step.
  EXPECT_EQ(Lines(Slurp(dir / "00000_001.txt"))[0].substr(0, 4), "... ");
  EXPECT_EQ(Lines(Slurp(dir / "00001.txt"))[0].substr(0, 4), "...!");
  // The script asks for one dump, so no second file of this kind may appear after the key wait.
  EXPECT_FALSE(fs::exists(dir / "00001_002.txt"));
  fs::remove_all(dir);
}

TEST(HeadlessRun, TheDumpFolderIsMadeWithItsParents) {
  std::string pattern = (fs::temp_directory_path() / "grafolin-dumpdir-XXXXXX").string();
  fs::path dir = ::mkdtemp(pattern.data());
  pc::Options options;
  options.program = "test";
  // Only dir exists at this point, so both "runs" and "first" have to be made.
  options.dumpDir = (dir / "runs" / "first").string();
  {
    // The block ends this machine and its front end before options is changed for the next one.
    pc::Machine machine;
    machine.SetFrontEnd(pc::MakeHeadlessFrontEnd(options));
    auto& frontEnd = static_cast<pc::headless::HeadlessFrontEnd&>(machine.Front());
    frontEnd.Script().Add({"a", 0});
    machine.MakeCurrent();
    pc::ConsoleWrite("hola");
    EXPECT_EQ(pc::ReadKey(), 'a');
  }
  EXPECT_EQ(Lines(Slurp(dir / "runs" / "first" / "00001.txt"))[0].substr(0, 4), "hola");
  // A folder that cannot be made is said once, and the front end refused.
  std::ofstream(dir / "taken") << "a file";
  // "taken" is a plain file, so no folder can be made below it, whatever rights the tests run
  // with.
  options.dumpDir = (dir / "taken" / "dumps").string();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(pc::MakeHeadlessFrontEnd(options), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot make the dump folder"), std::string::npos);
  fs::remove_all(dir);
}

TEST(HeadlessRun, AScriptFileThatDoesNotParseIsRefused) {
  std::string pattern = (fs::temp_directory_path() / "grafolin-script-XXXXXX").string();
  fs::path dir = ::mkdtemp(pattern.data());
  std::ofstream(dir / "bad.txt") << "keys a\npress b\n";
  pc::Options options;
  options.program = "test";
  options.scriptFile = (dir / "bad.txt").string();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(pc::MakeHeadlessFrontEnd(options), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("line 2: unknown event \"press\""),
            std::string::npos);
  // This file does not exist. The message is captured only to keep it out of the test output; what
  // counts is the refusal.
  options.scriptFile = (dir / "none.txt").string();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(pc::MakeHeadlessFrontEnd(options), nullptr);
  ::testing::internal::GetCapturedStderr();
  fs::remove_all(dir);
}

TEST(HeadlessSound, TonesAddUpExactlyAndLowFrequenciesAreSilent) {
  TestMachine tm;
  pc::Sound(440);
  pc::Delay(100);
  pc::Sound(880);
  pc::Delay(50);
  // The PC's timer divides about 1193182 Hz by a 16-bit count, so its lowest note lies a little
  // above 18 Hz.
  pc::Sound(18);  // cannot be reached: the speaker goes off
  pc::Delay(20);
  pc::Sound(440);
  pc::Sound(440);  // the same note again is one tone
  pc::Delay(10);
  pc::NoSound();
  pc::NoSound();
  const auto& tones = tm.Tones();
  // A new note closes the one before it: 440 Hz from 0 to 100 ms, 880 Hz to 150, silence to 170,
  // then 440 Hz to 180. The second NoSound finds nothing to close and adds no record.
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0].hz, 440u);
  EXPECT_EQ(tones[0].startMs, 0u);
  EXPECT_EQ(tones[0].lengthMs, 100u);
  EXPECT_EQ(tones[1].hz, 880u);
  EXPECT_EQ(tones[1].startMs, 100u);
  EXPECT_EQ(tones[1].lengthMs, 50u);
  EXPECT_EQ(tones[2].startMs, 170u);
  EXPECT_EQ(tones[2].lengthMs, 10u);
  EXPECT_EQ(tm.NowMs(), 180u);
  EXPECT_EQ(pc::Millis(), 180u);
}

TEST(HeadlessSound, WavIsASquareWaveBetweenSilences) {
  // Frequency, start, length: 1000 Hz from 10 to 20 ms in a recording of 30 ms.
  std::vector<pc::testing::ToneRecord> tones = {{1000, 10, 10}};
  auto wav = pc::headless::WavOf(tones, 30);
  // A 44-byte header, then 44100 * 0.030 = 1323 mono samples of two bytes each.
  ASSERT_EQ(wav.size(), 44u + 1323 * 2);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  // WAV numbers are little-endian. Offset 24 holds the sample rate and offset 40 the size of the
  // sample data in bytes.
  auto u32 = [&](std::size_t at) {
    return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24;
  };
  EXPECT_EQ(u32(24), 44100);
  EXPECT_EQ(wav[34], 16) << "bits per sample";
  EXPECT_EQ(u32(40), 1323 * 2);
  auto sample = [&](std::size_t i) {
    // The cast to 16 bits brings back the sign that the two joined bytes lose as an int.
    return static_cast<std::int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
  };
  // 10 ms are 441 samples, so the tone takes samples 441 to 881, with silence on both sides.
  for (std::size_t i = 0; i < 441; ++i) ASSERT_EQ(sample(i), 0) << i;
  int changes = 0;
  for (std::size_t i = 441; i < 882; ++i) {
    ASSERT_NE(sample(i), 0) << i;
    // The first sample of the tone follows silence and has no sign to compare with. Ten periods
    // are 20 half waves with 19 changes between them; one more or less is allowed because half a
    // period is 22.05 samples, not a whole number.
    if (i > 441 && (sample(i) > 0) != (sample(i - 1) > 0)) ++changes;
  }
  EXPECT_NEAR(changes, 19, 1) << "10 periods of 1000 Hz";
  for (std::size_t i = 882; i < 1323; ++i) ASSERT_EQ(sample(i), 0) << i;
}

TEST(HeadlessClock, TimeOfDayRunsWithTheVirtualClock) {
  TestMachine tm;
  auto t = pc::GetTime();
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.hundredths, 0);
  tm.SetTimeOfDay({23, 59, 59, 99});
  // 23:59:59.99 plus 25 ms is 15 ms past midnight: the day wraps, and 1.5 hundredths are cut to 1.
  pc::Delay(25);
  t = pc::GetTime();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 1);
}

TEST(HeadlessClock, BackToBackDelaysDoNotDrift) {
  TestMachine tm;
  // Any rounding within a single delay would add up over the hundred and miss 700.
  for (int i = 0; i < 100; ++i) pc::Delay(7);
  EXPECT_EQ(tm.NowMs(), 700u);
  // Retrace 49 falls at 49/70 s, exactly 700 ms, so the wait goes on to number 50 at 714.29 ms,
  // which reads as 714.
  pc::WaitRetrace();
  EXPECT_EQ(tm.NowMs(), 714u) << "the retrace after 700 ms falls at 50/70 s";
}

}  // namespace
