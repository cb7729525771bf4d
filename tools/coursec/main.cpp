// coursec: compiles the course sources (UTF-8, course/FORMAT.md) into the
// code page 437 files the tutor reads, checks them, and turns compiled
// files back into sources.
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/coursec/build.h"
#include "tools/coursec/course.h"
#include "tools/coursec/decompile.h"

namespace {

int Usage() {
  std::cerr << "usage: coursec build SRC_DIR OUT_DIR   compile the course into OUT_DIR\n"
               "       coursec check SRC_DIR           only check the sources\n"
               "       coursec solved SRC_DIR          print the solved texts (spelling check)\n"
               "       coursec decompile IN_DIR SRC_DIR  turn compiled files back into sources\n";
  // Exit status 2 means a wrong command line; 1 means faults or a failed write, 0 success.
  return 2;
}

// Reads and checks; prints every fault. True when there is none.
bool Load(const std::string& src, coursec::Course* course) {
  coursec::Diagnostics diagnostics;
  *course = coursec::ReadCourse(src, diagnostics);
  // The checks run even when reading found faults, so CheckCourse must cope with a course read
  // only in part. Sharing one Diagnostics lets a single run report both.
  coursec::CheckCourse(*course, diagnostics);
  diagnostics.Print(std::cerr, src);
  if (diagnostics.HasErrors()) {
    std::cerr << "coursec: " << diagnostics.ErrorCount() << " fault"
              << (diagnostics.ErrorCount() == 1 ? "" : "s") << " in " << src << "\n";
  }
  // Warnings are printed but do not make the load fail.
  return !diagnostics.HasErrors();
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before argv[1] and argv[2] are touched; every command needs at least one folder.
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if ((command == "check" || command == "solved" || command == "--solved") && argc == 3) {
    coursec::Course course;
    const bool ok = Load(argv[2], &course);
    // The texts are printed even when the course has faults, and the status still tells of them.
    // They go to stdout and the diagnostics to stderr, so the output can be piped to a spelling
    // checker.
    if (command != "check") std::cout << coursec::SolvedTexts(course);
    return ok ? 0 : 1;
  }
  if (command == "build" && argc == 4) {
    coursec::Course course;
    // Nothing is compiled or written unless the sources are free of errors.
    if (!Load(argv[2], &course)) return 1;
    std::string error;
    if (!coursec::WriteFiles(coursec::CompileCourse(course), argv[3], &error)) {
      std::cerr << "coursec: " << error << "\n";
      return 1;
    }
    return 0;
  }
  if (command == "decompile" && argc == 4) {
    coursec::Diagnostics diagnostics;
    const coursec::SourceFiles sources = coursec::Decompile(argv[2], diagnostics);
    // Printed before the test for errors, so that warnings show on a successful run too.
    diagnostics.Print(std::cerr, argv[2]);
    if (diagnostics.HasErrors()) return 1;
    std::string error;
    if (!coursec::WriteFiles(sources, argv[3], &error)) {
      std::cerr << "coursec: " << error << "\n";
      return 1;
    }
    return 0;
  }
  // Reached by an unknown command and by a known one with the wrong number of arguments.
  return Usage();
}
