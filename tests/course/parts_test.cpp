// The parts of an attempt on their own: the error log and its reader, the
// answer position, the page set and the attempt's progress.
#include <gtest/gtest.h>

#include <vector>

#include "pc/testing.h"
#include "tutor/course/answer_position.h"
#include "tutor/course/attempt_progress.h"
#include "tutor/course/error_log.h"
#include "tutor/course/page_set.h"

namespace {

using tutor::AttemptPhase;
using tutor::ErrorEntry;
using tutor::ErrorLog;

// Column 5 + blank and row 6, so Error(1) equals the entry that log.Add(6, 6, 1) leaves. An entry
// added at another column has to be written out in full.
ErrorEntry Error(int blank) { return ErrorEntry{false, static_cast<std::uint8_t>(5 + blank), 6, blank}; }

// Copies the log by index into a vector, so that a whole log, page marks included, can be compared
// in one expectation.
std::vector<ErrorEntry> Entries(const ErrorLog& log) {
  std::vector<ErrorEntry> out;
  for (std::size_t i = 0; i < log.Size(); ++i) out.push_back(log[i]);
  return out;
}

// RestartPage cuts the log back to its last page mark and keeps that mark. It returns whether
// there is such a mark, that is, whether an earlier page exists; without one the whole log is
// emptied.
TEST(ErrorLogTest, RestartingAPageDropsOnlyItsOwnErrors) {
  struct Case {
    const char* name;
    std::vector<ErrorEntry> before;
    std::vector<ErrorEntry> after;
    bool earlierPage;
  };
  const Case cases[] = {
      {"first page", {Error(1), Error(2)}, {}, false},
      {"first page without errors", {}, {}, false},
      {"page two, page one without errors", {ErrorEntry::Mark(), Error(3)}, {ErrorEntry::Mark()}, true},
      {"page two keeps page one's errors",
       {Error(1), ErrorEntry::Mark(), Error(3), Error(4)},
       {Error(1), ErrorEntry::Mark()},
       true},
      {"page three",
       {Error(1), ErrorEntry::Mark(), ErrorEntry::Mark(), Error(5)},
       {Error(1), ErrorEntry::Mark(), ErrorEntry::Mark()},
       true},
  };
  for (const Case& c : cases) {
    // A new log for each case, because RestartPage changes it; the entries are compared only after
    // that call.
    ErrorLog log(c.before);
    EXPECT_EQ(log.RestartPage(), c.earlierPage) << c.name;
    EXPECT_EQ(Entries(log), c.after) << c.name;
  }
}

// WithdrawLast removes an entry only if it is the very last one and an error of the given blank.
// Blank 1's error therefore stays once a mark follows it, and blank 2's stays while blank 3's is
// behind it.
TEST(ErrorLogTest, WithdrawingTakesOnlyTheLastErrorOfThatBlank) {
  ErrorLog log;
  log.Add(6, 6, 1);
  log.MarkPage();
  log.WithdrawLast(1);  // a page mark is never withdrawn
  EXPECT_EQ(log.Size(), 2u);
  log.Add(8, 6, 2);
  log.Add(10, 6, 3);
  log.WithdrawLast(2);  // not the last one
  EXPECT_EQ(log.Size(), 4u);
  log.WithdrawLast(3);
  EXPECT_EQ(Entries(log),
            (std::vector<ErrorEntry>{Error(1), ErrorEntry::Mark(), ErrorEntry{false, 8, 6, 2}}));
  // Size counts the mark as well and would be 3 here; ErrorCount leaves it out.
  EXPECT_EQ(log.ErrorCount(), 2);
}

// NextOfPage returns false at a page mark and goes on behind it at the next call. Three marks thus
// make four pages: two marks in a row give an empty second page, and the closing mark an empty
// fourth.
TEST(ErrorLogTest, TheReaderGivesTheErrorsPageByPage) {
  const ErrorLog log(
      {Error(1), Error(2), ErrorEntry::Mark(), ErrorEntry::Mark(), Error(4), ErrorEntry::Mark()});
  tutor::ErrorReader reader(log);
  std::vector<std::vector<int>> pages;
  for (int p = 0; p < 4; ++p) {
    std::vector<int> blanks;
    ErrorEntry entry;
    while (reader.NextOfPage(entry)) blanks.push_back(entry.blank);
    pages.push_back(blanks);
  }
  EXPECT_EQ(pages, (std::vector<std::vector<int>>{{1, 2}, {}, {4}, {}}));
  EXPECT_EQ(log.Size(), 6u);  // reading leaves the log as it was
}

// StartPage remembers the blank reached so far, here 2. RestartPage returns to that number, so the
// next Advance gives blank 3, the page's first. Answers survive a restart, but not Reset.
TEST(AnswerPositionTest, APassAgainStartsAtThePagesFirstBlank) {
  tutor::AnswerPosition position;
  position.Advance(6, 6);
  position.Advance(8, 6);
  position.SetAnswer(2, 'v');
  position.StartPage();  // page 1 had blanks 1 and 2
  position.Advance(6, 6);
  position.Advance(9, 7);
  position.Retreat(6, 6);
  EXPECT_EQ(position.Blank(), 3);
  EXPECT_EQ(position.Column(), 6);
  position.RestartPage();
  EXPECT_EQ(position.Blank(), 2);
  EXPECT_EQ(position.AnswerOf(2), 'v');
  EXPECT_EQ(position.AnswerOf(300), ' ');  // never answered, past the first store
  position.SetAnswer(300, 'b');
  EXPECT_EQ(position.AnswerOf(300), 'b');
  position.Reset();
  EXPECT_EQ(position.Blank(), 0);
  EXPECT_EQ(position.PageStart(), 0);
  EXPECT_EQ(position.AnswerOf(2), ' ');
}

TEST(PageSetTest, PagesAreCountedAsBegunAndKeptAsSaved) {
  pc::testing::TestMachine machine{"vga", "."};
  tutor::PageSet pages;
  EXPECT_EQ(pages.Begin(), 1);
  machine.machine().colourMemory[0] = 'A';
  pages.Save(1);
  EXPECT_EQ(pages.Begin(), 2);
  // Changes the screen after page 1 was saved: Page(1) must still give 'A', so each save has to be
  // a copy of its own.
  machine.machine().colourMemory[0] = 'B';
  pages.Save(2);
  pages.Save(0);  // no page 0
  EXPECT_EQ(pages.Count(), 2);
  EXPECT_EQ(pages.Stored(), 2u);
  EXPECT_EQ(pages.Page(1)[0], 'A');
  EXPECT_EQ(pages.Page(2)[0], 'B');
  pages.Reset();  // a new attempt begins none but keeps the store
  EXPECT_EQ(pages.Count(), 0);
  EXPECT_EQ(pages.Page(2)[0], 'B');
}

// Restored and left are final until Start: whichever comes first stays. The last page is not
// final, so a restore still changes it.
TEST(AttemptProgressTest, ABrokenOffAttemptStaysBrokenOff) {
  struct Case {
    const char* name;
    // Member function pointers, called in order on one fresh progress object.
    std::vector<void (tutor::AttemptProgress::*)()> steps;
    AttemptPhase phase;
  };
  using P = tutor::AttemptProgress;
  const Case cases[] = {
      {"fresh", {}, AttemptPhase::kAnswering},
      {"last page", {&P::EndAfterThisPage}, AttemptPhase::kLastPage},
      {"restored on the last page", {&P::EndAfterThisPage, &P::Restore}, AttemptPhase::kRestored},
      {"left, then a restore", {&P::Leave, &P::Restore}, AttemptPhase::kLeft},
      {"restored, then the page ends", {&P::Restore, &P::EndAfterThisPage}, AttemptPhase::kRestored},
      {"a new attempt", {&P::Leave, &P::Start}, AttemptPhase::kAnswering},
  };
  for (const Case& c : cases) {
    tutor::AttemptProgress progress;
    for (auto step : c.steps) (progress.*step)();
    EXPECT_EQ(progress.Phase(), c.phase) << c.name;
    // The last page ends the pages too, yet does not count as broken off.
    EXPECT_EQ(progress.PagesEnd(), c.phase != AttemptPhase::kAnswering) << c.name;
    EXPECT_EQ(progress.BrokenOff(), c.phase == AttemptPhase::kRestored || c.phase == AttemptPhase::kLeft)
        << c.name;
  }
}

}  // namespace
