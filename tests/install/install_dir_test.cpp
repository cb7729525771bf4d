// The per-user working directory of an installed tutor: where it is, when the
// program counts as installed, and the folder of links kept beside the
// learner's own files.
#include "pc/install_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pc/pc.h"
#include "pc/testing.h"

namespace {

namespace fs = std::filesystem;

class InstallDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "grafolin-install-XXXXXX").string();
    root_ = fs::canonical(::mkdtemp(pattern.data()));
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Put(const fs::path& relative, std::string_view bytes) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An installed course of three files.
  fs::path MakeData(const std::string& relative) {
    Put(relative + "/GF_EXA.DAT", "catalogue");
    Put(relative + "/REGLAS.DAT", "rules");
    Put(relative + "/N#1.Fts", "picture");
    return root_ / relative;
  }

  fs::path root_;
};

// The build tree's tutor started anywhere finds build/course beside its
// bin/, unless the folder it starts in holds some of the course itself.
TEST_F(InstallDirTest, ABuildTreeFindsItsCourseUnlessTheCurrentFolderHasOne) {
  MakeData("build/course");
  Put("build/course/Paused.Dat", "\x03");
  Put("build/bin/tutor", "");
  Put("lone/bin/tutor", "");
  fs::create_directories(root_ / "lone/course");  // a course folder without files
  Put("elsewhere/notes.txt", "");
  Put("elsewhere/Paused.Dat", "\x01");  // the learner's file is no course file
  Put("copy/gf_exa.dat", "catalogue");  // a course of one's own, in any case
  const std::string course = (root_ / "build/course").string();
  struct Case {
    const char* exe;
    const char* current;
    std::string expected;
  };
  const Case cases[] = {
      {"build/bin/tutor", "elsewhere", course}, {"build/bin/tutor", "copy", ""},
      {"build/bin/tutor", "build/course", ""},  {"lone/bin/tutor", "elsewhere", ""},
      {"nowhere/bin/tutor", "elsewhere", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::BuildTreeCourse((root_ / c.exe).string(), (root_ / c.current).string()), c.expected)
        << c.exe << " in " << c.current;
  }
  EXPECT_EQ(pc::BuildTreeCourse("", (root_ / "elsewhere").string()), "");
}

TEST(StateDirectory, FollowsXdgStateHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/state", "/h", "/x/state/grafolin"},
      {nullptr, "/h", "/h/.local/state/grafolin"},
      {"", "/h", "/h/.local/state/grafolin"},
      {"relative/state", "/h", "/h/.local/state/grafolin"},  // a relative XDG path is ignored
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::StateDirectory(c.xdg, c.home), c.expected)
        << "XDG_STATE_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

TEST_F(InstallDirTest, InstalledOnlyWhenTheCourseIsBesideOrConfigured) {
  fs::path installed = MakeData("usr/share/grafolin");
  Put("usr/bin/tutor", "");
  fs::path configured = MakeData("opt/course");
  Put("build/bin/tutor", "");
  fs::create_directories(root_ / "build/course");
  Put("games/tutor", "");
  struct Case {
    fs::path exe;
    std::string configured;
    fs::path expected;
  };
  const Case cases[] = {
      {root_ / "usr/bin/tutor", "", installed},
      {root_ / "usr/bin/tutor", configured.string(), installed},  // beside the binary wins
      {root_ / "build/bin/tutor", "", ""},
      {root_ / "build/bin/tutor", configured.string(), ""},  // a build tree keeps its own folder
      {root_ / "games/tutor", configured.string(), configured},
      {root_ / "games/tutor", (root_ / "missing").string(), ""},
      {"", configured.string(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::FindInstalledData(c.exe.string(), "../share/grafolin", c.configured), c.expected.string())
        << "exe " << c.exe << ", configured '" << c.configured << "'";
  }
}

TEST_F(InstallDirTest, MakesAPrivateFolderOfLinksThatThePcFilesRead) {
  fs::path data = MakeData("share/grafolin");
  fs::path state = root_ / "home/.local/state/grafolin";
  ASSERT_EQ(pc::LinkCourse(data.string(), state.string()), "");

  struct stat st {};
  ASSERT_EQ(::stat(state.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const char* name : {"GF_EXA.DAT", "REGLAS.DAT", "N#1.Fts"}) {
    ASSERT_TRUE(fs::is_symlink(state / name)) << name;
    EXPECT_EQ(fs::read_symlink(state / name), data / name) << name;
  }
  // The tutor finds the course there, by any spelling of the names.
  pc::testing::TestMachine machine("vga", state.string());
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(pc::ReadWholeFile("gf_exa.dat", bytes), pc::kOk);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "catalogue");
}

TEST_F(InstallDirTest, RefreshesLinksAndNeverTouchesTheLearnersFiles) {
  fs::path data = MakeData("new/share/grafolin");
  Put("new/share/grafolin/Paused.Dat", "9");  // a shipped one must not hide the learner's
  fs::path old = MakeData("old/share/grafolin");
  fs::path state = root_ / "state/grafolin";
  fs::create_directories(state);
  fs::create_symlink(old / "GF_EXA.DAT", state / "GF_EXA.DAT");       // an earlier installation
  fs::create_symlink(root_ / "gone/OLD.HLP", state / "OLD.HLP");      // a file no longer shipped
  fs::create_symlink(data / "REGLAS.DAT", state / "N#1.Fts.new-99");  // left by an interrupted start
  Put("state/grafolin/Paused.Dat", "3");
  Put("state/grafolin/REGLAS.DAT", "the learner's own copy");

  ASSERT_EQ(pc::LinkCourse(data.string(), state.string()), "");
  EXPECT_EQ(fs::read_symlink(state / "GF_EXA.DAT"), data / "GF_EXA.DAT");
  EXPECT_EQ(fs::read_symlink(state / "N#1.Fts"), data / "N#1.Fts");
  EXPECT_FALSE(fs::exists(fs::symlink_status(state / "OLD.HLP")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(state / "N#1.Fts.new-99")));
  EXPECT_FALSE(fs::is_symlink(state / "Paused.Dat"));
  EXPECT_EQ(Get(state / "Paused.Dat"), "3");
  EXPECT_EQ(Get(state / "REGLAS.DAT"), "the learner's own copy");
  // Nothing else appeared, not even a temporary link.
  EXPECT_EQ(std::distance(fs::directory_iterator(state), fs::directory_iterator()), 4);
}

TEST_F(InstallDirTest, SavingInTheLearnersFolderLeavesTheCourseAlone) {
  fs::path data = MakeData("share/grafolin");
  fs::path state = root_ / "state/grafolin";
  ASSERT_EQ(pc::LinkCourse(data.string(), state.string()), "");
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);  // as read-only as share/ is

  pc::testing::TestMachine machine("vga", state.string());
  const std::uint8_t saved[] = {'5'};
  EXPECT_EQ(pc::ReplaceFile("Paused.Dat", saved), pc::kOk);
  EXPECT_EQ(pc::ReplaceFile("GF_EXA.DAT", saved), pc::kOk);  // replaces the link, not its file
  fs::permissions(data, fs::perms::owner_all);

  EXPECT_EQ(Get(state / "Paused.Dat"), "5");
  EXPECT_EQ(Get(data / "GF_EXA.DAT"), "catalogue");
  EXPECT_FALSE(fs::exists(data / "Paused.Dat"));
}

TEST_F(InstallDirTest, ReportsAFolderItCannotUse) {
  fs::path data = MakeData("share/grafolin");
  Put("state/grafolin", "a file where the folder should be");
  std::string err = pc::LinkCourse(data.string(), (root_ / "state/grafolin").string());
  EXPECT_NE(err.find("state/grafolin is not a folder"), std::string::npos) << err;

  err = pc::LinkCourse((root_ / "missing").string(), (root_ / "other").string());
  EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
}

// The second course lies in its own folder, of the installation or of the
// build tree, and each learner keeps its files in that course's subfolder.
TEST_F(InstallDirTest, ASecondCourseHasItsFolderAndItsLearnersSubfolders) {
  fs::path first = MakeData("usr/share/grafolin");
  fs::path second = MakeData("usr/share/grafolin/course2");
  fs::path built = MakeData("build/course2");
  Put("build/bin/tutor", "");
  const fs::path state = root_ / "state";
  const char* oldXdg = std::getenv("XDG_STATE_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  struct Case {
    std::string exe, installed, learner;
    fs::path course, work;
  };
  const Case cases[] = {
      {(root_ / "usr/bin/tutor").string(), first.string(), "", second, state / "grafolin/course2"},
      {(root_ / "usr/bin/tutor").string(), first.string(), "Ana", second,
       state / "grafolin/learners/Ana/course2"},
      {(root_ / "build/bin/tutor").string(), "", "", built, state / "grafolin/course2"},
  };
  for (const Case& c : cases) {
    const pc::RunFolders folders = pc::PrepareCourseFolders(c.exe, c.installed, "tutor", c.learner, 2);
    EXPECT_EQ(folders.workDir, c.work.string()) << c.exe << " " << c.learner;
    EXPECT_EQ(folders.learnersDir, (state / "grafolin/learners").string());
    EXPECT_EQ(fs::read_symlink(c.work / "GF_EXA.DAT"), c.course / "GF_EXA.DAT") << c.exe << " " << c.learner;
  }
  // The first course's folder links none of the second's, nor the reverse.
  EXPECT_FALSE(fs::exists(fs::symlink_status(state / "grafolin/GF_EXA.DAT")));
  // A course that is not there is said, and ends the program.
  EXPECT_EXIT(pc::PrepareCourseFolders((root_ / "elsewhere/bin/tutor").string(), "", "tutor", "", 2),
              testing::ExitedWithCode(73),
              "tutor: course 2 is not installed \\(no folder .*elsewhere/course2\\)");
  if (oldXdg) {
    ::setenv("XDG_STATE_HOME", savedXdg.c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
}

}  // namespace
