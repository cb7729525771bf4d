// The errors of one attempt, page by page, and the review's reading of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tutor {

// One entry of the error log: a wrong answer (its cell and blank number) or
// the mark that closes a finished page. Kept as records rather than bytes so
// that no blank number can pass for a page mark and the log has no limit.
struct ErrorEntry {
  bool pageMark = false;
  std::uint8_t column = 0;
  std::uint8_t row = 0;
  int blank = 0;

  static ErrorEntry Mark() { return ErrorEntry{true, 0, 0, 0}; }
  bool operator==(const ErrorEntry&) const = default;
};

// The wrong answers of an attempt in the order they were given, with a page
// mark after each finished page. The entries after the last mark are the
// errors of the page being answered, and only they ever change: a
// correction pass drops them all, stepping back withdraws the last of them.
class ErrorLog {
 public:
  ErrorLog() = default;
  explicit ErrorLog(std::vector<ErrorEntry> entries) : entries_(std::move(entries)) {}

  void Clear() { entries_.clear(); }
  // A wrong answer on the page being answered.
  void Add(std::uint8_t column, std::uint8_t row, int blank);
  // Closes the page being answered.
  void MarkPage() { entries_.push_back(ErrorEntry::Mark()); }
  // Drops the errors of the page being answered, for a pass over it again.
  // True when an earlier page is closed (the page is not the first).
  bool RestartPage();
  // Withdraws the last error when it is that of blank `blank`, which is to be
  // answered again; a page mark is never withdrawn.
  void WithdrawLast(int blank);

  // The wrong answers, page marks not counted.
  int ErrorCount() const;
  std::size_t Size() const { return entries_.size(); }
  const ErrorEntry& operator[](std::size_t i) const { return entries_[i]; }

 private:
  std::vector<ErrorEntry> entries_;
};

// The review's read cursor: the errors of the log page by page, from the start.
class ErrorReader {
 public:
  explicit ErrorReader(const ErrorLog& log) : log_(log) {}
  // The next error of the page being replayed; false at that page's mark (the
  // next call reads the next page) or at the end of the log.
  [[nodiscard]] bool NextOfPage(ErrorEntry& entry);

 private:
  const ErrorLog& log_;
  std::size_t next_ = 0;
};

}  // namespace tutor
