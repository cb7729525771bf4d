// course_replay_script: writes a headless key script that answers the whole
// compiled course correctly, from the catalogue's solutions, page by page as
// the tutor lays the texts out. Every event waits so long that it is only
// delivered when the tutor blocks for a key; the animations run their course.
//   course_replay_script COURSE_DIR > script.txt
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/coursec/replay.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  if (!in) {
    std::cerr << "course_replay_script: cannot read " << path << "\n";
    std::exit(1);
  }
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: course_replay_script COURSE_DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  std::string error;
  coursec::ReplayOptions options;
  // A course folder may name its kinds of blank; the first course's does not.
  if (std::ifstream(dir + "/GF_TIPOS.TXT")) options.kinds = ReadAll(dir + "/GF_TIPOS.TXT");
  const auto replay =
      coursec::ReplayOf(ReadAll(dir + "/GF_EXA.DAT"), ReadAll(dir + "/GF_EJER.TXT"), options, &error);
  if (!replay) {
    std::cerr << "course_replay_script: " << dir << ": " << error << "\n";
    return 1;
  }
  std::cout << "# The whole course answered correctly: " << replay->blanks << " blanks.\n" << replay->script;
  return 0;
}
