// The tutor program: the machine layer takes the command-line options, then
// the tutor runs as designed, or prints the learners' report (--report).
#include "pc/pc.h"
#include "tutor/course/report.h"
#include "tutor/course/startup.h"

int main(int argc, char** argv) {
  pc::Boot(argc, argv, "tutor");
  if (pc::GetCourseOptions().report) pc::Exit(tutor::PrintReport());
  pc::Exit(tutor::TutorMain());
}
