// The record ladder: the fixed steps that turn a rule number into the number
// of its first record of REGLAS.DAT, making room for the lettered sub-rules.
#pragma once

namespace tutor {

// The record number (from 1) of a rule's first record.
int RuleToRecord(int ruleNumber);

}  // namespace tutor
