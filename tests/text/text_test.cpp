// The Spanish text utilities: case mappings over code page 437, editing,
// conversions and search, with the odd inputs whose results callers rely on.
#include "tutor/text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tutor {
namespace {

struct CaseMapping {
  const char* in;
  const char* upper;
  const char* lower;
};

TEST(TextTest, CaseMappingsKnowOnlyTheLettersOfTheCodePage) {
  const CaseMapping cases[] = {
      {"qué año", "QUÉ AñO", "qué año"},
      {"canción", "CANCION", "canción"},
      {"pingüino", "PINGüINO", "pingüino"},
      {"ÉL ÑANDU", "ÉL ÑANDU", "él Ñandu"},
      {"áéíóú", "AÉIOU", "áéíóú"},
      {"PINGÜINO", "PINGÜINO", "pingÜino"},
      {"[a-z]{}@`", "[A-Z]{}@`", "[a-z]{}@`"},
      {"", "", ""},
  };
  for (const CaseMapping& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(UpperSpanish(Cp(c.in)).Str(), Cp(c.upper).Str());
    EXPECT_EQ(LowerSpanish(Cp(c.in)).Str(), Cp(c.lower).Str());
  }
}

TEST(TextTest, PlainUpperTouchesOnlyAToZ) {
  EXPECT_EQ(PlainUpper('a'), 'A');
  EXPECT_EQ(PlainUpper('z'), 'Z');
  EXPECT_EQ(PlainUpper('{'), '{');
  EXPECT_EQ(PlainUpper(0xA4), 0xA4);  // ñ
  EXPECT_EQ(PlainUpper(0xA0), 0xA0);  // á
}

TEST(TextTest, ReplaceAt) {
  struct Case {
    const char* text;
    int position, count;
    const char* insert;
    const char* expected;
  } const cases[] = {
      {"a=b", 2, 1, " ◄─► ", "a ◄─► b"}, {"■5a", 1, 1, "", "5a"},
      {"abc", 4, 0, "de", "abcde"},  // just past the end appends
      {"abc", 2, 0, "X", "aXbc"},    // count 0 inserts
      {"abcdef", 2, 3, "", "aef"},   // empty insert deletes
      {"abc", 2, 200, "X", "aX"},    // a count past the end removes the rest
      {"abc", 9, 1, "X", "abcX"},    // a position far past the end appends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReplaceAt(Cp(c.text), static_cast<std::uint8_t>(c.position), static_cast<std::uint8_t>(c.count),
                        Cp(c.insert))
                  .Str(),
              Cp(c.expected).Str());
  }
  // Growth past 255 bytes is cut.
  const Text grown = ReplaceAt(Text(std::string(250, 'a')), 1, 0, "0123456789");
  EXPECT_EQ(grown.Length(), 255u);
  EXPECT_EQ(grown.Str().substr(0, 10), "0123456789");
}

TEST(TextTest, RepeatAndTrim) {
  EXPECT_EQ(RepeatText(0, "abc").Str(), "");
  EXPECT_EQ(RepeatText(3, "ab").Str(), "ababab");
  const Text long_ = RepeatText(100, "abc");
  EXPECT_EQ(long_.Length(), 255u);
  EXPECT_EQ(long_.At(255), 'c');  // 85 whole copies
  EXPECT_EQ(RepeatText(79, " ").Str(), std::string(79, ' '));

  struct Case {
    const char* in;
    const char* out;
  } const trims[] = {{"   ", ""}, {" a b ", "a b"}, {"", ""}, {"\tx\t", "\tx\t"}, {"x  ", "x"}};
  for (const Case& c : trims) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TrimSpaces(c.in).Str(), c.out);
  }
}

TEST(TextTest, TextToIntAcceptsOnlyAWholeNumber) {
  struct Case {
    const char* in;
    int expected;
  } const cases[] = {
      {"12", 12},        {" 7", 7},    {"7 ", 0},   {"12b", 0},
      {"", 0},           {"   ", 0},   {"-", 0},    {"+", 0},
      {"-5", -5},        {"+42", 42},  {"$1F", 31}, {"$ff", 255},
      {"-$10", -16},     {"$", 0},     {"$G", 0},   {"123456789", 12345678 & 0xFFFF},
      {"32768", -32768}, {"65537", 1}, {"05", 5},   {"1 2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TextToInt(c.in), static_cast<std::int16_t>(c.expected));
  }
}

TEST(TextTest, IntToTextAndLastPos) {
  EXPECT_EQ(IntToText(-5).Str(), "-5");
  EXPECT_EQ(IntToText(0).Str(), "0");
  EXPECT_EQ(IntToText(-32768).Str(), "-32768");
  EXPECT_EQ(IntToText(7).Str(), "7");

  EXPECT_EQ(LastPos('|', "a|b|c"), 4);
  EXPECT_EQ(LastPos('|', ""), 0);
  EXPECT_EQ(LastPos('x', "abc"), 0);
  EXPECT_EQ(LastPos('a', "abc"), 1);
  EXPECT_EQ(LastPos('a', Text(std::string(255, 'a'))), 255);
}

}  // namespace
}  // namespace tutor
