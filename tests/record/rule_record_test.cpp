// Where a rule code's card stands in REGLAS.DAT, and a statement made one
// plain line, as the tutor's report and the class server both read them.
#include "record/rule_record.h"

#include <gtest/gtest.h>

namespace {

TEST(RuleRecord, EachCodeHasARecordOfItsOwnAndBrokenCodesNone) {
  // The lettered sub-rules of a rule fill the records up to the next rule's.
  for (int rule = 1; rule < 140; ++rule) {
    ASSERT_LT(record::RuleToRecord(rule), record::RuleToRecord(rule + 1)) << rule;
  }
  EXPECT_EQ(record::RecordOfRuleCode("1"), 1);
  EXPECT_EQ(record::RecordOfRuleCode("18"), 18);
  EXPECT_EQ(record::RecordOfRuleCode("18d"), record::RuleToRecord(19) - 1);
  EXPECT_EQ(record::RecordOfRuleCode("19e"), record::RuleToRecord(19) + 4);
  EXPECT_EQ(record::RecordOfRuleCode("105b"), record::RuleToRecord(105) + 1);
  for (const char* broken : {"", "?", "0", "19f", "19E", "e", "1234", "19ee", " 19", "-3", "256"}) {
    EXPECT_EQ(record::RecordOfRuleCode(broken), 0) << broken;
  }
}

TEST(RuleRecord, AStatementIsOnePlainLine) {
  const struct {
    std::string_view statement, plain;
  } cases[] = {
      {"Los verbos", "Los verbos"},
      {"\xFD"
       "b\xFD"
       " ante consonante",
       "b ante consonante"},                                   // highlight marks dropped
      {"una\xFAotra", "una otra"},                             // a forced break
      {"  dos   blancos \r\n y\tfin  ", "dos blancos y fin"},  // runs and controls
      {"\xA4 y \x81", "\xA4 y \x81"},                          // code page 437 letters kept
      {"\xFA\xFD \xFA", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(record::PlainStatement(c.statement), c.plain) << c.statement;
}

}  // namespace
