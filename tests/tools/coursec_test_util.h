// Shared helpers of the compiler's tests: temporary folders, the small
// fixture course, reading and writing files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/coursec/build.h"
#include "tools/coursec/course.h"

namespace coursec_test {

namespace fs = std::filesystem;

inline fs::path SourceDir() {
  const char* dir = std::getenv("GRAFOLIN_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path(GRAFOLIN_TEST_SOURCE_DIR);
}
inline fs::path BinDir() {
  const char* dir = std::getenv("GRAFOLIN_BIN_DIR");
  return dir ? fs::path(dir) : fs::path(GRAFOLIN_TEST_BIN_DIR);
}
inline fs::path CourseDir() {
  const char* dir = std::getenv("GRAFOLIN_COURSE_DIR");
  return dir ? fs::path(dir) : fs::path(GRAFOLIN_TEST_COURSE_DIR);
}

// A fresh folder, removed again with the object.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("coursec-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The fixture course: its own exercises and rules, the bundled course's
// help pages, pictures and page background.
inline void CopyFixture(const fs::path& to) {
  const fs::path src = SourceDir();
  const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
  fs::copy(src / "tests/tools/fixture", to, options);
  for (const char* folder : {"help", "pictures", "screen"}) {
    fs::copy(src / "course" / folder, to / folder, options);
  }
}

}  // namespace coursec_test
