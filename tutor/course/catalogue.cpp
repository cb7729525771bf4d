// The exercise catalogue's record layout and the per-exercise distinctions
// that the course, the help key and the stage-end screen rely on.
#include "tutor/course/catalogue.h"

#include <algorithm>
#include <string_view>

#include "tutor/text/text.h"

namespace tutor {

namespace {

// A length-prefixed text of `capacity` bytes at `offset`; bytes that are
// missing from a short record read as an empty or shorter text.
std::string_view PrefixedText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t capacity) {
  if (offset >= bytes.size()) return {};
  std::size_t length = std::min<std::size_t>(bytes[offset], capacity);
  length = std::min(length, bytes.size() - offset - 1);
  return std::string_view(reinterpret_cast<const char*>(bytes.data() + offset + 1), length);
}

}  // namespace

ExerciseRecord ParseExerciseRecord(std::span<const std::uint8_t> bytes) {
  ExerciseRecord record;
  record.letters = PrefixedText(bytes, 0, 40);
  record.solution = PrefixedText(bytes, 41, 255);
  record.ruleCodes = PrefixedText(bytes, 297, 255);
  return record;
}

int HelpFileNumber(std::uint8_t exerciseIndex) {
  int number = exerciseIndex + 1;
  if (exerciseIndex % 2 == 1 && exerciseIndex != 11) --number;
  return number;
}

Text HelpFileName(std::uint8_t exerciseIndex) {
  return Text("Ejerc") + IntToText(static_cast<std::int16_t>(HelpFileNumber(exerciseIndex))) + ".Hlp";
}

Text StageWord(std::uint8_t exerciseIndex) {
  if (exerciseIndex >= 10) return Text();
  return exerciseIndex % 2 == 0 ? Text(" primera") : Cp(" última");
}

}  // namespace tutor
