// The course compiler's fuzz targets share this: a folder holding the
// compiler tests' fixture course, one source of which is replaced by the
// fuzzed text; the course is read and checked, and when it is clean, compiled,
// written and turned back into sources.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "tools/coursec/build.h"
#include "tools/coursec/course.h"
#include "tools/coursec/decompile.h"

namespace fuzz {

class CoursecFolder {
 public:
  static CoursecFolder& Get() {
    static CoursecFolder* folder = new CoursecFolder();  // removed at exit
    return *folder;
  }
  const std::filesystem::path& Source() const { return source_; }

  // Reads the course with `text` in place of `relative`, checks it, and goes
  // on as far as the course allows; the fixture's own file is put back.
  void Run(const std::string& relative, std::string_view text) {
    namespace fs = std::filesystem;
    const fs::path path = source_ / relative;
    std::error_code ec;
    std::string original;
    const bool had = fs::exists(path, ec);
    if (had) original = Read(path);
    Write(path, text);
    coursec::Diagnostics diagnostics;
    const coursec::Course course = coursec::ReadCourse(source_, diagnostics);
    coursec::CheckCourse(course, diagnostics);
    for (const coursec::Diagnostic& d : diagnostics.All()) (void)d.Format();
    if (!diagnostics.HasErrors()) {
      (void)coursec::SolvedTexts(course);
      std::string error;
      fs::remove_all(compiled_, ec);
      fs::create_directories(compiled_, ec);
      if (coursec::WriteFiles(coursec::CompileCourse(course), compiled_, &error)) {
        coursec::Diagnostics back;
        (void)coursec::Decompile(compiled_, back);
      }
    }
    if (had) {
      Write(path, original);
    } else {
      fs::remove(path, ec);
    }
  }

 private:
  CoursecFolder() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "grafolin-fuzz-coursec-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    source_ = root_ / "src";
    compiled_ = root_ / "out";
    static std::string removeAtExit;
    removeAtExit = root_.string();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    const char* env = std::getenv("GRAFOLIN_SOURCE_DIR");
    const fs::path tree = env != nullptr && *env != '\0' ? fs::path(env) : fs::path(GRAFOLIN_FUZZ_SOURCE_DIR);
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(tree / "tests/tools/fixture", source_, options);
    for (const char* folder : {"help", "pictures", "screen"})
      fs::copy(tree / "course" / folder, source_ / folder, options);
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  std::filesystem::path root_, source_, compiled_;
};

}  // namespace fuzz
