// Man pages written from the option list: the roff escapes, and every option
// of the table on the page with its argument.
#include "packaging/man_page.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pc/options.h"

namespace {

TEST(RoffEscape, KeepsTextFromBeingReadAsRoff) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"--display", "\\-\\-display"}, {"C:\\DOS", "C:\\eDOS"},       {".SCR files", "\\&.SCR files"},
      {"'quoted'", "\\&'quoted'"},    {"one\n.two", "one\n\\&.two"}, {"a.b 'c'", "a.b 'c'"},
  };
  for (const Case& c : cases) EXPECT_EQ(packaging::RoffEscape(c.text), c.expected) << c.text;
}

TEST(RenderManPage, ListsEveryOptionWithItsArgument) {
  packaging::ManPage page;
  page.program = "tutor";
  page.section = 6;
  page.version = "Grafolin 1.0.0";
  page.summary = "a Spanish spelling tutor";
  page.description = {"First.", ".Second starts with a dot."};
  for (const pc::OptionSpec& o : pc::OptionTable())
    page.options.push_back({std::string(o.name), std::string(o.argument), std::string(o.help)});
  page.exitStatus = {{"64", "a bad option"}};
  page.seeAlso = {"navhint(1)", "man(1)"};
  std::string roff = packaging::RenderManPage(page);

  EXPECT_EQ(roff.rfind(".TH TUTOR 6 \"\" \"Grafolin 1.0.0\" \"Games Manual\"\n", 0), 0u) << roff;
  EXPECT_NE(roff.find(".SH NAME\ntutor \\- a Spanish spelling tutor\n"), std::string::npos);
  EXPECT_NE(roff.find("First.\n.PP\n\\&.Second"), std::string::npos);
  EXPECT_NE(roff.find(".TP\n\\fB\\-\\-display\\fR=\\fIterminal\\fR|\\fIwindow\\fR|\\fIheadless\\fR\n"),
            std::string::npos);
  EXPECT_NE(roff.find(".TP\n\\fB\\-\\-script\\fR=\\fIFILE\\fR\n"), std::string::npos);
  EXPECT_NE(roff.find(".TP\n\\fB\\-\\-help\\fR\nshow this help and exit\n"), std::string::npos);
  for (const pc::OptionSpec& o : pc::OptionTable())
    EXPECT_NE(roff.find("\\fB\\-\\-" + packaging::RoffEscape(o.name) + "\\fR"), std::string::npos) << o.name;
  EXPECT_NE(roff.find(".SH SEE ALSO\n.BR navhint (1) ,\n.BR man (1)\n"), std::string::npos) << roff;
}

// The tutor's page says what the tutor does with the keys a learner tries
// first: accented letters are formed from signs, never typed, and Enter
// keeps a blank as it is; and it names every exit status the tutor has.
TEST(TutorManPage, TellsWhatTheKeysReallyDo) {
  std::ifstream in(GRAFOLIN_TEST_TUTOR_MAN, std::ios::binary);
  ASSERT_TRUE(in) << GRAFOLIN_TEST_TUTOR_MAN;
  const std::string page((std::istreambuf_iterator<char>(in)), {});
  for (const char* wrong : {"straight from the keyboard", "goes on to the next page"}) {
    EXPECT_EQ(page.find(wrong), std::string::npos) << wrong;
  }
  for (const char* right : {"never taken as an answer", "the tutor forms á, ü, ¿, ¡", ".TP\n\\fB+\\fR\n",
                            ".TP\n\\fB\\&' and ^\\fR\n", "keeps what the blank shows", ".TP\n\\fB69\\fR\n",
                            ".TP\n\\fB64\\fR\n", ".TP\n\\fB250\\fR\n"}) {
    EXPECT_NE(page.find(right), std::string::npos) << right;
  }
}

}  // namespace
