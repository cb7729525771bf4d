// Gives every test program the build's folders in its environment (unless the
// caller set them): the course folder, the source tree and the programs.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("GRAFOLIN_COURSE_DIR", GRAFOLIN_TEST_COURSE_DIR, 0);
    setenv("GRAFOLIN_SOURCE_DIR", GRAFOLIN_TEST_SOURCE_DIR, 0);
    setenv("GRAFOLIN_BIN_DIR", GRAFOLIN_TEST_BIN_DIR, 0);
  }
};

const TestEnvironment testEnvironment;

}  // namespace
