// The sequence guard read against libvterm itself: after every kind of
// control string and each way of ending it, the guard and the library agree
// on whether the next byte is text, and a status request the library
// cannot answer never reaches it.
#include <gtest/gtest.h>
#include <vterm.h>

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
  vterm_input_write(vt, output.data(), output.size());
  vterm_input_write(vt, "Z", 1);
  bool printed = false;
  for (VTermPos at{0, 0}; at.row < 25; ++at.row)
    for (at.col = 0; at.col < 80; ++at.col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, at, &cell);
      printed = printed || cell.chars[0] == 'Z';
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
  const std::vector<std::string> openings = {
      "\x1b]0;", "\x1b]", "\x1bP", "\x1bPq", "\x1bP$q", "\x1bX", "\x1b^", "\x1b_",
      "\x90",    "\x9d",  "\x98",  "\x9e",   "\x9f",    "\x1b$P", "\x1b$]"};
  const std::vector<std::string> endings = {
      "",       "\x07",       "\x1b\\",     "\x9c",   "\xc2\x9c", "\x18", "\x1a",
      "\x1b\r\\", "\x1b\x1b\\", "\x1b\x07", "\x1b[",  "\x1b[1",    "\x1b]", "\x1b" "c"};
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
      {"\x1bP1$qm\x1b\\", ""},    // not a status request, also when cut after "1"
      {"\x1bPxx$qm\x1b\\", ""},
      {"\x1bP$qr\x07", "\x1bP1$r1;25r\x1b\\"},
      {"\x1bP$q q\x1b\\", "\x1bP1$r1 q\x1b\\"},
      {"\x1bP$qzz\x18", ""},         // cancelled: no answer
      {"\x1bP$qzz\x1b\x1b\\", ""},   // cut short by another sequence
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
