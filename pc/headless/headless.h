// The headless front end: no display, a virtual clock, keys from a script,
// screen dumps at each key wait, and a log (and WAV file) of what sounded.
// TestMachine runs the same front end in-process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/frontends.h"
#include "pc/headless/script.h"
#include "pc/machine.h"
#include "pc/testing.h"

namespace pc::headless {

// The text dump of the shown screen: 25 rows of UTF-8 characters, 25 rows of
// 160 hex digits (the attributes), then "cursor C R shape S E mode M
// graphics G".
std::string TextDump(const Machine& machine);

// A 44100 Hz 16-bit mono WAV of square waves for the tones, silence between
// them, lasting until `endMs`.
std::vector<std::uint8_t> WavOf(const std::vector<testing::ToneRecord>& tones, std::uint64_t endMs);

class HeadlessFrontEnd : public FrontEnd {
 public:
  // What a key wait does when the script has run out: end the process with
  // kExitScriptEnded (a headless run) or throw testing::ScriptEnded (tests).
  enum class ScriptEnd { kExit, kThrow };

  HeadlessFrontEnd(const Options& options, ScriptEnd scriptEnd);

  const char* Name() const override { return "headless"; }
  void Present(const Machine& machine) override;
  void Pump(Machine& machine, int timeoutMs) override;
  std::uint64_t NowMicros() override { return now_; }
  void SleepUntil(std::uint64_t micros) override;
  TimeOfDay LocalTime() override;
  void SpeakerOn(unsigned hz) override;
  void SpeakerOff() override;
  void Shutdown(const Machine& machine, bool keepScreen) override;

  KeyScript& Script() { return script_; }
  const std::vector<testing::ToneRecord>& Tones() const { return tones_; }
  int KeyWaits() const { return keyWaits_; }
  void SetTimeOfDay(TimeOfDay t) { timeOfDay_ = t; }
  // The watchdog of TestMachine::LimitKeyTime (microseconds; 0: off).
  void SetWatchdog(std::uint64_t keyMicros, std::uint64_t graceMicros);
  void SetKeyWaitHook(std::function<void(const Machine&)> hook) { keyWaitHook_ = std::move(hook); }
  void SetFeeder(std::function<void()> feeder) { feeder_ = std::move(feeder); }

 private:
  void WriteDump(const Machine& machine, bool asked = false);
  void CloseTone();
  void Watch(const Machine& machine);

  Options options_;
  ScriptEnd scriptEnd_;
  KeyScript script_;
  std::uint64_t now_ = 0;
  TimeOfDay timeOfDay_;
  std::vector<testing::ToneRecord> tones_;
  bool toneOpen_ = false;
  std::uint64_t toneStart_ = 0;
  int keyWaits_ = 0;
  int askedDumps_ = 0;
  bool shutDown_ = false;
  // Watchdog: since when keys have waited untaken, and since when nothing
  // has been left to type.
  std::uint64_t keyLimit_ = 0;
  std::uint64_t graceLimit_ = 0;
  std::size_t watchedQueue_ = 0;
  std::uint64_t waitingSince_ = 0;
  std::uint64_t idleSince_ = 0;
  bool idle_ = false;
  std::function<void(const Machine&)> keyWaitHook_;
  std::function<void()> feeder_;
};

}  // namespace pc::headless
