// The terminal's answers about pictures: which replies say what, keys typed
// among them kept in order, and replies still arriving held back.
#include "pc/terminal/graphics_probe.h"

#include <gtest/gtest.h>

namespace pc::terminal {
namespace {

// Each row goes through a single call with fresh abilities, so nothing found in one case carries
// over to the next.
TEST(GraphicsProbe, RepliesAreTakenOutAndRead) {
  struct Case {
    const char* name;
    std::string input;
    // What must remain in the buffer after the call: typed keys, and also a reply cut short, so
    // that its remaining bytes can still complete it.
    std::string keysLeft;
    // In these rows done comes only with a whole device attributes reply, the one ending in c; a
    // cell size reply alone leaves it false. An unfinished tail such as "\x1b[?62;" sets waiting
    // instead.
    bool done, sixel, kitty, waiting;
    // The reply gives height before width: "\x1b[6;17;8t" must read as cellW 8 and cellH 17.
    int cellW, cellH;
  } cases[] = {
      {"xterm -ti vt340", "\x1b[?63;1;2;4;6;9;15;16;22;28c", "", true, true, false, false, 0, 0},
      {"xterm", "\x1b[6;17;8t\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "", true, false, false, false, 8, 17},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", "", true, false, true, false, 10, 20},
      {"an error from the kitty query is no kitty", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;4c", "", true, true,
       false, false, 0, 0},
      {"4 only as a whole number", "\x1b[?62;14;40c", "", true, false, false, false, 0, 0},
      {"keys typed meanwhile stay, in order", "a\x1b[?62;4cb\r\x1bOA", "ab\r\x1bOA", true, true, false, false,
       0, 0},
      {"a key sequence is not a reply", "\x1b[A\x1b[15~", "\x1b[A\x1b[15~", false, false, false, false, 0, 0},
      {"device attributes still arriving", "x\x1b[?62;", "x\x1b[?62;", false, false, false, true, 0, 0},
      {"kitty reply still arriving", "\x1b_Gi=31;O", "\x1b_Gi=31;O", false, false, false, true, 0, 0},
      {"a lone Esc may start a reply", "\x1b", "\x1b", false, false, false, true, 0, 0},
      {"a cell size of zero is not taken", "\x1b[6;0;0t", "", false, false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call edits its buffer in place, and the table row is const.
    std::string input = c.input;
    TerminalAbilities abilities;
    bool waiting = false;
    // This call fills all three arguments, so it has to precede the checks below.
    EXPECT_EQ(TakeGraphicsReplies(input, abilities, waiting), c.done);
    EXPECT_EQ(input, c.keysLeft);
    EXPECT_EQ(abilities.answered, c.done);
    EXPECT_EQ(abilities.sixel, c.sixel);
    EXPECT_EQ(abilities.kitty, c.kitty);
    EXPECT_EQ(waiting, c.waiting);
    EXPECT_EQ(abilities.cellWidth, c.cellW);
    EXPECT_EQ(abilities.cellHeight, c.cellH);
  }
}

TEST(GraphicsProbe, OnlyTerminalsThatSpeakForThemselvesAreAsked) {
  EXPECT_TRUE(WorthAsking("xterm-256color", false));
  EXPECT_TRUE(WorthAsking("foot", false));
  EXPECT_FALSE(WorthAsking("xterm-256color", true)) << "inside tmux";
  // The name in TERM is enough to refuse, even with the tmux flag false.
  EXPECT_FALSE(WorthAsking("tmux-256color", false));
  EXPECT_FALSE(WorthAsking("screen", false));
  EXPECT_FALSE(WorthAsking("linux", false)) << "the console would print the kitty query";
  EXPECT_FALSE(WorthAsking("dumb", false));
  EXPECT_FALSE(WorthAsking("", false));
  // The device attributes come last: every terminal answers them.
  const std::string queries = GraphicsQueries();
  // Its reply is also what sets answered, so a query placed after it could be answered too late to
  // count.
  EXPECT_EQ(queries.substr(queries.size() - 3), "\x1b[c");
}

}  // namespace
}  // namespace pc::terminal
