// The error log of an attempt and its reader.
#include "tutor/course/error_log.h"

#include <algorithm>

namespace tutor {

void ErrorLog::Add(std::uint8_t column, std::uint8_t row, int blank) {
  entries_.push_back(ErrorEntry{false, column, row, blank});
}

bool ErrorLog::RestartPage() {
  // The search runs backwards, so it finds the newest mark. Its base() is the entry just after
  // that mark, which erase therefore keeps; without a mark, base() is the beginning and the whole
  // log goes.
  const auto lastMark =
      std::find_if(entries_.rbegin(), entries_.rend(), [](const ErrorEntry& e) { return e.pageMark; });
  const bool earlierPage = lastMark != entries_.rend();
  entries_.erase(lastMark.base(), entries_.end());
  return earlierPage;
}

void ErrorLog::WithdrawLast(int blank) {
  // A blank answered correctly has no entry; the last one then belongs to another blank and stays.
  if (!entries_.empty() && !entries_.back().pageMark && entries_.back().blank == blank) entries_.pop_back();
}

int ErrorLog::ErrorCount() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const ErrorEntry& e) { return !e.pageMark; }));
}

bool ErrorReader::NextOfPage(ErrorEntry& entry) {
  if (next_ >= log_.Size()) return false;
  entry = log_[next_++];
  return !entry.pageMark;
}

}  // namespace tutor
