// Run-time loading: a library that is there, one that is not, a missing symbol.
#include "pc/dynamic_library.h"

#include <gtest/gtest.h>

namespace {

// Loads libraries at run time and looks up functions in them. Open tries its names in order, so
// the missing first one is passed over for the maths library, and calling cosine proves that Bind
// stored a usable address. Failures leave a text in Error.
TEST(DynamicLibraryTest, OpensTheFirstThatLoadsAndBindsItsFunctions) {
  pc::DynamicLibrary library;
  ASSERT_TRUE(library.Open({"libgrafolin-no-such.so.9", "libm.so.6"})) << library.Error();
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(library.Bind(cosine, "cos"));
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  int (*missing)() = nullptr;
  EXPECT_FALSE(library.Bind(missing, "grafolin_no_such_function"));
  EXPECT_FALSE(library.Error().empty());
}

TEST(DynamicLibraryTest, NoneLoadsSaysWhy) {
  pc::DynamicLibrary library;
  EXPECT_FALSE(library.Open({"libgrafolin-no-such.so.9"}));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_NE(library.Error().find("libgrafolin-no-such.so.9"), std::string::npos) << library.Error();
  EXPECT_EQ(library.Symbol("cos"), nullptr);
}

}  // namespace
