// Files of the working directory: name rules, case-insensitive lookup, text
// lines, fixed-size records and the atomic replace.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "no_room.h"
#include "pc/pc.h"
#include "pc/testing.h"

namespace {

namespace fs = std::filesystem;
using pc::testing::TestMachine;

// Makes the permission bits bind this process as they bind a learner: root
// keeps its user id (so it still reaches a temporary folder whose parents are
// closed to others) but loses the capabilities that override file modes.
bool LoseFileModeOverride() {
  // Any other user is already bound by the mode bits.
  if (::geteuid() != 0) return true;
  // Process id 0 means the caller itself. Version 3 of this interface passes 64-bit capability
  // sets as two 32-bit halves, which is why `data` has two elements.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  // All three capability numbers are below 32, so their bits lie in the first element.
  const unsigned dropped = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
  data[0].effective &= ~dropped;
  return ::syscall(SYS_capset, &header, data) == 0;
}

// A fresh folder per test, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name over the X's, so it needs a writable string. The machine gets
  // the new folder as its working directory, which is where the pc calls then look up their bare
  // names.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "grafolin-files-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    tm_ = std::make_unique<TestMachine>("vga", dir_.string());
  }
  void TearDown() override {
    tm_.reset();
    fs::remove_all(dir_);
  }
  // Writes past the code under test, with the exact spelling given. The stream is a temporary, so
  // the file is closed and complete when the statement ends.
  void Put(const std::string& name, std::string_view bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // A missing file also reads as "", so a test that expects an empty file must check Entries() as
  // well.
  std::string Get(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sorted because a directory is listed in no particular order.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
  std::unique_ptr<TestMachine> tm_;
};

TEST_F(FilesTest, NamesMatchWithoutRegardToCase) {
  Put("GF_EXA.DAT", "x");
  Put("Ejerc1.hlp", "y");
  for (std::string_view name : {"GF_EXA.DAT", "gf_exa.dat", "Gf_Exa.Dat"})
    EXPECT_TRUE(pc::FileExists(name)) << name;
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(pc::ReadWholeFile("EJERC1.HLP", bytes), pc::kOk);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>{'y'});
  // A name that is only the beginning of an existing one does not match.
  EXPECT_FALSE(pc::FileExists("GF_EXA.DA"));
  EXPECT_EQ(pc::ReadWholeFile("missing.txt", bytes), pc::kFileNotFound);
}

TEST_F(FilesTest, NamesWithAPathOrEmptyAreRefused) {
  // The file in the subfolder really exists, so its refusal comes from the name and not from a
  // failed search.
  fs::create_directory(dir_ / "sub");
  Put("sub/inner.txt", "x");
  std::vector<std::uint8_t> bytes;
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length of "a\0b"; made from a plain char pointer, the view would
  // stop at the zero byte and hold the valid name "a".
  for (std::string_view name :
       {""sv, "sub/inner.txt"sv, "sub\\inner.txt"sv, ".."sv, "../x"sv, "a..b"sv, "/etc/passwd"sv, "a\0b"sv}) {
    EXPECT_FALSE(pc::FileExists(name)) << name;
    EXPECT_EQ(pc::ReadWholeFile(name, bytes), pc::kInvalidName) << name;
    EXPECT_EQ(pc::ReplaceFile(name, bytes), pc::kInvalidName) << name;
    pc::TextReader reader;
    EXPECT_EQ(reader.Open(name), pc::kInvalidName) << name;
  }
  EXPECT_FALSE(pc::FileExists("sub")) << "a folder is not a file";
}

// CR LF counts as one line end, and so does either byte alone. A line end at the close of the file
// does not start another, empty line. Of 300 letters the first 255 are returned and the other 45
// are dropped up to the line end, so the next call gives "b" and not the remainder.
TEST_F(FilesTest, TextReaderLines) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "uno\r\ndos\r\n", {"uno", "dos"}},
      {"LF and CR", "uno\ndos\rtres", {"uno", "dos", "tres"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"byte 26 ends the file",
       "uno\r\n\x1a"
       "dos\r\n",
       {"uno"}},
      {"byte 26 mid line", "un\x1ao", {"un"}},
      {"255 cut, rest skipped", std::string(300, 'a') + "\nb", {std::string(255, 'a'), "b"}},
      {"exactly 255", std::string(255, 'c') + "\r\n", {std::string(255, 'c')}},
      {"code page bytes kept", "\xa4\xfd\xfe\n", {"\xa4\xfd\xfe"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    // The stream truncates, so one file serves all the cases in turn.
    Put("T.TXT", c.content);
    pc::TextReader reader;
    ASSERT_EQ(reader.Open("t.txt"), pc::kOk) << c.name;
    std::vector<std::string> got;
    while (!reader.Eof()) got.push_back(reader.ReadLine());
    EXPECT_EQ(got, c.lines) << c.name;
    // Reading on after the end is allowed and gives an empty line.
    EXPECT_EQ(reader.ReadLine(), "") << c.name;
  }
}

TEST_F(FilesTest, RecordFileReadsWholeRecordsOnly) {
  // Ten bytes in records of 4 make two whole records; the last two bytes are not counted.
  Put("R.DAT", std::string("AAAABBBBCC"));
  pc::RecordFile file;
  ASSERT_EQ(file.Open("r.dat", 4), pc::kOk);
  EXPECT_EQ(file.RecordCount(), 2u);
  std::vector<std::uint8_t> out(4, 0xEE);
  EXPECT_EQ(file.Read(1, out), pc::kOk);
  EXPECT_EQ(std::string(out.begin(), out.end()), "BBBB");
  EXPECT_EQ(file.Read(2, out), pc::kReadPastEnd) << "a partial record is past the end";
  // The failed read has cleared the buffer: it held "BBBB" from the read before.
  EXPECT_EQ(out, std::vector<std::uint8_t>(4, 0));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Read(0, out), pc::kFileNotOpen);
  EXPECT_EQ(file.Open("none.dat", 4), pc::kFileNotFound);
  EXPECT_FALSE(file.IsOpen());
}

// The save goes to the file found without regard to case, under the spelling it has on disk. Using
// the caller's spelling would leave two files side by side on a case-sensitive file system.
TEST_F(FilesTest, ReplaceFileKeepsTheExistingSpellingAndLeavesNoTemporary) {
  Put("Paused.Dat", "old");
  const std::uint8_t one[] = {7};
  EXPECT_EQ(pc::ReplaceFile("PAUSED.DAT", one), pc::kOk);
  EXPECT_EQ(Get("Paused.Dat"), "\x07");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Paused.Dat"});

  // An empty span is valid content and makes a file of zero bytes; a new file takes the spelling
  // of the call.
  EXPECT_EQ(pc::ReplaceFile("NEW.DAT", std::span<const std::uint8_t>()), pc::kOk);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"NEW.DAT", "Paused.Dat"}));
  EXPECT_EQ(Get("NEW.DAT"), "");
}

// Two things together mark a leftover: the target's name with a dot and six more characters, and
// enough age. Each of the two files that must stay fails just one of these tests.
TEST_F(FilesTest, ASaveRemovesTheStaleTemporariesOfAKilledOne) {
  Put("Paused.Dat", "\x02");
  Put("Paused.Dat.aB3xY9", "");  // left by a save killed before its rename
  Put("Paused.Dat.Qw7Er2", "");  // a save of another tutor, still in progress
  Put("Paused.Dat.keep", "");    // not a temporary's name
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  fs::last_write_time(dir_ / "Paused.Dat.aB3xY9", old);
  // Made as old as the real leftover, so that only its name spares it.
  fs::last_write_time(dir_ / "Paused.Dat.keep", old);
  const std::uint8_t one[] = {4};
  EXPECT_EQ(pc::ReplaceFile("Paused.Dat", one), pc::kOk);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Paused.Dat", "Paused.Dat.Qw7Er2", "Paused.Dat.keep"}));
}

TEST_F(FilesTest, AFailedReplaceLeavesNoTemporaryBehind) {
  fs::create_directory(dir_ / "BUSY.DAT");  // a rename over a folder fails, even for root
  // The content shows afterwards that the folder was not emptied or replaced.
  Put("BUSY.DAT/keep", "k");
  const std::uint8_t one[] = {3};
  EXPECT_NE(pc::ReplaceFile("busy.dat", one), pc::kOk);
  EXPECT_EQ(Entries(), std::vector<std::string>{"BUSY.DAT"});
  EXPECT_EQ(Get("BUSY.DAT/keep"), "k");
}

// Only regular files are files: a FIFO without a writer would block an
// ordinary open for good, and a device or a folder is no course file.
TEST_F(FilesTest, AnythingButAFileIsRefusedWithoutBlocking) {
  fs::create_directory(dir_ / "FOLDER.DAT");
  ASSERT_EQ(::mkfifo((dir_ / "FIFO.DAT").c_str(), 0644), 0);
  // Links are followed, and the kind of their target decides: LINK.DAT is refused for the FIFO
  // behind it, while GOOD.DAT is read like the plain file it points to.
  fs::create_symlink("/dev/zero", dir_ / "DEVICE.DAT");
  fs::create_symlink(dir_ / "FIFO.DAT", dir_ / "LINK.DAT");
  Put("PLAIN.DAT", "ok");
  fs::create_symlink(dir_ / "PLAIN.DAT", dir_ / "GOOD.DAT");
  struct Case {
    const char* name;
    bool file;
  };
  for (const Case& c : {Case{"folder.dat", false}, Case{"fifo.dat", false}, Case{"device.dat", false},
                        Case{"link.dat", false}, Case{"plain.dat", true}, Case{"good.dat", true}}) {
    EXPECT_EQ(pc::FileExists(c.name), c.file) << c.name;
    std::vector<std::uint8_t> bytes;
    // Only this call has its error code checked; the two readers below just have to fail.
    EXPECT_EQ(pc::ReadWholeFile(c.name, bytes), c.file ? pc::kOk : pc::kAccessDenied) << c.name;
    pc::TextReader text;
    EXPECT_EQ(text.Open(c.name) == pc::kOk, c.file) << c.name;
    pc::RecordFile records;
    EXPECT_EQ(records.Open(c.name, 1) == pc::kOk, c.file) << c.name;
  }
}

// A failed save names its cause and leaves what was there as it was.
TEST_F(FilesTest, AFailedReplaceSaysWhyAndKeepsTheOldFile) {
  fs::create_directory(dir_ / "FOLDER.DAT");
  ASSERT_EQ(::mkfifo((dir_ / "FIFO.DAT").c_str(), 0644), 0);
  fs::create_symlink(dir_ / "FOLDER.DAT", dir_ / "LINK.DAT");
  Put("READONLY.DAT", "old");
  // A rename needs write permission on the folder, not on the file it replaces, so this refusal
  // must come from a look at the file itself. No capabilities are dropped here, so the same fault
  // is expected when the tests run as root.
  fs::permissions(dir_ / "READONLY.DAT", fs::perms::owner_read | fs::perms::group_read);
  Put("FULL.DAT", "old");
  struct Case {
    const char* name;
    pc::SaveFault fault;
    int error;
  };
  const Case cases[] = {
      {"FOLDER.DAT", pc::SaveFault::kNotAFile, pc::kAccessDenied},
      {"FIFO.DAT", pc::SaveFault::kNotAFile, pc::kAccessDenied},
      {"LINK.DAT", pc::SaveFault::kNotAFile, pc::kAccessDenied},
      {"READONLY.DAT", pc::SaveFault::kFileReadOnly, pc::kAccessDenied},
      {"FULL.DAT", pc::SaveFault::kDiskFull, pc::kDiskWriteError},
  };
  const auto before = Entries();
  const std::uint8_t one[] = {7};
  for (const Case& c : cases) {
    pc::SaveFault fault = pc::SaveFault::kNone;
    int rc = pc::kOk;
    {
      // The limit holds for the whole process, so it is switched on for the full-disk case alone
      // and ends with this block, before the checks below can write a report to a file.
      NoRoomForFiles full(c.fault == pc::SaveFault::kDiskFull);
      rc = pc::ReplaceFile(c.name, one, &fault);
    }
    EXPECT_EQ(rc, c.error) << c.name;
    EXPECT_EQ(fault, c.fault) << c.name;
  }
  // Also shows that the save that ran out of room removed its temporary.
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(Get("READONLY.DAT"), "old");
  EXPECT_EQ(Get("FULL.DAT"), "old");
  EXPECT_TRUE(fs::is_directory(dir_ / "FOLDER.DAT"));
  EXPECT_EQ(fs::status(dir_ / "FIFO.DAT").type(), fs::file_type::fifo);
}

// A folder that refuses new files, in a child process that the file modes
// bind even when the tests run as root (root may otherwise write anywhere).
TEST_F(FilesTest, AReadOnlyFolderIsReported) {
  Put("Paused.Dat", "old");
  // The file itself is writable by everyone, which leaves the folder as the only cause of a
  // refusal.
  fs::permissions(dir_ / "Paused.Dat",
                  fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  // Read and search stay allowed, so the existing file is still found; only creating, renaming or
  // removing entries is denied.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child leaves through _exit on every path. Returning would run the fixture's TearDown, and
  // the rest of the tests, a second time. Its status tells the parent what happened: 0 as
  // expected, 1 a wrong result, 10 the capabilities could not be dropped.
  if (pid == 0) {
    if (!LoseFileModeOverride()) ::_exit(10);
    pc::SaveFault fault = pc::SaveFault::kNone;
    const std::uint8_t one[] = {7};
    const int rc = pc::ReplaceFile("Paused.Dat", one, &fault);
    // The fault pointer may be null. This call covers a new name, where there is no old file to
    // look at.
    const int created = pc::ReplaceFile("NEW.DAT", one, nullptr);
    ::_exit(rc == pc::kAccessDenied && fault == pc::SaveFault::kFolderReadOnly && created == pc::kAccessDenied
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Write permission comes back before the checks that can end the test early, since TearDown
  // could not empty the folder without it.
  fs::permissions(dir_, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 10) << "cannot give up the capabilities that override file modes";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get("Paused.Dat"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Paused.Dat"});
}

TEST_F(FilesTest, AMissingWorkingFolderIsAPathError) {
  // The folder is changed after the machine was built, so the calls must read workDir anew. A
  // missing folder has its own code, distinct from that of a missing file.
  tm_->machine().workDir = (dir_ / "gone").string();
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(pc::ReadWholeFile("x", bytes), pc::kPathNotFound);
  EXPECT_EQ(pc::ReplaceFile("x", bytes), pc::kPathNotFound);
}

}  // namespace
