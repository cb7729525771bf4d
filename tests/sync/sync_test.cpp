// The saved exercise and a record line reach the disk: this program's own
// fsync stands in for the C library's (the machine layer is linked into it),
// notes what each call synced, then syncs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "course_fixture.h"

namespace {

struct Synced {
  std::string path;
  bool folder = false;
  std::string contents;  // of a file, as it was when synced
};

std::vector<Synced>& SyncCalls() {
  static std::vector<Synced> calls;
  return calls;
}

}  // namespace

extern "C" int fsync(int fd) {
  Synced call;
  char link[4096];
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(self.c_str(), link, sizeof link);
  if (n > 0) call.path.assign(link, static_cast<std::size_t>(n));
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    call.folder = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode)) {
      call.contents.resize(static_cast<std::size_t>(st.st_size));
      if (::pread(fd, call.contents.data(), call.contents.size(), 0) != st.st_size) call.contents.clear();
    }
  }
  SyncCalls().push_back(call);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace coursetest {
namespace {

class SyncTest : public CourseTest {
 protected:
  SyncTest() { SyncCalls().clear(); }
  std::string Folder() const { return std::filesystem::canonical(folder.Path()).string(); }
  // The index of the first call that synced `contents` in a file of the
  // folder, or -1.
  int FileSynced(const std::string& contents) const {
    for (std::size_t i = 0; i < SyncCalls().size(); ++i) {
      const Synced& c = SyncCalls()[i];
      if (!c.folder && c.path.rfind(Folder() + "/", 0) == 0 && c.contents == contents)
        return static_cast<int>(i);
    }
    return -1;
  }
  int FolderSynced() const {
    for (std::size_t i = 0; i < SyncCalls().size(); ++i) {
      if (SyncCalls()[i].folder && SyncCalls()[i].path == Folder()) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(SyncTest, TheSavedExerciseIsSyncedBeforeItsRenameIsSynced) {
  ShowPage(6, Exercise{"b|v", "b", ""}, {"_"});
  Enter();  // the confirmation
  ASSERT_TRUE(RunUntilKeysEnd([&] { course.SaveExercise(); }));
  ASSERT_EQ(folder.Read("Paused.Dat"), std::string(1, '\x06'));
  const int file = FileSynced(std::string(1, '\x06'));
  const int dir = FolderSynced();
  EXPECT_GE(file, 0) << "the new contents were not synced";
  EXPECT_GT(dir, file) << "the folder was not synced after the rename";
}

TEST_F(SyncTest, ARecordLineIsSyncedAndANewRecordsNameToo) {
  ShowPage(0, Exercise{"b|v", "b", " 1 "}, {"_"});
  course.grade = 100;
  course.RecordGrade();
  const std::string first = folder.Read("Grades.csv");
  ASSERT_FALSE(first.empty());
  EXPECT_GE(FileSynced(first), 0) << "the line was not synced";
  EXPECT_GE(FolderSynced(), 0) << "the new file's name was not synced";
  // A line appended to a record there already: the file is synced again.
  SyncCalls().clear();
  course.RecordGrade();
  const std::string both = folder.Read("Grades.csv");
  ASSERT_GT(both.size(), first.size());
  EXPECT_GE(FileSynced(both), 0) << "the appended line was not synced";
}

}  // namespace
}  // namespace coursetest
