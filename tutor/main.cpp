// The tutor program: the machine layer takes the front-end options, then the
// tutor runs as designed.
#include "pc/pc.h"
#include "tutor/course/report.h"
#include "tutor/course/startup.h"

int main(int argc, char** argv) {
  pc::Boot(argc, argv, "tutor");
  if (pc::GetCourseOptions().report) pc::Exit(tutor::PrintReport());
  pc::Exit(tutor::TutorMain());
}
