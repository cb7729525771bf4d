// The headless key scripts: the fuzzed text is parsed; a script that parses
// is typed into a machine and read back with polls, delays and blocking
// reads, and must give exactly its keys, in order, at their times.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "pc/headless/script.h"
#include "pc/pc.h"
#include "pc/testing.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key script: %s\n", what);
  std::abort();
}

// The waits before the last event, added up apart from the parser (in
// 64 bits), from a script that parsed.
std::uint64_t WaitsBeforeLastEvent(std::string_view text) {
  std::uint64_t total = 0, pending = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    if (line.rfind("wait", 0) == 0 && line.size() > 4 && (line[4] == ' ' || line[4] == '\t')) {
      pending += std::strtoull(std::string(line.substr(5)).c_str(), nullptr, 10);
    } else if (line.rfind("key", 0) == 0) {
      total += pending;
      pending = 0;
    }
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::deque<pc::headless::ScriptEvent> events;
  std::string error;
  if (!pc::headless::ParseScript(text, events, &error)) {
    if (!events.empty()) Fail("a script with a fault appended events");
    if (error.rfind("line ", 0) != 0) Fail("a fault without its line");
    return 0;
  }
  std::string expected;
  std::uint64_t totalWaitMs = 0;
  for (const auto& event : events) {
    if (event.keys.empty()) Fail("an event without keys");
    expected += event.keys;
    totalWaitMs += event.afterMs;
  }
  if (expected.size() > 100000) return 0;

  pc::testing::TestMachine machine;
  machine.Script(text);
  std::string got;
  try {
    for (;;) {
      // Polls and delays take keys that are due; a blocking read takes the next.
      if (got.size() % 3 == 1) pc::Delay(7);
      if (got.size() % 5 == 2) pc::KeyPressed();
      got += static_cast<char>(pc::ReadKey());
      if (got.size() > expected.size()) Fail("more keys than the script holds");
    }
  } catch (const pc::testing::ScriptEnded&) {
  }
  if (got != expected) Fail("the keys read differ from the script's");
  // Waits add up: the last key cannot come before the sum of the waits.
  if (machine.NowMs() < totalWaitMs || machine.NowMs() < WaitsBeforeLastEvent(text)) {
    Fail("the clock is behind the script's waits");
  }
  return 0;
}
