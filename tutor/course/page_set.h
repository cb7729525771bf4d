// The pages of an attempt: how many have been begun, and the screen of each
// as it was when it was finished, for the review to replay.
#pragma once

#include <cstddef>
#include <vector>

#include "tutor/screen/screen.h"

namespace tutor {

// Page k (from 1) is kept at index k - 1; the store grows as pages are
// saved and is kept from one attempt to the next.
class PageSet {
 public:
  // A new attempt: no page begun.
  void Reset() { begun_ = 0; }
  // Begins the next page; returns its number.
  int Begin() { return ++begun_; }
  int Count() const { return begun_; }
  // Keeps the screen as page `number`; a number below 1 keeps nothing.
  void Save(int number);
  // The screen kept as page `number` (from 1), blank if none was saved.
  ScreenImage& Page(int number);
  std::size_t Stored() const { return images_.size(); }

 private:
  int begun_ = 0;
  std::vector<ScreenImage> images_;
};

}  // namespace tutor
