// The saved exercise: F2 writes "Paused.Dat", F3 reads it back, and the
// files that name no exercise are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>

#include "course_fixture.h"
#include "no_room.h"

namespace coursetest {
namespace {

const Exercise kBV{"b|v", "bv", ""};

class SavedTest : public CourseTest {};

TEST_F(SavedTest, F2WritesTheExerciseIndexAndConfirms) {
  ShowPage(2, kBV, {"_ _"});
  Press(pc::scan::F2);
  EXPECT_FALSE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(folder.Read("Paused.Dat"), std::string(1, '\x02'));
  EXPECT_NE(machine.TextRow(13).find("Ejercicio exitosamente grabado. Utilice F3 para restaurarlo"),
            std::string::npos);
  EXPECT_NE(machine.TextRow(16).find(" ◄─┘ "), std::string::npos);
}

TEST_F(SavedTest, F2ThenEnterGoesOnAndEscEndsTheSection) {
  for (const bool esc : {false, true}) {
    ShowPage(0, kBV, {"_ _"});
    course.progress.Start();
    Press(pc::scan::F2);
    Type(esc ? "\x1b" : "\r");
    Type("b");
    Type("v");
    ASSERT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
    // The page in hand is still answered to its end.
    EXPECT_EQ(Cells(6, 6, 3), "b v");
    EXPECT_EQ(course.progress.PagesEnd(), esc);
    EXPECT_EQ(Row(25), "");
  }
}

// A save that fails says why, keeps the file there was, and leaves the
// learner at the same blank. (A folder that refuses new files is a unit test
// of pc::ReplaceFile: the tests may run as root, who may write anywhere.)
TEST_F(SavedTest, AFailedF2SaysWhyAndTheLearnerStaysAtTheBlank) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> setUp;
    bool noRoom;
    const char* reason;
    std::optional<std::string> kept;  // what Paused.Dat still holds
  };
  const Case cases[] = {
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false,
       "Paused.Dat no es un archivo.", std::nullopt},
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, false,
       "Paused.Dat no es un archivo.", std::nullopt},
      {"read-only",
       [this](const std::string& p) {
         folder.Write("Paused.Dat", "\x05");
         ::chmod(p.c_str(), 0444);
       },
       false, "Paused.Dat es de solo lectura.", "\x05"},
      {"no room", [this](const std::string&) { folder.Write("Paused.Dat", "\x05"); }, true,
       "No queda espacio en el disco.", "\x05"},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Path() + "/Paused.Dat";
    std::filesystem::remove_all(path);
    c.setUp(path);
    ShowPage(2, kBV, {"_ _"});
    Press(pc::scan::F2);
    {
      NoRoomForFiles full(c.noRoom);
      EXPECT_FALSE(RunUntilKeysEnd([&] { course.AnswerPass(); })) << c.name;
    }
    EXPECT_NE(machine.TextRow(13).find("No se pudo grabar el ejercicio"), std::string::npos)
        << c.name << ": " << machine.TextRow(13);
    EXPECT_NE(machine.TextRow(14).find(c.reason), std::string::npos) << c.name << ": " << machine.TextRow(14);
    EXPECT_NE(machine.TextRow(16).find("Ok"), std::string::npos) << c.name;
    if (c.kept) {
      EXPECT_EQ(folder.Read("Paused.Dat"), *c.kept) << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::is_regular_file(path)) << c.name;
    }
    // Ok: the same blank takes its answer, and the page goes on.
    ShowPage(2, kBV, {"_ _"});
    course.position.Reset();
    Press(pc::scan::F2);
    Enter();
    Type("b");
    Type("v");
    EXPECT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); })) << c.name;
    EXPECT_EQ(Cells(6, 6, 3), "b v") << c.name;
    EXPECT_FALSE(course.progress.PagesEnd()) << c.name;
    if (std::filesystem::exists(path)) ::chmod(path.c_str(), 0644);
  }
}

TEST_F(SavedTest, F3RestoresTheSavedExercise) {
  folder.Write("Paused.Dat", std::string(1, '\x02'));
  ShowPage(6, kBV, {"_ _"});
  Press(pc::scan::F3);
  EXPECT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); }));
  EXPECT_EQ(course.progress.Phase(), tutor::AttemptPhase::kRestored);
  EXPECT_TRUE(course.progress.PagesEnd());
  EXPECT_EQ(course.exerciseIndex, 2);
  EXPECT_NE(machine.TextRow(13).find("Restaurando ejercicio"), std::string::npos);
  EXPECT_EQ(machine.Char(6, 6), '_');  // no answer step
}

TEST_F(SavedTest, F3RefusesAMissingOrMeaninglessFile) {
  struct Case {
    const char* name;
    std::optional<std::string> contents;
    const char* problem;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "Problema : NO se encontró Paused.Dat"},
      {"empty", std::string(), "Problema : Paused.Dat no indica ningún ejercicio"},
      {"index 12", std::string(1, '\x0C'), "Problema : Paused.Dat no indica ningún ejercicio"},
      // Opening a FIFO without a writer would block for good.
      {"a FIFO", std::nullopt, "Problema : NO se encontró Paused.Dat"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder.Path() + "/Paused.Dat");
    if (c.contents) folder.Write("Paused.Dat", *c.contents);
    if (std::string(c.name) == "a FIFO") ::mkfifo((folder.Path() + "/Paused.Dat").c_str(), 0644);
    ShowPage(6, kBV, {"_"});
    Press(pc::scan::F3);
    EXPECT_FALSE(RunUntilKeysEnd([&] { course.AnswerPass(); })) << c.name;
    EXPECT_NE(machine.TextRow(13).find(c.problem), std::string::npos)
        << c.name << ": " << machine.TextRow(13);
    // After the dialog the same blank waits for an answer.
    ShowPage(6, kBV, {"_"});
    course.position.Reset();
    course.progress.Start();
    Press(pc::scan::F3);
    Enter();
    Type("b");
    EXPECT_TRUE(RunUntilKeysEnd([&] { course.AnswerPass(); })) << c.name;
    EXPECT_NE(course.progress.Phase(), tutor::AttemptPhase::kRestored) << c.name;
    EXPECT_EQ(course.position.AnswerOf(1), 'b') << c.name;
    EXPECT_EQ(course.exerciseIndex, 6) << c.name;
  }
}

}  // namespace
}  // namespace coursetest
