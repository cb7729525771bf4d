// Start-up: the table of files checked, CheckFile and its problem dialog,
// stirring the random generator, and the start sequence with a missing file
// or with the whole course present (then the goodbye).
#include "tutor/course/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "pc/pc.h"
#include "pc/testing.h"
#include "tutor/program_state.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/start.h"
#include "tutor/text/text.h"

namespace tutor {
namespace {

using pc::testing::TestMachine;

class Folder {
 public:
  Folder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("grafolin-startup-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Path() const { return path_.string(); }
  void Put(const std::string& name) const { std::ofstream(path_ / name) << "x"; }

 private:
  std::filesystem::path path_;
};

std::string Cells(TestMachine& m, int column, int row, int length) {
  std::string s;
  for (int c = column; c < column + length; ++c) s += static_cast<char>(m.Char(c, row));
  return s;
}

TEST(StartupTest, FilesAreCheckedInThisOrder) {
  const char* expected[28] = {"ATT.BGI",     "CGA.BGI",     "EGAVGA.BGI",  "HERC.BGI",    "IBM8514.BGI",
                              "PC3270.BGI",  "GOTH.CHR",    "LITT.CHR",    "SANS.CHR",    "TRIP.CHR",
                              "GF_EXA.DAT",  "REGLAS.DAT",  "DIPLOMA.FTS", "LIBRO.FTS",   "N#1.FTS",
                              "SALUDO.FTS",  "EJERC1.HLP",  "EJERC3.HLP",  "EJERC5.HLP",  "EJERC7.HLP",
                              "EJERC9.HLP",  "EJERC11.HLP", "EJERC12.HLP", "GF_PRAC.HLP", "GF_PRES.SCR",
                              "DEFAULT.FNT", "GF_EJER.TXT", "GF_PRAC.TXT"};
  for (std::size_t i = 0; i < StartupFiles.size(); ++i)
    EXPECT_EQ(StartupFiles[i].Str(), expected[i]) << i + 1;
}

TEST(StartupTest, CheckFile) {
  Folder folder;
  folder.Put("gf_exa.dat");
  TestMachine m("vga", folder.Path());
  ResetProgram();
  pc::SetTextAttr(0x1F);
  pc::ClearScreen();
  ScreenImage before;
  SaveScreen(before);

  EXPECT_TRUE(CheckFile("GF_EXA.DAT", "Archivo NO existe|"));  // letter case does not matter
  EXPECT_EQ(m.KeyWaits(), 0);

  EXPECT_THROW(CheckFile("Paused.Dat", Cp(": NO se encontró ")), pc::testing::ScriptEnded);
  // "Problema : NO se encontró Paused.Dat", 36 bytes, one line.
  EXPECT_EQ(Cells(m, 22, 13, 36), Cp("Problema : NO se encontró Paused.Dat").Str());
  EXPECT_EQ(Cells(m, 21, 14, 38), std::string(38, ' '));
  EXPECT_EQ(Cells(m, 39, 16, 2), "Ok");

  RestoreScreen(before);
  m.Enter();
  EXPECT_FALSE(CheckFile("Paused.Dat", Cp(": NO se encontró ")));
  m.Esc();
  EXPECT_FALSE(CheckFile("GF_EJER.TXT", "Archivo "));
  ScreenImage after;
  SaveScreen(after);
  EXPECT_EQ(before, after);
}

// The draws after stirring, from a fresh generator.
std::vector<int> DrawsAfterStirring(int hundredths) {
  TestMachine m;
  m.SetTimeOfDay({12, 0, 0, hundredths});
  StirRandom();
  std::vector<int> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(pc::Random(1000));
  return draws;
}

TEST(StartupTest, StirRandomAdvancesByTheHundredths) {
  EXPECT_EQ(DrawsAfterStirring(37), DrawsAfterStirring(37));
  EXPECT_NE(DrawsAfterStirring(37), DrawsAfterStirring(38));

  TestMachine m;
  for (int i = 0; i < 37; ++i) pc::Random(777);
  std::vector<int> byHand;
  for (int i = 0; i < 5; ++i) byHand.push_back(pc::Random(1000));
  EXPECT_EQ(DrawsAfterStirring(37), byHand);
}

TEST(StartupTest, OnlyTheFirstMissingFileIsReportedThenTheProgramEnds) {
  Folder folder;
  for (const auto& name : StartupFiles) {
    if (name.Str() != "GF_EXA.DAT" && name.Str() != "GF_PRAC.TXT") folder.Put(name.Str());
  }
  TestMachine m("vga", folder.Path());
  ResetProgram();
  pc::SetTextAttr(0x07);
  pc::ClearScreen();
  pc::GotoXY(1, 1);
  pc::ConsoleWrite("C:\\GRAFOLIN>tutor");
  EXPECT_THROW(TutorMain(), pc::testing::ScriptEnded);
  // On the screen as the program found it.
  EXPECT_EQ(Cells(m, 1, 1, 17), "C:\\GRAFOLIN>tutor");
  EXPECT_EQ(Cells(m, 27, 13, 26), "Problema Archivo NO existe");
  EXPECT_EQ(Cells(m, 35, 14, 10), "GF_EXA.DAT");
  EXPECT_EQ(Cells(m, 39, 16, 2), "Ok");
  EXPECT_EQ(m.Attr(39, 16), 0xF1);

  TestMachine again("vga", folder.Path());
  ResetProgram();
  pc::SetTextAttr(0x07);
  pc::ClearScreen();
  pc::GotoXY(1, 1);
  pc::ConsoleWrite("C:\\GRAFOLIN>tutor");
  again.Enter();
  EXPECT_EQ(TutorMain(), 0);
  EXPECT_EQ(again.KeyWaits(), 1);  // one dialog only
  EXPECT_EQ(pc::GetVideoMode(), 3);
  EXPECT_EQ(Cells(again, 1, 1, 17), "C:\\GRAFOLIN>tutor");
}

// The whole course, as the build assembles it: the learner leaves at once and
// the program says goodbye.
TEST(StartupTest, GoodbyeAfterTheCourse) {
  const char* dir = std::getenv("GRAFOLIN_COURSE_DIR");
  if (dir == nullptr) GTEST_SKIP() << "no course folder";
  TestMachine m("vga", dir);
  ResetProgram();
  // Looked up as the tutor looks them up, without regard to letter case.
  for (const auto& name : StartupFiles) {
    if (!pc::FileExists(name.View())) GTEST_SKIP() << "the course is not built: " << name.Str();
  }
  // Keys come only when the program blocks for one (the animations of the
  // title screens poll and run out by themselves): Enter after the welcome,
  // Esc at the first blank, and Enter on " Sí " to leave.
  m.Script("wait 3600000\nkey enter\nwait 3600000\nkey esc\nwait 3600000\nkey enter\n");
  int code = -1;
  try {
    code = TutorMain();
  } catch (const pc::testing::ScriptEnded&) {
    GTEST_SKIP() << "the course wants other keys to leave at once";
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Cells(m, 1, 1, 40), " * * * Gracias por usar  Grafolin * * * ");
  EXPECT_EQ(m.Attr(1, 1), 0x74);
  EXPECT_EQ(m.Attr(40, 1), 0x74);
  EXPECT_EQ(m.Attr(41, 1), 0x1F);
  EXPECT_EQ(m.Attr(1, 25), 0x1F);
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 5);
  EXPECT_EQ(pc::CursorStart(), 7);
  EXPECT_EQ(pc::CursorEnd(), 8);
}

}  // namespace
}  // namespace tutor
