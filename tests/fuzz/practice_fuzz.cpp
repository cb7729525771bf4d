// The practices GF_PRAC.TXT: the practice of one rule record (the byte
// before the selector) is read from the fuzzed file and answered with the
// keys of one exercise (the selector).
#include "pc/pc.h"
#include "tests/fuzz/fuzz_support.h"
#include "tutor/course/course_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Input in = fuzz::SplitTwo(data, size);
  const auto exercise = static_cast<std::uint8_t>(in.selector % 12);
  const int record = in.selector2 % 140;  // the bundled file has 135 records; 0 and past the end too
  fuzz::Workspace::Get().Prepare({{"GF_PRAC.TXT", std::string(in.file)}});
  const std::string answers = fuzz::AnswerKeys(exercise);
  fuzz::Script script;
  script.Each(answers).Each(answers);
  script.Extended(pc::scan::Left).Extended(pc::scan::Up).Extended(pc::scan::F1).AtBlock("\x1b");
  script.AtBlock("\x1b").AtBlock("\x1b");
  script.Repeat(4, [&](fuzz::Script& s) { s.Each(answers); });
  script.Repeat(4, [](fuzz::Script& s) { s.AtBlock("\r"); });
  fuzz::RunProgram(script, [&] {
    tutor::Course course;
    if (!fuzz::OpenCourseAt(course, exercise)) return;
    course.RulePractice(record);
  });
  return 0;
}
