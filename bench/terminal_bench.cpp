// Timing of the terminal front end's pure parts: bringing the terminal up to
// date after one changed cell and after a whole new page, and decoding input.
#include <benchmark/benchmark.h>

#include "pc/terminal/input_decoder.h"
#include "pc/terminal/screen_writer.h"

namespace {

using pc::terminal::ScreenWriter;
using pc::terminal::TextFrame;

// Cells are two bytes, a letter and its attribute, so a row is 160 bytes and the attribute
// alternates by row. Pages whose seeds differ by one differ in every letter but in no attribute.
TextFrame Page(std::uint8_t seed) {
  TextFrame f;
  for (std::size_t i = 0; i < pc::kScreenBytes; i += 2) {
    f.cells[i] = static_cast<std::uint8_t>('a' + (i / 2 + seed) % 26);
    f.cells[i + 1] = (i / 160) % 2 ? 0x1F : 0x74;
  }
  return f;
}

void OneCellChanged(benchmark::State& state) {
  ScreenWriter writer(true);
  TextFrame f = Page(0);
  // The full first page is written outside the loop, so the timed updates carry a single cell.
  writer.Update(f);
  std::size_t bytes = 0;
  std::uint8_t ch = 'A';
  for (auto _ : state) {
    // Byte 2000 is the character at row 12, column 40; flipping it between A and B gives every
    // iteration a real change.
    f.cells[2 * (12 * 80 + 40)] = ch = ch == 'A' ? 'B' : 'A';
    bytes = writer.Update(f).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(OneCellChanged);

void WholePageChanged(benchmark::State& state) {
  ScreenWriter writer(true);
  TextFrame pages[2] = {Page(0), Page(1)};
  std::size_t bytes = 0;
  int n = 0;
  for (auto _ : state) bytes = writer.Update(pages[n++ % 2]).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WholePageChanged);

void DecodeTypedText(benchmark::State& state) {
  std::string input;
  // Each copy mixes accented letters, two escape sequences and plain text.
  for (int i = 0; i < 100; ++i) input += "ñá\x1b[A\x1bOPhola";
  for (auto _ : state) benchmark::DoNotOptimize(pc::terminal::DecodeInput(input, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(DecodeTypedText);

}  // namespace
