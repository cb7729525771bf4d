// The headless front end: virtual time that moves only when the program
// waits, scripted keys, dumps of the screen at each key wait, tone log and WAV.
#include "pc/headless/headless.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "pc/graphics/png.h"

namespace pc::headless {
namespace {

// Plain stdio here: the C++ streams would bring the whole locale machinery
// into the program, resident in every front end.
[[nodiscard]] bool WriteBytes(const std::string& path, const void* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && written;
}

bool ReadText(const std::string& path, std::string& text) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  const bool read = std::ferror(in) == 0;
  std::fclose(in);
  return read;
}

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::string TextDump(const Machine& machine) {
  const auto& mem = machine.ShownText();
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    std::string row;
    for (int c = 0; c < kColumns; ++c) row += static_cast<char>(mem[(r * kColumns + c) * 2]);
    out += Utf8FromCp437(row);
    out += '\n';
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      std::uint8_t a = mem[(r * kColumns + c) * 2 + 1];
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  out += "cursor " + std::to_string(machine.cursorColumn) + " " + std::to_string(machine.cursorRow) +
         " shape " + std::to_string(machine.cursorStart) + " " + std::to_string(machine.cursorEnd) +
         " mode " + std::to_string(machine.videoMode) + " graphics " + (machine.graphicsShown ? "1" : "0") +
         "\n";
  return out;
}

std::vector<std::uint8_t> WavOf(const std::vector<testing::ToneRecord>& tones, std::uint64_t endMs) {
  constexpr std::uint32_t kRate = 44100;
  constexpr std::int16_t kLevel = 8000;
  std::uint64_t samples = endMs * kRate / 1000;
  std::vector<std::uint8_t> out;
  out.reserve(44 + samples * 2);
  auto dataBytes = static_cast<std::uint32_t>(samples * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  std::size_t next = 0;
  double phase = 0;  // in periods; runs on across tones so they join cleanly
  for (std::uint64_t i = 0; i < samples; ++i) {
    std::uint64_t ms1000 = i * 1000;  // sample time in ms, times the rate
    while (next < tones.size() && (tones[next].startMs + tones[next].lengthMs) * kRate <= ms1000) ++next;
    std::int16_t value = 0;
    if (next < tones.size() && tones[next].startMs * kRate <= ms1000) {
      phase += static_cast<double>(tones[next].hz) / kRate;
      phase -= std::floor(phase);
      value = phase < 0.5 ? kLevel : static_cast<std::int16_t>(-kLevel);
    }
    PutLe(out, static_cast<std::uint16_t>(value), 2);
  }
  return out;
}

HeadlessFrontEnd::HeadlessFrontEnd(const Options& options, ScriptEnd scriptEnd)
    : options_(options), scriptEnd_(scriptEnd), timeOfDay_(options.timeOfDay) {}

void HeadlessFrontEnd::Present(const Machine&) {}

void HeadlessFrontEnd::SetWatchdog(std::uint64_t keyMicros, std::uint64_t graceMicros) {
  keyLimit_ = keyMicros;
  graceLimit_ = graceMicros;
  watchedQueue_ = 0;
  waitingSince_ = idleSince_ = now_;
  idle_ = false;
}

// Called at every pump, before and after delivery: virtual time moves only
// in waits, and every wait pumps, so a program that stops taking its keys is
// seen here.
void HeadlessFrontEnd::Watch(const Machine& machine) {
  if (keyLimit_ == 0) return;
  const std::size_t queued = machine.keys.size();
  // The clock restarts when the queue empties, shrinks, or fills from empty.
  if (queued == 0 || queued < watchedQueue_ || watchedQueue_ == 0) waitingSince_ = now_;
  watchedQueue_ = queued;
  if (queued > 0 && now_ - waitingSince_ > keyLimit_) {
    throw testing::KeyTimeExceeded{now_ / 1000, (now_ - waitingSince_) / 1000};
  }
  const bool nothingLeft = queued == 0 && script_.Pending() == 0;
  if (!nothingLeft) {
    idle_ = false;
  } else if (!idle_) {
    idle_ = true;
    idleSince_ = now_;
  } else if (now_ - idleSince_ > graceLimit_) {
    throw testing::ScriptEnded{};
  }
}

void HeadlessFrontEnd::Pump(Machine& machine, int timeoutMs) {
  if (feeder_ && script_.Pending() == 0) feeder_();
  Watch(machine);
  if (timeoutMs < 0) {
    // A blocking wait for a key: dump the screen, then the next event comes
    // (at its due time, if that is still ahead).
    ++keyWaits_;
    if (keyWaitHook_) keyWaitHook_(machine);
    WriteDump(machine);
    auto due = script_.NextDue();
    if (!due) {
      if (scriptEnd_ == ScriptEnd::kThrow) throw testing::ScriptEnded{};
      Shutdown(machine, true);
      std::fflush(stdout);
      std::exit(kExitScriptEnded);
    }
    if (*due > now_) now_ = *due;
    if (script_.DeliverNext(machine, now_)) WriteDump(machine, true);
    Watch(machine);
    return;
  }
  std::uint64_t until = now_ + static_cast<std::uint64_t>(timeoutMs) * 1000;
  auto due = script_.NextDue();
  if (due && *due <= until) {
    if (*due > now_) now_ = *due;
    if (script_.DeliverNext(machine, now_)) WriteDump(machine, true);
  } else {
    now_ = until;
  }
  Watch(machine);
}

void HeadlessFrontEnd::SleepUntil(std::uint64_t micros) {
  if (micros > now_) now_ = micros;
}

TimeOfDay HeadlessFrontEnd::LocalTime() {
  const TimeOfDay& t = timeOfDay_;
  std::uint64_t hundredths = ((static_cast<std::uint64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 100 +
                             t.hundredths + now_ / 10'000;
  hundredths %= 24ull * 60 * 60 * 100;
  TimeOfDay out;
  out.hundredths = static_cast<int>(hundredths % 100);
  out.second = static_cast<int>(hundredths / 100 % 60);
  out.minute = static_cast<int>(hundredths / 6000 % 60);
  out.hour = static_cast<int>(hundredths / 360000);
  return out;
}

void HeadlessFrontEnd::CloseTone() {
  if (!toneOpen_) return;
  tones_.back().lengthMs = now_ / 1000 - toneStart_ / 1000;
  toneOpen_ = false;
}

void HeadlessFrontEnd::SpeakerOn(unsigned hz) {
  if (toneOpen_ && tones_.back().hz == hz) return;
  CloseTone();
  tones_.push_back(testing::ToneRecord{hz, now_ / 1000, 0});
  toneOpen_ = true;
  toneStart_ = now_;
}

void HeadlessFrontEnd::SpeakerOff() { CloseTone(); }

void HeadlessFrontEnd::WriteDump(const Machine& machine, bool asked) {
  if (options_.dumpDir.empty()) return;
  // A dump the script asks for is named after the last key wait, so the
  // dumps sort in the order they were taken.
  char stem[24];
  if (asked) {
    std::snprintf(stem, sizeof stem, "%05d_%03d", keyWaits_, ++askedDumps_);
  } else {
    std::snprintf(stem, sizeof stem, "%05d", keyWaits_);
  }
  std::string base = options_.dumpDir + "/" + stem;
  std::string text = TextDump(machine);
  if (!WriteBytes(base + ".txt", text.data(), text.size())) {
    std::fprintf(stderr, "%s: cannot write the dump %s.txt\n", options_.program.c_str(), base.c_str());
  }
  if (machine.graphicsShown && !WritePng(base + ".png", machine.framebuffer)) {
    std::fprintf(stderr, "%s: cannot write the dump %s.png\n", options_.program.c_str(), base.c_str());
  }
}

void HeadlessFrontEnd::Shutdown(const Machine&, bool) {
  if (shutDown_) return;
  shutDown_ = true;
  CloseTone();
  if (!options_.toneFile.empty()) {
    std::string log;
    for (const auto& t : tones_) {
      log += std::to_string(t.hz) + " " + std::to_string(t.startMs) + " " + std::to_string(t.lengthMs) + "\n";
    }
    if (!WriteBytes(options_.toneFile, log.data(), log.size())) {
      std::fprintf(stderr, "%s: cannot write %s\n", options_.program.c_str(), options_.toneFile.c_str());
    }
  }
  if (!options_.wavFile.empty()) {
    auto wav = WavOf(tones_, now_ / 1000);
    if (!WriteBytes(options_.wavFile, wav.data(), wav.size())) {
      std::fprintf(stderr, "%s: cannot write %s\n", options_.program.c_str(), options_.wavFile.c_str());
    }
  }
}

}  // namespace pc::headless

namespace pc {

std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(const Options& options) {
  if (!options.dumpDir.empty()) {
    // The dump folder is made with its parents; one that cannot be made is
    // said once, here, rather than at every dump.
    std::error_code error;
    std::filesystem::create_directories(options.dumpDir, error);
    if (error || !std::filesystem::is_directory(options.dumpDir, error)) {
      std::fprintf(stderr, "%s: cannot make the dump folder %s: %s\n", options.program.c_str(),
                   options.dumpDir.c_str(), error ? error.message().c_str() : "a file has that name");
      return nullptr;
    }
  }
  auto frontEnd =
      std::make_unique<headless::HeadlessFrontEnd>(options, headless::HeadlessFrontEnd::ScriptEnd::kExit);
  if (!options.scriptFile.empty()) {
    std::string text;
    if (!headless::ReadText(options.scriptFile, text)) {
      std::fprintf(stderr, "%s: cannot read the script %s\n", options.program.c_str(),
                   options.scriptFile.c_str());
      return nullptr;
    }
    std::string error;
    if (!frontEnd->Script().AddText(text, &error)) {
      std::fprintf(stderr, "%s: %s: %s\n", options.program.c_str(), options.scriptFile.c_str(),
                   error.c_str());
      return nullptr;
    }
  }
  return frontEnd;
}

}  // namespace pc
