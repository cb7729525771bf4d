// The rule cards REGLAS.DAT: the card of one blank (its rule code from the
// bundled catalogue) is read from the fuzzed file and shown, with its
// practice. The selector picks the exercise, the byte before it the blank
// (0 and one past the last blank included).
#include "pc/pc.h"
#include "tests/fuzz/fuzz_support.h"
#include "tutor/course/course_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Input in = fuzz::SplitTwo(data, size);
  const auto exercise = static_cast<std::uint8_t>(in.selector % 12);
  fuzz::Workspace::Get().Prepare({{"REGLAS.DAT", std::string(in.file)}});
  const std::string answers = fuzz::AnswerKeys(exercise);
  fuzz::Script script;
  script.Extended(pc::scan::F1).AtBlock("\x1b");
  script.Repeat(4, [&](fuzz::Script& s) { s.Each(answers); });
  script.Extended(pc::scan::Left).Each(answers).Each(answers);
  script.Repeat(3, [](fuzz::Script& s) { s.AtBlock("\r"); });
  script.Repeat(3, [&](fuzz::Script& s) { s.Each(answers); });
  script.AtBlock("\r").AtBlock("\r").AtBlock("\x1b").AtBlock("\x1b");
  fuzz::RunProgram(script, [&] {
    tutor::Course course;
    if (!fuzz::OpenCourseAt(course, exercise)) return;
    const int blanks = static_cast<int>(course.record.solution.Length());
    course.RuleCard(in.selector2 % (blanks + 2), exercise < 11);
  });
  return 0;
}
