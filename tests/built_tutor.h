// For tests that run the real tutor: the program and the bundled course as the
// build made them (GRAFOLIN_BIN_DIR, GRAFOLIN_COURSE_DIR), fresh folders, and
// whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

struct BuiltTutor {
  fs::path tutor;   // the program
  fs::path course;  // the folder of the bundled course
};

// The built tutor and its course. A missing one fails the test that asked:
// a test that cannot run must not pass, so call it as ASSERT_TRUE(FindBuiltTutor(t)).
inline ::testing::AssertionResult FindBuiltTutor(BuiltTutor& built) {
  const char* bin = std::getenv("GRAFOLIN_BIN_DIR");
  const char* course = std::getenv("GRAFOLIN_COURSE_DIR");
  if (bin == nullptr || course == nullptr) {
    return ::testing::AssertionFailure() << "GRAFOLIN_BIN_DIR and GRAFOLIN_COURSE_DIR must be set";
  }
  built.tutor = fs::path(bin) / "tutor";
  built.course = course;
  if (!fs::exists(built.tutor) || !fs::exists(built.course / "GF_EXA.DAT")) {
    return ::testing::AssertionFailure()
           << "the tutor or the bundled course is not built: this test cannot run";
  }
  return ::testing::AssertionSuccess();
}

// A new, empty folder under the temporary folder, named "grafolin-TAG-XXXXXX";
// empty when none can be made.
inline fs::path MakeTempFolder(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("grafolin-" + tag + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace testsupport
