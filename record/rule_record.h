// Where a rule's card stands in REGLAS.DAT, and its statement as one line:
// the record ladder, which turns a rule number into its first record and
// makes room for the lettered sub-rules, the record of a code as the record
// of grades keeps it ("12", "18c", "105b"), and the statement without its
// highlight marks and forced breaks. Shared by the tutor's cards and report,
// the course compiler and the class server.
#pragma once

#include <string>
#include <string_view>

namespace record {

// The record number (from 1) of a rule's first record.
[[nodiscard]] int RuleToRecord(int ruleNumber);

// The record (from 1) of a recorded rule code, or 0 when it names none.
[[nodiscard]] int RecordOfRuleCode(std::string_view code);

// A statement of a card (code page 437) as one plain line: highlight marks
// dropped, forced breaks, controls and runs of blanks made one blank, no
// blank at either end.
[[nodiscard]] std::string PlainStatement(std::string_view statement);

}  // namespace record
