// Terminal bytes to BIOS keyboard entries: which bytes are the Esc key,
// which are arrows and function keys, and what is held back for the wait.
#include "navhint/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navhint {
namespace {

// Each entry is printed as "charCode:scanCode " in two-digit hex, so an expected string ends in a
// blank and "" means that no key was stored.
std::string Show(const std::vector<BiosKey>& keys) {
  std::string s;
  char buf[16];
  for (const BiosKey& k : keys) {
    std::snprintf(buf, sizeof buf, "%02X:%02X ", k.charCode, k.scanCode);
    s += buf;
  }
  return s;
}

// Every call starts from an empty key list, so nothing carries over from one call to the next.
// With flush false an unfinished sequence is left unread; with flush true the wait is over and the
// rest is taken as it stands. The return value of DecodeKeys, the number of bytes consumed, goes
// to `used` when the caller asks for it.
std::string Decode(const std::string& bytes, bool flush, std::size_t* used = nullptr) {
  std::vector<BiosKey> keys;
  const std::size_t n =
      DecodeKeys({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, flush, keys);
  if (used) *used = n;
  return Show(keys);
}

TEST(KeyDecoder, CompleteInputBecomesBiosEntries) {
  struct Case {
    std::string bytes, keys;
  };
  const std::vector<Case> cases = {
      {"a", "61:1E "},
      {"Z!", "5A:2C 21:02 "},
      {"\r\t ", "0D:1C 09:0F 20:39 "},
      {"\x7f", "08:0E "},
      {"\x01", "01:1E "},  // Ctrl+A
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "E0:48 E0:50 E0:4D E0:4B "},
      {"\x1bOA", "E0:48 "},  // application cursor mode
      {"\x1b[1;5A", "E0:48 "},
      {"\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~", "E0:47 E0:4F E0:49 E0:51 E0:52 E0:53 "},
      {"\x1bOP\x1b[12~\x1b[21~\x1b[24~", "00:3B 00:3C 00:44 00:86 "},
      {"\x1b[[A", "00:3B "},  // Linux console F1
      {"\x1b\x1b[A", "1B:01 E0:48 "},
      {"\x1bx", "00:2D "},                                 // Alt+x
      {"\x1b[200~hi\x1b[201~", "68:23 69:17 "},            // bracketed paste markers store nothing
      {"\x1b[<0;10;5M\x1b[M !!", ""},                      // mouse reports store nothing
      {"\xc3\xa9\xc3\xb1\xc2\xbf", "82:00 A4:00 A8:00 "},  // é ñ ¿
      {"\xe2\x82\xac", ""},                                // € has no code page 437 byte
  };
  for (const Case& c : cases) {
    std::size_t used = 0;
    EXPECT_EQ(Decode(c.bytes, false, &used), c.keys) << testing::PrintToString(c.bytes);
    // Everything must be consumed even where no key results, as with the mouse reports: bytes left
    // over would be offered again as typed keys.
    EXPECT_EQ(used, c.bytes.size()) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, CutOffSequencesWaitAndAreKeysOfTheirOwnAfterTheWait) {
  struct Case {
    std::string bytes;
    std::size_t usedBeforeWait;
    std::string keysBeforeWait, keysAfterWait;
  };
  // Only the undecided tail is held back. In "a\x1b" the letter is used at once (1 byte) and the
  // Esc waits; in "\x1b\x1b" the first Esc is settled and the second may still open a sequence. A
  // UTF-8 lead byte alone is used up after the wait but gives no key.
  const std::vector<Case> cases = {
      {"\x1b", 0, "", "1B:01 "},
      {"a\x1b", 1, "61:1E ", "61:1E 1B:01 "},
      {"\x1b\x1b", 1, "1B:01 ", "1B:01 1B:01 "},
      {"\x1b[", 0, "", "1B:01 5B:1A "},
      {"\x1b[1;5", 0, "", "1B:01 5B:1A 31:02 3B:27 35:06 "},
      {"\x1bO", 0, "", "1B:01 4F:18 "},
      {"\xc3", 0, "", ""},
  };
  for (const Case& c : cases) {
    std::size_t used = 99;
    EXPECT_EQ(Decode(c.bytes, false, &used), c.keysBeforeWait) << testing::PrintToString(c.bytes);
    EXPECT_EQ(used, c.usedBeforeWait) << testing::PrintToString(c.bytes);
    // The same bytes are decoded again from the start, not just the held-back part, so the keys
    // after the wait repeat those from before it.
    EXPECT_EQ(Decode(c.bytes, true, &used), c.keysAfterWait) << testing::PrintToString(c.bytes);
    EXPECT_EQ(used, c.bytes.size()) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace navhint
