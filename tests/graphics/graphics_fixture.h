// Helpers of the graphics tests: the folder of the built driver and font
// files, fixture folders made from it, and a machine with graphics open.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/testing.h"
#include "tutor/program_state.h"

namespace grafolin_test {

namespace fs = std::filesystem;

// Where the build writes the .BGI, .CHR and DEFAULT.FNT files.
inline std::string CourseDir() {
  const char* dir = std::getenv("GRAFOLIN_COURSE_DIR");
  return dir ? dir : "";
}

// A fresh folder under the test's temporary directory, with copies of the
// named built files.
class FixtureDir {
 public:
  explicit FixtureDir(std::initializer_list<const char*> builtFiles = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::path(::testing::TempDir()) /
            ("grafolin_" + std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
    for (const char* name : builtFiles) fs::copy_file(fs::path(CourseDir()) / name, path_ / name);
  }
  ~FixtureDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

// A test machine on the given adapter whose files come from `dir`, with the
// tutor's program state fresh.
class GraphicsMachine {
 public:
  explicit GraphicsMachine(const std::string& adapter = "vga", const std::string& dir = CourseDir())
      : machine_(adapter, dir) {
    tutor::ResetProgram();
  }
  // Opens the adapter's mode as the tutor does (driver 0, detection).
  int Open() {
    int driver = pc::DETECT, mode = 0;
    pc::initgraph(&driver, &mode, "");
    return pc::graphresult();
  }
  pc::testing::TestMachine& test() { return machine_; }
  pc::Machine& machine() { return machine_.machine(); }
  int Pixel(int x, int y) { return static_cast<int>(pc::getpixel(x, y)); }

 private:
  pc::testing::TestMachine machine_;
};

}  // namespace grafolin_test
