// The grammar of typed terminal input that the terminal front end and
// navhint share: one table of inputs, the tokens they give and the bytes
// they use, before the Esc wait is over and after it.
#include "pc/keys/key_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::keys::Key;
using pc::keys::Token;
using Kind = Token::Kind;

std::string Show(const std::vector<Token>& tokens) {
  std::string s;
  for (const Token& t : tokens) {
    static const char* const kNames[] = {"byte", "char",   "esc",          "alt",
                                         "key",  "keypad", "keypad-enter", "table"};
    s += kNames[static_cast<int>(t.kind)];
    if (t.kind != Kind::Esc && t.kind != Kind::KeypadEnter) s += ":" + std::to_string(t.value);
    s += " ";
  }
  return s;
}

std::string Named(Key key) { return "key:" + std::to_string(static_cast<int>(key)) + " "; }

TEST(KeySequences, OneGrammarForBothPrograms) {
  struct Case {
    std::string bytes;
    std::size_t usedBeforeWait;  // of bytes.size(): what waits for more
    std::string beforeWait, afterWait;
  };
  const auto whole = [](const std::string& bytes, const std::string& tokens) {
    return Case{bytes, bytes.size(), tokens, tokens};
  };
  const std::vector<Case> cases = {
      // Text and controls.
      whole("a\r", "byte:97 byte:13 "),
      whole(std::string("\0\x7f", 2), "byte:0 byte:127 "),
      whole("\xc3\xa9\xe2\x82\xac", "char:233 char:8364 "),
      whole("\xc3"
            "a\xff\xc0\xaf",
            "byte:97 "),  // broken, stray and overlong: nothing
      {"\xc3", 0, "", ""},
      {"a\xe2\x82", 1, "byte:97 ", "byte:97 "},
      // Esc, Alt, and sequences in the forms of xterm, vt220 and the Linux console.
      {"\x1b", 0, "", "esc "},
      whole("\x1b\x1b[A", "esc " + Named(Key::Up)),
      whole("\x1bx\x1b\r", "alt:120 alt:13 "),
      whole("\x1b\xc3\xa9", "esc char:233 "),
      whole("\x1b[A\x1bOB\x1b[1;5C\x1b[H\x1bOF",
            Named(Key::Up) + Named(Key::Down) + Named(Key::Right) + Named(Key::Home) + Named(Key::End)),
      whole("\x1b[2~\x1b[3;5~\x1b[5~\x1b[6~\x1b[7~\x1b[8~", Named(Key::Ins) + Named(Key::Del) +
                                                                Named(Key::PgUp) + Named(Key::PgDn) +
                                                                Named(Key::Home) + Named(Key::End)),
      whole("\x1bOP\x1b[1;2Q\x1b[13~\x1b[[D\x1b[[E\x1b[21~\x1b[24~\x1b[Z",
            Named(Key::F1) + Named(Key::F2) + Named(Key::F3) + Named(Key::F4) + Named(Key::F5) +
                Named(Key::F10) + Named(Key::F12) + Named(Key::ShiftTab)),
      whole("\x1bOp\x1bOy\x1bOj\x1bOM", "keypad:48 keypad:57 keypad:42 keypad-enter "),
      {"\x1b[", 0, "", "esc byte:91 "},
      {"\x1b[1;5", 0, "", "esc byte:91 byte:49 byte:59 byte:53 "},
      {"\x1bO", 0, "", "esc byte:79 "},
      whole("\x1bO\x1b[A", "alt:79 " + Named(Key::Up)),
      // No keys: swallowed whole, whatever comes after them.
      whole("\x1b[99~\x1b[1;2$A\x1b[?1;2A\x1b[[Fx", "byte:120 "),
      whole("\x1b[12;40R\x1b[2;1H", ""),                             // cursor position reports
      whole("\x1b[?62;22c\x1b[>1;10;0c\x1b[?2026;2$y\x1b[?1u", ""),  // device attributes, modes, kitty keys
      whole("\x1b[200~hi\x1b[201~", "byte:104 byte:105 "),           // paste markers
      whole("\x1b[<0;10;5M\x1b[M !!", ""),                           // mouse reports
      whole("\x1bOX\x1b[1\x01", "byte:1 "),                          // unknown SS3; a CSI broken by a control
      // Control strings, at any time: kitty's graphics reply, DCS, OSC, PM, SOS.
      whole("\x1b_Gi=31;OK\x1b\\", ""),
      whole("\x1bP1$r0;1m\x1b\\\x1b]11;rgb:0000/0000/0000\x07\x1b^pm\x1b\\\x1bXsos\x1b\\x", "byte:120 "),
      whole("\x1b]0;t\x18"
            "a\x1b_x\x1a"
            "b",
            "byte:97 byte:98 "),
      whole("\x1b_Gi=1\x1b[A", Named(Key::Up)),  // cut short by another sequence
      whole("\x1b\\", ""),                       // a terminator whose string went unseen
      {"\x1b_Gi=31;OK", 0, "", ""},              // not ended: waits, then is dropped
      {"\x1b_Gi=31;OK\x1b", 0, "", ""},
      {"a\x1b_", 1, "byte:97 ", "byte:97 alt:95 "},  // Alt+_ typed alone
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens;
    EXPECT_EQ(pc::keys::Decode(c.bytes, false, nullptr, tokens), c.usedBeforeWait)
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(Show(tokens), c.beforeWait) << testing::PrintToString(c.bytes);
    tokens.clear();
    EXPECT_EQ(pc::keys::Decode(c.bytes, true, nullptr, tokens), c.bytes.size())
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(Show(tokens), c.afterWait) << testing::PrintToString(c.bytes);
  }
}

// A terminal's own sequences win, the longest first, and one cut short
// waits for the rest.
TEST(KeySequences, ATerminalsOwnSequencesComeFirst) {
  struct Table final : pc::keys::SequenceTable {
    int Match(std::string_view s, std::size_t& length, bool& waiting) const override {
      waiting = s == "\x1b[1" || s == "\x1b[";
      for (int k : {1, 0})
        if (s.starts_with(kEntries[k])) {
          length = std::string_view(kEntries[k]).size();
          return k;
        }
      return -1;
    }
    const char* kEntries[2] = {"\x1b[1", "\x1b[1~"};
  } table;
  std::vector<Token> tokens;
  EXPECT_EQ(pc::keys::Decode("\x1b[1~\x1b[1", false, &table, tokens), 4u);
  EXPECT_EQ(Show(tokens), "table:1 ");
  tokens.clear();
  EXPECT_EQ(pc::keys::Decode("\x1b[1", true, &table, tokens), 3u);
  EXPECT_EQ(Show(tokens), "table:0 ");
}

}  // namespace
