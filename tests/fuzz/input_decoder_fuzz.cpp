// The terminal's input decoder: fuzzed terminal bytes, decoded whole and in
// two reads as the terminal front end feeds them, must give the same keys,
// consume everything once flushed, and give only well-formed keys (a zero
// is always the first byte of an extended key with a known scan code).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/pc.h"
#include "pc/terminal/input_decoder.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "input decoder: %s\n", what);
  std::abort();
}

bool KnownScan(std::uint8_t code) {
  return (code >= pc::scan::F1 && code <= pc::scan::F10) || code == pc::scan::Home || code == pc::scan::Up ||
         code == pc::scan::PgUp || code == pc::scan::Left || code == pc::scan::Right ||
         code == pc::scan::End || code == pc::scan::Down || code == pc::scan::PgDn || code == pc::scan::Ins ||
         code == pc::scan::Del || code == 3 /* Ctrl+@ */ || code == 15 /* Shift+Tab */ || code == 133 ||
         code == 134 /* F11, F12 */;
}

void CheckKeys(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '\0') continue;
    if (i + 1 >= keys.size() || !KnownScan(static_cast<std::uint8_t>(keys[i + 1]))) {
      Fail("a zero byte that is no extended key");
    }
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const pc::terminal::DecodedInput whole = pc::terminal::DecodeInput(bytes, true);
  if (whole.consumed != bytes.size()) Fail("a flushed decode left bytes");
  CheckKeys(whole.keys);

  const pc::terminal::DecodedInput waiting = pc::terminal::DecodeInput(bytes, false);
  if (waiting.consumed > bytes.size()) Fail("consumed more than given");
  if (whole.keys.compare(0, waiting.keys.size(), waiting.keys) != 0) {
    Fail("keys decoded before the flush differ from the flushed ones");
  }

  // Two reads split where the first byte says, the rest kept for the second.
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  std::string pending = bytes.substr(0, cut);
  const pc::terminal::DecodedInput first = pc::terminal::DecodeInput(pending, false);
  pending.erase(0, first.consumed);
  pending += bytes.substr(cut);
  const pc::terminal::DecodedInput second = pc::terminal::DecodeInput(pending, true);
  if (first.keys + second.keys != whole.keys) Fail("two reads give other keys than one");
  return 0;
}
