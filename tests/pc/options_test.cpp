// The machine layer's command line: the one option table, its parser and help.
#include "pc/options.h"

#include <gtest/gtest.h>

namespace {

// Builds an argv like the one main gets, with the program's name first. The arguments are taken by
// value because argv needs writable char pointers; args and program both outlive the call to the
// parser.
pc::ParsedOptions Parse(std::vector<std::string> args) {
  std::vector<char*> argv;
  static std::string program = "tutor";
  argv.push_back(program.data());
  for (auto& a : args) argv.push_back(a.data());
  return pc::ParseOptions(static_cast<int>(argv.size()), argv.data(), "tutor");
}

TEST(Options, ValuesReachTheOptions) {
  // A value may follow "=" or stand as the next argument, as with --script here.
  auto p = Parse({"--display=headless", "--adapter=herc", "--graphics=symbols", "--script", "s.txt",
                  "--dump=d", "--time=07:05:09.42", "--wav=a.wav", "--tones=t.log"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.display, "headless");
  EXPECT_EQ(p.options.adapter, "herc");
  EXPECT_EQ(p.options.graphics, "symbols");
  EXPECT_EQ(p.options.scriptFile, "s.txt");
  EXPECT_EQ(p.options.dumpDir, "d");
  EXPECT_EQ(p.options.wavFile, "a.wav");
  EXPECT_EQ(p.options.toneFile, "t.log");
  EXPECT_EQ(p.options.timeOfDay.hour, 7);
  EXPECT_EQ(p.options.timeOfDay.minute, 5);
  EXPECT_EQ(p.options.timeOfDay.second, 9);
  EXPECT_EQ(p.options.timeOfDay.hundredths, 42);
  EXPECT_FALSE(p.help);
  // With no arguments the error is not looked at, only the defaults: no display, the vga adapter
  // and noon.
  auto none = Parse({});
  EXPECT_EQ(none.options.display, "") << "chosen by Boot from the surroundings";
  EXPECT_EQ(none.options.adapter, "vga");
  EXPECT_EQ(none.options.timeOfDay.hour, 12);
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
}

TEST(Options, FaultsAreSaidInOneLine) {
  // The whole message is compared, so a change of wording in the parser has to be made here too.
  // An empty value ("--dump=") counts as a missing one, and hundredths need both digits, so
  // "12:00:00.5" is refused.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--display=tv"}, "option '--display' takes terminal|window|headless, not 'tv'"},
      {{"--adapter=mda"}, "option '--adapter' takes vga|ega|cga|herc, not 'mda'"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"GF_EXA.DAT"}, "unexpected argument 'GF_EXA.DAT' (folders and files go with '--report')"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--script"}, "option '--script' needs a value: FILE"},
      {{"--dump="}, "option '--dump' needs a value: DIR"},
      {{"--time=25:00"}, "option '--time' takes HH:MM:SS.hh, not '25:00'"},
      {{"--time=12:00:00.5"}, "option '--time' takes HH:MM:SS.hh, not '12:00:00.5'"},
  };
  // The first argument names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(Parse(c.args).error, c.error) << c.args[0];
}

TEST(Options, TheCourseOptions) {
  // The name is UTF-8 with letters beyond ASCII and a space, and "07" is read as the decimal
  // number 7.
  auto p = Parse({"--learner=Begoña Núñez", "--exercise=07", "--show-answers"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.course.learner, "Begoña Núñez");
  EXPECT_EQ(p.options.course.exercise, 7);
  EXPECT_TRUE(p.options.course.showAnswers);
  EXPECT_FALSE(p.options.course.report);
  EXPECT_EQ(p.options.course.course, 1);
  EXPECT_EQ(Parse({"--course=2"}).options.course.course, 2);
  EXPECT_FALSE(p.options.course.review);
  EXPECT_TRUE(Parse({"--learner=Ana", "--review"}).options.course.review);
  // "--course=" is 9 characters long, so bad + 9 is the value alone: "3" for "--course=3".
  for (const char* bad : {"--course=0", "--course=3", "--course=two"}) {
    EXPECT_EQ(Parse({bad}).error, "option '--course' takes 1 or 2, not '" + std::string(bad + 9) + "'")
        << bad;
  }
  // A report may be limited to one learner and given a format; without --format it is "text".
  auto report = Parse({"--report", "--format=csv", "--learner=Ana"});
  ASSERT_EQ(report.error, "");
  EXPECT_TRUE(report.options.course.report);
  EXPECT_EQ(report.options.course.reportFormat, "csv");
  EXPECT_EQ(Parse({"--report"}).options.course.reportFormat, "text");
  // Most of these are rules between options, each of which would parse on its own. --review needs
  // --learner and excludes --report, and one message covers both faults. The name with a dot is
  // refused with the code point of the character at fault.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } faults[] = {
      {{"--format=csv"}, "option '--format' goes with '--report'"},
      {{"--report", "--exercise=2"},
       "option '--report' prints and exits: it takes no '--exercise' or '--show-answers'"},
      {{"--exercise=12x"}, "option '--exercise' takes a number from 1 to 12, not '12x'"},
      {{"--review"}, "option '--review' goes with '--learner', not with '--report'"},
      {{"--review", "--learner=Ana", "--report"},
       "option '--review' goes with '--learner', not with '--report'"},
      {{"--learner=a.b"},
       "option '--learner': a learner's name is made of letters, digits, spaces, '-' and '_', not 'a.b' "
       "(U+002E)"},
  };
  for (const auto& c : faults) EXPECT_EQ(Parse(c.args).error, c.error) << c.args[0];
}

TEST(Options, TimesOfDay) {
  pc::TimeOfDay t;
  // Seconds and hundredths may be left out, and seconds then count as 0.
  EXPECT_TRUE(pc::ParseTimeOfDay("23:59", t));
  EXPECT_EQ(t.second, 0);
  EXPECT_TRUE(pc::ParseTimeOfDay("00:00:59", t));
  EXPECT_EQ(t.second, 59);
  // In turn: nothing at all, a one-digit hour, a wrong separator, minute 60, second 60, a point
  // with no digits after it, three digits of hundredths, and letters.
  for (std::string_view bad :
       {"", "7:00", "12-00", "12:60", "12:00:60", "12:00:00.", "12:00:00.100", "ab:cd"}) {
    EXPECT_FALSE(pc::ParseTimeOfDay(bad, t)) << bad;
  }
}

TEST(Options, HelpListsEveryOptionOfTheTable) {
  std::string help = pc::HelpText("tutor");
  // Searching backwards from position 0 can match only at the very start, so this tests how the
  // text begins.
  EXPECT_EQ(help.rfind("Usage: tutor [OPTION]...", 0), 0u);
  // The expected text comes from the table itself, so a new option is checked without a change
  // here. Its help string has to appear unbroken: wrapping it over two lines would fail.
  for (const pc::OptionSpec& o : pc::OptionTable()) {
    std::string shown =
        "--" + std::string(o.name) + (o.argument.empty() ? "" : "=" + std::string(o.argument));
    EXPECT_NE(help.find(shown), std::string::npos) << shown;
    EXPECT_NE(help.find(o.help), std::string::npos) << shown;
  }
}

}  // namespace
