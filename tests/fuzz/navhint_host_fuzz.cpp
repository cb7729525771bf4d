// navhint's whole host side on fuzzed events: the programs' output (through
// the mode scanner and the scroll-off shortcut, as the main loop feeds it),
// typed bytes decoded into keys for the banner, resizes to any size, timer
// ticks, stops and redraws, and rendering into the terminal writer. Nothing
// may crash, hang or touch memory outside its buffers, and every cell must
// stay readable.
//
// The input is a list of events, each an opcode byte and its operands:
//   0-2  output: a length byte (op 2: times 64), then that many bytes
//   3    typed bytes: a length byte, then the bytes (odd length: flushed)
//   4    resize: a column byte and a row byte (255: a huge size; rows at
//        most 40 with huge columns)
//   5    a timer tick
//   6    render, the writer reset as after a resize when the operand is odd
//   7    the terminal stopped and taken again: modes suspended, all redrawn
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "navhint/banner.h"
#include "navhint/host/mode_mirror.h"
#include "navhint/host/screen_model.h"
#include "navhint/host/terminal_writer.h"
#include "navhint/key_decoder.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "navhint host: %s\n", what);
  std::abort();
}

class Events {
 public:
  Events(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(std::size_t n) {
    n = std::min(n, size_ - at_);
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

int SizeFrom(std::uint8_t b, int huge) { return b == 255 ? huge : b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Events events(data, size);
  navhint::HostScreen screen(80, 25, (size & 1) != 0);
  navhint::ResidentBanner banner(screen);
  banner.Start();
  navhint::TerminalWriter writer;
  writer.Reset(screen.columns(), screen.rows(), true);
  navhint::ModeMirror modes;
  std::vector<std::uint8_t> typed;
  std::vector<navhint::BiosKey> keys;
  std::string out;
  while (events.More()) {
    const std::uint8_t op = events.Byte() % 8;
    switch (op) {
      case 0:
      case 1:
      case 2: {
        const std::size_t n = events.Byte() * (op == 2 ? 64u : 1u);
        const std::string bytes = events.Bytes(n);
        screen.FeedOutput(bytes.data(), bytes.size(), modes);
        screen.TakeReplies();
        modes.TakeChanges();
        break;
      }
      case 3: {
        const std::size_t n = events.Byte();
        const std::string bytes = events.Bytes(n);
        typed.insert(typed.end(), bytes.begin(), bytes.end());
        keys.clear();
        const std::size_t used = navhint::DecodeKeys(typed, (n & 1) != 0, keys);
        if (used > typed.size()) Fail("the key decoder used more bytes than it had");
        typed.erase(typed.begin(), typed.begin() + static_cast<std::ptrdiff_t>(used));
        for (const navhint::BiosKey& key : keys) screen.TypeKey(key);
        break;
      }
      case 4: {
        const int columns = SizeFrom(events.Byte(), 70000);
        int rows = SizeFrom(events.Byte(), 70000);
        // Beyond the model's limits in one direction at a time, so that a
        // run stays fast (the unit tests take both at once).
        if (columns > 255) rows = std::min(rows, 40);
        screen.Resize(columns, rows);
        if (screen.columns() < navhint::HostScreen::kMinColumns || screen.columns() > navhint::HostScreen::kMaxColumns ||
            screen.rows() < 1 || screen.rows() > navhint::HostScreen::kMaxRows)
          Fail("a size outside the model's limits");
        if (!screen.TakeBannerCovered()) Fail("a resize that does not call for the banner again");
        writer.Reset(std::min(screen.columns(), columns), std::min(screen.rows(), std::max(rows, 1)), true);
        break;
      }
      case 5:
        screen.Tick();
        screen.TakeBannerCovered();
        break;
      case 6:
        if (events.Byte() & 1) writer.Reset(screen.columns(), screen.rows(), true);
        out.clear();
        screen.Render(writer, out);
        if (screen.NeedsRender()) Fail("a render that leaves something to render");
        break;
      case 7:
        modes.Suspend();
        modes.TakeChanges();
        writer.Reset(screen.columns(), screen.rows(), true);
        screen.RedrawAll();
        break;
    }
  }
  // Every cell can be read, and the banner still shows after a last tick
  // while it is active on a screen wide and tall enough.
  for (int r = 0; r < screen.rows(); ++r)
    for (int c = 0; c < screen.columns(); ++c) {
      const navhint::TermCell cell = screen.CellAt(c, r);
      if (cell.width < 0 || cell.width > 2) Fail("a cell of no known width");
    }
  const std::string home = "\x1b[r\x1b[?6l\x1b[H";
  screen.Feed(home.data(), home.size());
  screen.Tick();
  if (banner.bannerActive && screen.columns() >= navhint::kBannerColumns && screen.rows() >= 2 &&
      screen.CellAt(0, 0).chars[0] != U'U')
    Fail("an active banner that a tick does not draw");
  out.clear();
  screen.Render(writer, out);
  return 0;
}
