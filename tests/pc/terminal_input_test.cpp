// Terminal input decoding: typed text, the escape sequences of xterm, vt220
// and the Linux console, the key strings terminfo gives for a terminal, and a
// lone Esc told from a sequence cut short.
#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/terminal/input_decoder.h"
#include "pc/terminal/terminfo.h"

namespace {

using pc::terminal::DecodeInput;
using pc::terminal::KeyTable;

constexpr std::uint8_t kShiftTab = 15;

std::string Ext(std::uint8_t scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

std::string Printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    char buf[8];
    std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    out += buf;
  }
  return out;
}

TEST(TerminalInput, WholeKeys) {
  namespace scan = pc::scan;
  struct Case {
    std::string_view bytes;
    std::string keys;
  } cases[] = {
      // Plain keys.
      {"hola", "hola"},
      {"\r", "\r"},
      {"\n", "\r"},
      {"\t", "\t"},
      {"\x7f", "\b"},
      {"\b", "\b"},
      // Ctrl+@ is the PC's extended key 3, never a bare 0 that would pair
      // with the key after it.
      {std::string_view("\0H", 2), Ext(3) + "H"},
      // Spanish letters as UTF-8 text.
      {"á é í ó ú ñ ü ¿ ¡ Ñ Ü É", "\xa0 \x82 \xa1 \xa2 \xa3 \xa4 \x81 \xa8 \xad \xa5 \x9a \x90"},
      {"→·²■", "\x1a\xfa\xfd\xfe"},
      {"€x", "x"},  // not in the code page: dropped
      // Arrows: normal and application cursor mode, with modifiers.
      {"\x1b[A", Ext(scan::Up)},
      {"\x1b[B", Ext(scan::Down)},
      {"\x1b[C", Ext(scan::Right)},
      {"\x1b[D", Ext(scan::Left)},
      {"\x1bOA", Ext(scan::Up)},
      {"\x1bOD", Ext(scan::Left)},
      {"\x1b[1;5C", Ext(scan::Right)},
      // Home, End in their several forms.
      {"\x1b[H", Ext(scan::Home)},
      {"\x1bOH", Ext(scan::Home)},
      {"\x1b[1~", Ext(scan::Home)},
      {"\x1b[7~", Ext(scan::Home)},
      {"\x1b[F", Ext(scan::End)},
      {"\x1bOF", Ext(scan::End)},
      {"\x1b[4~", Ext(scan::End)},
      {"\x1b[8~", Ext(scan::End)},
      // Editing and page keys.
      {"\x1b[2~", Ext(scan::Ins)},
      {"\x1b[3~", Ext(scan::Del)},
      {"\x1b[5~", Ext(scan::PgUp)},
      {"\x1b[6~", Ext(scan::PgDn)},
      {"\x1b[5;2~", Ext(scan::PgUp)},
      // F1-F4: xterm (SS3 and CSI 1;mod P), vt220/rxvt (CSI 11~), Linux console (CSI [ A).
      {"\x1bOP", Ext(scan::F1)},
      {"\x1bOQ", Ext(scan::F2)},
      {"\x1bOR", Ext(scan::F3)},
      {"\x1bOS", Ext(scan::F4)},
      {"\x1b[1;2P", Ext(scan::F1)},
      {"\x1b[11~", Ext(scan::F1)},
      {"\x1b[12~", Ext(scan::F2)},
      {"\x1b[13~", Ext(scan::F3)},
      {"\x1b[14~", Ext(scan::F4)},
      {"\x1b[[A", Ext(scan::F1)},
      {"\x1b[[B", Ext(scan::F2)},
      {"\x1b[[C", Ext(scan::F3)},
      {"\x1b[[E", Ext(scan::F5)},
      // F5-F10 are the same everywhere.
      {"\x1b[15~", Ext(scan::F5)},
      {"\x1b[17~", Ext(scan::F6)},
      {"\x1b[18~", Ext(scan::F7)},
      {"\x1b[19~", Ext(scan::F8)},
      {"\x1b[20~", Ext(scan::F9)},
      {"\x1b[21~", Ext(scan::F10)},
      // Sequences with no PC key are swallowed whole.
      {"\x1b[99~x", "x"},
      {"\x1b[?1;2cy", "y"},
      {"\x1bOXz", "z"},
      // The numeric keypad in application mode.
      {"\x1bOp\x1bOy\x1bOn\x1bOk\x1bOM", "09.+\r"},
      // Esc followed by a plain key, and two keys in one read.
      {"\x1b"
       "a",
       "\x1b"
       "a"},
      {"\x1b\x1b[A", "\x1b" + Ext(scan::Up)},
      {"a\x1b[Bb", "a" + Ext(scan::Down) + "b"},
  };
  for (const auto& c : cases) {
    auto got = DecodeInput(c.bytes, false);
    EXPECT_EQ(Printable(got.keys), Printable(c.keys)) << Printable(c.bytes);
    EXPECT_EQ(got.consumed, c.bytes.size()) << Printable(c.bytes);
  }
}

TEST(TerminalInput, EveryCodePageCharacterTypedAsUtf8GivesItsByte) {
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;  // the Backspace key's byte
    std::string byte(1, static_cast<char>(b));
    auto got = DecodeInput(pc::Utf8FromCp437(byte), false);
    EXPECT_EQ(got.keys, byte) << "byte " << b;
  }
}

TEST(TerminalInput, SequencesCutShortWaitForMoreUnlessFlushed) {
  struct Case {
    std::string_view bytes;
    std::size_t consumed;  // without flush
    std::string decoded;   // without flush
    std::string flushed;   // with flush
  } cases[] = {
      {"\x1b", 0, "", "\x1b"},         {"a\x1b", 1, "a", "a\x1b"}, {"\x1b[", 0, "", "\x1b["},
      {"\x1b[1;5", 0, "", "\x1b[1;5"}, {"\x1bO", 0, "", "\x1bO"},  {"\x1b[[", 0, "", "\x1b[["},
      {"x\xc3", 1, "x", "x"},  // half a UTF-8 letter: dropped when nothing follows
  };
  for (const auto& c : cases) {
    auto waiting = DecodeInput(c.bytes, false);
    EXPECT_EQ(waiting.consumed, c.consumed) << Printable(c.bytes);
    EXPECT_EQ(Printable(waiting.keys), Printable(c.decoded)) << Printable(c.bytes);
    auto flushed = DecodeInput(c.bytes, true);
    EXPECT_EQ(flushed.consumed, c.bytes.size()) << Printable(c.bytes);
    EXPECT_EQ(Printable(flushed.keys), Printable(c.flushed)) << Printable(c.bytes);
  }
  // The rest of a split sequence completes it.
  std::string buffer = "\x1b[1";
  auto first = DecodeInput(buffer, false);
  buffer.erase(0, first.consumed);
  buffer += "5~";
  EXPECT_EQ(DecodeInput(buffer, false).keys, Ext(pc::scan::F5));
}

TEST(TerminalInput, TheTerminalsOwnKeysComeFirstAndTheLongestWins) {
  namespace scan = pc::scan;
  const KeyTable table = {
      {"\x1b[M", Ext(scan::F1)},     // unknown to the built-in forms
      {"\x1b[MM", Ext(scan::F2)},    // a longer key beginning like another
      {"\x1b[5~", Ext(scan::Home)},  // the built-in forms call this PgUp
      {"\x1b\t", Ext(kShiftTab)},
  };
  struct Case {
    std::string_view bytes;
    std::size_t consumed;  // without flush
    std::string keys;      // without flush
    std::string flushed;   // with flush
  } cases[] = {
      {"\x1b[MM", 4, Ext(scan::F2), Ext(scan::F2)},
      {"\x1b[Mx", 4, Ext(scan::F1) + "x", Ext(scan::F1) + "x"},
      {"\x1b[M", 0, "", Ext(scan::F1)},  // F2 may be on its way
      {"\x1b[5~", 4, Ext(scan::Home), Ext(scan::Home)},
      {"\x1b\t", 2, Ext(kShiftTab), Ext(kShiftTab)},
      {"\x1b", 0, "", "\x1b"},
      {"\x1b[6~\x1b[A", 7, Ext(scan::PgDn) + Ext(scan::Up), Ext(scan::PgDn) + Ext(scan::Up)},
  };
  for (const auto& c : cases) {
    auto waiting = DecodeInput(c.bytes, false, table);
    EXPECT_EQ(waiting.consumed, c.consumed) << Printable(c.bytes);
    EXPECT_EQ(Printable(waiting.keys), Printable(c.keys)) << Printable(c.bytes);
    auto flushed = DecodeInput(c.bytes, true, table);
    EXPECT_EQ(flushed.consumed, c.bytes.size()) << Printable(c.bytes);
    EXPECT_EQ(Printable(flushed.keys), Printable(c.flushed)) << Printable(c.bytes);
  }
}

TEST(TerminalInput, InputSplitAcrossReadsGivesTheSameKeysWithATable) {
  const KeyTable table = {
      {"\x1b[M", Ext(pc::scan::F1)}, {"\x1b[MM", Ext(pc::scan::F2)}, {"\x1b\t", Ext(kShiftTab)}};
  const char* pieces[] = {"\x1b", "[", "M", "\t", "5~", "a", "\xc3\xb1", "O", "P"};
  std::uint32_t seed = 7;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (int k = 0; k < 6; ++k) {
      seed = seed * 1103515245u + 12345u;
      bytes += pieces[(seed >> 16) % 9];
    }
    auto whole = DecodeInput(bytes, true, table);
    ASSERT_EQ(whole.consumed, bytes.size()) << Printable(bytes);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      std::string pending = bytes.substr(0, cut);
      auto first = DecodeInput(pending, false, table);
      pending.erase(0, first.consumed);
      pending += bytes.substr(cut);
      auto second = DecodeInput(pending, true, table);
      ASSERT_EQ(Printable(first.keys + second.keys), Printable(whole.keys))
          << Printable(bytes) << " cut at " << cut;
    }
  }
}

TEST(TerminalInput, KeyTablesTakeOnlyEscapeSequences) {
  auto table = pc::terminal::MakeKeyTable([](const char* name) -> const char* {
    std::string_view n = name;
    if (n == "kcub1") return "\b";  // Left as ^H would take Backspace away
    if (n == "kf1") return "\x1b";  // and a lone ESC the Esc key
    if (n == "kf2") return "\x1b[[B";
    return nullptr;
  });
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].bytes, "\x1b[[B");
  EXPECT_EQ(table[0].keys, Ext(pc::scan::F2));
  EXPECT_EQ(DecodeInput("\b", true, table).keys, "\b");
}

// The key strings of real terminfo entries, read as the terminal front end
// reads them: every key the entry names decodes to its PC key, and the
// terminal-specific ones that the built-in forms read otherwise.
TEST(TerminalInput, KeysOfTerminfoEntries) {
  namespace scan = pc::scan;
  struct Case {
    const char* type;
    std::size_t keys;  // of the 21 looked up, how many the entry has
    std::vector<std::pair<std::string, std::string>> own;
  } cases[] = {
      {"xterm-256color",
       21,
       {{"\x1bOH", Ext(scan::Home)}, {"\x1bOA", Ext(scan::Up)}, {"\x1b[Z", Ext(kShiftTab)}}},
      {"screen-256color", 21, {{"\x1b[1~", Ext(scan::Home)}, {"\x1bOP", Ext(scan::F1)}}},
      {"tmux-256color", 21, {{"\x1b[4~", Ext(scan::End)}, {"\x1bOD", Ext(scan::Left)}}},
      {"linux", 21, {{"\x1b\t", Ext(kShiftTab)}, {"\x1b[[A", Ext(scan::F1)}, {"\x1b[[E", Ext(scan::F5)}}},
      {"vt220", 17, {{"\x1bOP", Ext(scan::F1)}, {"\x1b[A", Ext(scan::Up)}}},
  };
  int read = 0;
  for (const auto& c : cases) {
    auto terminal = pc::terminal::ReadTerminalDescription(c.type, nullptr);
    if (!terminal.known) {
      std::printf("terminfo has no %s: not checked\n", c.type);
      continue;
    }
    ++read;
    EXPECT_EQ(terminal.keys.size(), c.keys) << c.type;
    for (const auto& entry : terminal.keys) {
      auto got = DecodeInput(entry.bytes, false, terminal.keys);
      EXPECT_EQ(Printable(got.keys), Printable(entry.keys)) << c.type << ": " << Printable(entry.bytes);
      EXPECT_EQ(got.consumed, entry.bytes.size()) << c.type << ": " << Printable(entry.bytes);
    }
    for (const auto& [bytes, keys] : c.own) {
      EXPECT_EQ(Printable(DecodeInput(bytes, false, terminal.keys).keys), Printable(keys))
          << c.type << ": " << Printable(bytes);
    }
    // Typed text and the Esc key are untouched by the table.
    EXPECT_EQ(DecodeInput("\xc3\xb1\xc2\xbf\r", false, terminal.keys).keys, "\xa4\xa8\r") << c.type;
    EXPECT_EQ(DecodeInput("\x1b", false, terminal.keys).consumed, 0u) << c.type;
    EXPECT_EQ(DecodeInput("\x1b", true, terminal.keys).keys, "\x1b") << c.type;
  }
  if (read == 0) GTEST_SKIP() << "no terminfo entries to read";
}

}  // namespace
