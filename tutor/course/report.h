// The report of the named learners' records (tutor --report): for each
// learner the exercises done, the last and best grade of each, the time
// spent and the rules most often missed with their titles from the rule
// cards; as text that fits 80 columns, or as one CSV for the whole class.
// The figures and tables are the record library's (record/summary.h); this
// reads the folders, learner by learner, and writes as it goes.
#pragma once

namespace tutor {

// Reads the records (every learner's, the --learner's, or those of the
// folders and files named on the command line, learners matched by name
// whatever its case or form), prints the report in the --format asked for,
// and gives the exit status.
int PrintReport();

}  // namespace tutor
