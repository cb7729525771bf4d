// Where answer entry stands: the blank being answered (its cell and its
// number over the whole exercise), the first blank of the page, and the
// answer given to every blank so far.
#pragma once

#include <cstdint>
#include <vector>

namespace tutor {

class AnswerPosition {
 public:
  // A new attempt: before the first blank, no answer given.
  void Reset();
  // The scan reached the next blank, at (column, row).
  void Advance(int column, int row);
  // Stepping back found the previous blank, at (column, row).
  void Retreat(int column, int row);
  // The page is finished: the next page's blanks follow its blanks.
  void StartPage() { pageStart_ = blank_; }
  // A pass over the page again starts before its first blank.
  void RestartPage() { blank_ = pageStart_; }
  // The review stands at blank `blank`.
  void ShowBlank(int blank) { blank_ = blank; }

  int Blank() const { return blank_; }  // from 1; 0 before the first
  int PageStart() const { return pageStart_; }
  std::uint8_t Column() const { return column_; }
  std::uint8_t Row() const { return row_; }

  // The answer of blank `blank`; a blank never answered reads as ' '.
  std::uint8_t AnswerOf(int blank) const;
  void SetAnswer(int blank, std::uint8_t code);
  // True once blank `blank` has been given an answer in this attempt.
  bool Answered(int blank) const;

 private:
  int blank_ = 0;
  int pageStart_ = 0;
  std::uint8_t column_ = 5;
  std::uint8_t row_ = 6;
  std::vector<std::uint8_t> answers_ = std::vector<std::uint8_t>(256, ' ');
  std::vector<bool> answered_ = std::vector<bool>(256, false);
};

}  // namespace tutor
