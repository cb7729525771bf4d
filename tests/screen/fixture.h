// Shared helpers of the screen toolkit's tests: a fresh machine and program
// state per test, a scratch working directory, and a way to look at the
// screen while an operation waits for a key.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "pc/testing.h"
#include "tutor/program_state.h"
#include "tutor/text/text.h"

namespace tutor::testing {

// A folder of its own under the system's temporary directory, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("grafolin-toolkit-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path() const { return path_.string(); }
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

class ScreenTest : public ::testing::Test {
 protected:
  explicit ScreenTest(std::string workDir = "") : m("vga", std::move(workDir)) { ResetProgram(); }

  // Runs `operation` until it blocks for a key with the script used up, so
  // that the test can look at the screen as the learner would see it.
  template <typename Operation>
  void RunUntilKeyWait(Operation operation) {
    EXPECT_THROW(operation(), pc::testing::ScriptEnded);
  }

  // The bytes of `length` cells of a row, from a column.
  std::string Cells(int column, int row, int length) {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(m.Char(c, row));
    return s;
  }

  pc::testing::TestMachine m;
};

}  // namespace tutor::testing
