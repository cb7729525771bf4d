// The sequence guard read against libvterm itself: after every kind of
// control string and each way of ending it, the guard and the library agree
// on whether the next byte is text, and a status request the library
// cannot answer never reaches it.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "navhint/host/screen_model.h"
#include "navhint/host/sequence_guard.h"

namespace navhint {
namespace {

// True when libvterm (UTF-8 mode, as the host runs it) prints a byte that
// follows `output`.
bool LibraryInGround(const std::string& output) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  // Primed as the host screen primes it: a repeat first would loop for ever.
  vterm_input_write(vt, " \x1b[H", 4);
  vterm_input_write(vt, output.data(), output.size());
  VTermPos at;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &at);
  vterm_input_write(vt, "Z", 1);
  // On the cursor's row or the next (a pending wrap, a character that was
  // waiting for its last bytes).
  bool printed = false;
  for (VTermPos cell{at.row, 0}; cell.row <= std::min(at.row + 1, 24); ++cell.row)
    for (cell.col = 0; cell.col < 80; ++cell.col) {
      VTermScreenCell shown;
      vterm_screen_get_cell(screen, cell, &shown);
      printed = printed || shown.chars[0] == 'Z';
    }
  vterm_free(vt);
  return printed;
}

struct Recorder final : SequenceGuard::Model {
  void Write(const char* bytes, std::size_t length) override { written.append(bytes, length); }
  int Room() override { return 80; }
  void Reply(std::string_view bytes) override { replies.append(bytes); }
  std::string written, replies;
};

TEST(SequenceGuard, AgreesWithTheLibraryWhereEveryControlStringEnds) {
  const std::vector<std::string> openings = {"\x1b]0;", "\x1b]", "\x1bP", "\x1bPq", "\x1bP$q",
                                             "\x1bX",   "\x1b^", "\x1b_", "\x90",   "\x9d",
                                             "\x98",    "\x9e",  "\x9f",  "\x1b$P", "\x1b$]"};
  const std::vector<std::string> endings = {"",
                                            "\x07",
                                            "\x1b\\",
                                            "\x9c",
                                            "\xc2\x9c",
                                            "\x18",
                                            "\x1a",
                                            "\x1b\r\\",
                                            "\x1b\x1b\\",
                                            "\x1b\x07",
                                            "\x1b[",
                                            "\x1b[1",
                                            "\x1b]",
                                            "\x1b"
                                            "c"};
  for (const std::string& opening : openings)
    for (const std::string& ending : endings) {
      const std::string output = opening + "67" + ending;
      // Whole, and cut in two at every byte.
      for (std::size_t cut = 0; cut <= output.size(); ++cut) {
        SequenceGuard guard;
        Recorder model;
        guard.Filter(output.data(), cut, model);
        guard.Filter(output.data() + cut, output.size() - cut, model);
        ASSERT_EQ(guard.InGround(), LibraryInGround(model.written))
            << testing::PrintToString(output) << " cut at " << cut;
      }
    }
}

// The same on made-up output of the bytes that matter to the parsers (no
// 0xC2: the host screen sends the C1 controls it leads in their 7-bit form).
TEST(SequenceGuard, AgreesWithTheLibraryOnAnyMixOfSequenceBytes) {
  static constexpr char kBytes[] =
      "\x1b\x1b[[]PX^_\\09;:?$ qbm\x07\x18\x1a\r\x01\x7f\x9c\x9b\xc3\xe4\xff"
      "a!";
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string output;
    const std::size_t length = 1 + next() % 16;
    for (std::size_t k = 0; k < length; ++k) output += kBytes[next() % (sizeof kBytes - 1)];
    SequenceGuard guard;
    Recorder model;
    guard.Filter(output.data(), output.size(), model);
    ASSERT_EQ(guard.InGround(), LibraryInGround(model.written)) << testing::PrintToString(output);
  }
}

TEST(SequenceGuard, AStatusRequestTheLibraryCannotAnswerIsAnsweredHere) {
  struct Case {
    std::string output;
    std::string reply;
  };
  const std::string invalid = "\x1bP0$r\x1b\\";
  const std::vector<Case> cases = {
      {"\x1bP$qzz\x1b\\", invalid},
      {"\x1bP$qzz\x07", invalid},
      {"\x1bP$q\x1b\\", invalid},
      {"\x1bP$q\x07", invalid},
      {"\x1bP$qm\x1b\r\\", invalid},  // the ESC is read into the text
      {"\x1bP$q" + std::string(5000, 'z') + "\x1b\\", invalid},
      {"\x1bP$q\"p\x1b\\", invalid},
      {"\x1bP$qm\x1b\\", "\x1bP1$rm\x1b\\"},
      {"\x1bP$q\rm\x1b\\", invalid},  // a control inside
      {"\x1bP$qm\x7f\x1b\\", invalid},
      {"\x1bP1$qm\x1b\\", ""},  // not a status request, also when cut after "1"
      {"\x1bPxx$qm\x1b\\", ""},
      {"\x1bP$qr\x07", "\x1bP1$r1;25r\x1b\\"},
      {"\x1bP$q q\x1b\\", "\x1bP1$r1 q\x1b\\"},
      {"\x1bP$qzz\x18", ""},           // cancelled: no answer
      {"\x1bP$qzz\x1b\x1b\\", ""},     // cut short by another sequence
      {"\x1bP$qzz\xc2\x9c", invalid},  // an 8-bit ST in UTF-8
      {"\x1bP$qm\x1b\\\x1b[6n\x1bP$qzz\x1b\\\x1b[5n", "\x1bP1$rm\x1b\\\x1b[1;1R" + invalid + "\x1b[0n"},
  };
  for (const Case& c : cases)
    for (std::size_t cut = 1; cut <= c.output.size(); ++cut) {
      HostScreen screen(80, 25, false);
      screen.Feed(c.output.data(), cut);
      screen.Feed(c.output.data() + cut, c.output.size() - cut);
      EXPECT_EQ(screen.TakeReplies(), c.reply) << testing::PrintToString(c.output) << " cut at " << cut;
      const std::string after = "\x1b[Hok";
      screen.Feed(after.data(), after.size());
      EXPECT_EQ(screen.CellAt(1, 0).chars[0], U'k') << testing::PrintToString(c.output);
    }
}

}  // namespace
}  // namespace navhint
