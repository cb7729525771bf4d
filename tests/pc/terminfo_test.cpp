// Terminal descriptions read from terminfo: colour depth, the control strings
// the writer sends (with padding removed), and the fixed forms, read without a
// word printed, for a terminal type the database lacks.
#include "pc/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

using pc::terminal::ColourDepth;
using pc::terminal::ReadTerminalDescription;
using pc::terminal::TerminalStrings;

TEST(Terminfo, PaddingMarksAreRemoved) {
  struct Case {
    std::string_view text, plain;
  } cases[] = {
      {"\x1b[K$<3>", "\x1b[K"}, {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"$<2.5*/>x$<1>", "x"},   {"a$<b>", "a$<b>"},  // not a delay: kept
      {"$<5", "$<5"},           {"$", "$"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::terminal::WithoutPadding(c.text), c.plain) << c.text;
}

TEST(Terminfo, StringsOfKnownTerminals) {
  struct Case {
    const char* type;
    const char* colorTerm;
    ColourDepth colours;
    std::string reset, block, eraseLine, keypadOn;
  } cases[] = {
      {"xterm-256color", nullptr, ColourDepth::k256, "\x1b(B\x1b[m", "\x1b[?12l\x1b[?25h\x1b[1 q", "\x1b[K",
       "\x1b[?1h\x1b="},
      {"xterm-256color", "truecolor", ColourDepth::kTrueColour, "\x1b(B\x1b[m", "\x1b[?12l\x1b[?25h\x1b[1 q",
       "\x1b[K", "\x1b[?1h\x1b="},
      // No cursor shapes in the entry: the fixed ones, after its cnorm. No
      // back-colour erase: rows are never erased.
      {"screen-256color", nullptr, ColourDepth::k256, "\x1b[m\x0f", "\x1b[34h\x1b[?25h\x1b[1 q", "",
       "\x1b[?1h\x1b="},
      {"tmux-256color", "24bit", ColourDepth::kTrueColour, "\x1b[m\x0f", "\x1b[34h\x1b[?25h\x1b[1 q", "",
       "\x1b[?1h\x1b="},
      // The Linux console: eight colours, its own cursor sizes, no keypad mode.
      {"linux", nullptr, ColourDepth::kEight, "\x1b[m\x0f", "\x1b[?25h\x1b[?8c", "\x1b[K", ""},
      // No colours declared; padding in the entry.
      {"vt220", nullptr, ColourDepth::kSixteen, "\x1b[m\x1b(B", "\x1b[?25h\x1b[1 q", "", ""},
      {"vt100", nullptr, ColourDepth::kSixteen, "\x1b[m\x0f", "\x1b[?25h\x1b[1 q", "", "\x1b[?1h\x1b="},
  };
  int read = 0;
  for (const auto& c : cases) {
    auto d = ReadTerminalDescription(c.type, c.colorTerm);
    if (!d.known) {
      std::printf("terminfo has no %s: not checked\n", c.type);
      continue;
    }
    ++read;
    const TerminalStrings& s = d.strings;
    EXPECT_EQ(s.colours, c.colours) << c.type;
    EXPECT_EQ(s.resetColours, c.reset) << c.type;
    EXPECT_EQ(s.blockCursor, c.block) << c.type;
    EXPECT_EQ(s.eraseLine, c.eraseLine) << c.type;
    EXPECT_EQ(s.keypadOn, c.keypadOn) << c.type;
    EXPECT_TRUE(d.addressable) << c.type;
    EXPECT_EQ(s.MoveTo(1, 1), "\x1b[1;1H") << c.type;
    EXPECT_EQ(s.MoveTo(80, 25), "\x1b[25;80H") << c.type;
    for (const std::string& text : {s.clearScreen, s.resetColours, s.MoveTo(41, 13), s.eraseLine}) {
      EXPECT_EQ(text.find("$<"), std::string::npos) << c.type << ": padding left in " << text;
    }
  }
  // A move of another form than ANSI's is the entry's own, for every cell.
  auto vt52 = ReadTerminalDescription("vt52", nullptr);
  if (vt52.known) {
    ++read;
    EXPECT_EQ(vt52.strings.moves.size(), 2000u);
    EXPECT_EQ(vt52.strings.MoveTo(1, 1), "\x1bY  ");
    EXPECT_EQ(vt52.strings.MoveTo(80, 25), std::string("\x1bY") + char(32 + 24) + char(32 + 79));
    EXPECT_EQ(vt52.strings.MoveTo(3, 2), "\x1bY!\"");
  }
  // A terminal that cannot move its cursor is told apart, for the front end to refuse.
  auto dumb = ReadTerminalDescription("dumb", nullptr);
  if (dumb.known) {
    EXPECT_FALSE(dumb.addressable);
    EXPECT_TRUE(dumb.strings.moves.empty());
  }
  if (read == 0) GTEST_SKIP() << "no terminfo entries to read";
}

// Sets an environment variable for one scope (nullptr: unset).
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvSetting() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Terminfo, AnUnknownTerminalGetsTheFixedFormsSilently) {
  const TerminalStrings fixed;
  struct Case {
    const char* type;  // nullptr: $TERM, which is unset
    const char* colorTerm;
    ColourDepth colours;
  } cases[] = {
      {"grafolin-no-such-terminal", nullptr, ColourDepth::kSixteen},
      {"grafolin-no-such-terminal", "24bit", ColourDepth::kTrueColour},
      {nullptr, nullptr, ColourDepth::kSixteen},
      {"", "truecolor", ColourDepth::kTrueColour},
  };
  EnvSetting noTerm("TERM", nullptr);
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto d = ReadTerminalDescription(c.type, c.colorTerm);
    std::string said = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    const char* type = c.type ? c.type : "(unset)";
    EXPECT_EQ(said, "") << type;
    EXPECT_FALSE(d.known) << type;
    EXPECT_TRUE(d.keys.empty()) << type;
    EXPECT_EQ(d.strings.colours, c.colours) << type;
    EXPECT_EQ(d.strings.clearScreen, fixed.clearScreen) << type;
    EXPECT_EQ(d.strings.blockCursor, fixed.blockCursor) << type;
    EXPECT_EQ(d.strings.ownCursor, fixed.ownCursor) << type;
    EXPECT_EQ(d.strings.wrapOff, fixed.wrapOff) << type;
    EXPECT_TRUE(d.strings.keypadOn.empty()) << type;
    EXPECT_TRUE(d.strings.moves.empty()) << type;
    EXPECT_EQ(d.strings.MoveTo(12, 3), "\x1b[3;12H") << type;
  }
}

}  // namespace

bool TinfoMapped() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, maps) != nullptr)
    found = found || std::strstr(line, "libtinfo") != nullptr;
  std::fclose(maps);
  return found;
}

// libtinfo is open only while an entry is read, so it is not resident while
// the tutor runs; without it a known type reads as unknown, silently.
TEST(Terminfo, TheLibraryIsLetGoAfterTheReadAndMissingItMeansTheFixedForms) {
  const bool heldBefore = TinfoMapped();
  const auto read = ReadTerminalDescription("xterm-256color", nullptr);
  if (!read.known) GTEST_SKIP() << "no xterm-256color entry to read";
  EXPECT_FALSE(read.strings.keypadOn.empty());
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer build keeps it loaded for the leak checker
  if (!heldBefore) {
    EXPECT_FALSE(TinfoMapped());
  }
#endif
  (void)heldBefore;

  EnvSetting missing("GRAFOLIN_TINFO_LIBRARY", "libgrafolin-no-such-tinfo.so.6");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto without = ReadTerminalDescription("xterm-256color", nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(without.known);
  EXPECT_TRUE(without.keys.empty());
  EXPECT_EQ(without.strings.clearScreen, TerminalStrings().clearScreen);
  EXPECT_EQ(without.strings.MoveTo(12, 3), "\x1b[3;12H");
}
