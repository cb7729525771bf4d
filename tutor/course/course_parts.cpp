// The page set and the answer position of an attempt.
#include "tutor/course/answer_position.h"
#include "tutor/course/page_set.h"

namespace tutor {

void PageSet::Save(int number) {
  if (number < 1) return;
  // Pages count from 1 but lie from index 0, so page 3 goes to index 2; saving it first also
  // creates the images of pages 1 and 2.
  if (images_.size() < static_cast<std::size_t>(number)) images_.resize(static_cast<std::size_t>(number));
  SaveScreen(images_[static_cast<std::size_t>(number - 1)]);
}

// A number below 1 gives the first page, and a page not saved yet is created here as a default
// image.
ScreenImage& PageSet::Page(int number) {
  const std::size_t index = number < 1 ? 0 : static_cast<std::size_t>(number - 1);
  if (images_.size() <= index) images_.resize(index + 1);
  return images_[index];
}

void AnswerPosition::Reset() {
  blank_ = 0;
  pageStart_ = 0;
  // Room for 256 blanks, each a space and not answered; SetAnswer lengthens both lists for a
  // higher number.
  answers_.assign(256, ' ');
  answered_.assign(256, false);
}

void AnswerPosition::Advance(int column, int row) {
  column_ = static_cast<std::uint8_t>(column);
  row_ = static_cast<std::uint8_t>(row);
  ++blank_;
}

void AnswerPosition::Retreat(int column, int row) {
  column_ = static_cast<std::uint8_t>(column);
  row_ = static_cast<std::uint8_t>(row);
  --blank_;
}

// A blank outside the list reads as a space, just like one not yet answered; Answered tells the
// two cases from a stored space.
std::uint8_t AnswerPosition::AnswerOf(int blank) const {
  return blank >= 0 && static_cast<std::size_t>(blank) < answers_.size()
             ? answers_[static_cast<std::size_t>(blank)]
             : ' ';
}

void AnswerPosition::SetAnswer(int blank, std::uint8_t code) {
  if (blank < 0) return;
  if (answers_.size() <= static_cast<std::size_t>(blank))
    answers_.resize(static_cast<std::size_t>(blank) + 1, ' ');
  answers_[static_cast<std::size_t>(blank)] = code;
  // Both lists must stay equally long, or the next line could write past the end of the flags.
  if (answered_.size() < answers_.size()) answered_.resize(answers_.size(), false);
  answered_[static_cast<std::size_t>(blank)] = true;
}

bool AnswerPosition::Answered(int blank) const {
  return blank >= 0 && static_cast<std::size_t>(blank) < answered_.size() &&
         answered_[static_cast<std::size_t>(blank)];
}

}  // namespace tutor
