// The named learners' folders as the report sees them, the course's options
// from the command line, the date, and the standard output and error of the
// programs that print.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "pc/machine.h"
#include "pc/options.h"

namespace pc {

const CourseOptions& GetCourseOptions() { return Machine::Current().courseOptions; }

Date GetDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::vector<std::string> LearnerNames() {
  std::vector<std::string> names;
  const std::string& root = Machine::Current().learnersDir;
  if (root.empty()) return names;
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st {};
    // Only folders whose names a learner could have been given.
    if (LearnerNameFault(name).empty() && ::stat((root + "/" + name).c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode)) {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

int ReadLearnerFile(std::string_view learner, std::string_view name, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const std::string& root = Machine::Current().learnersDir;
  const bool plainName = !name.empty() &&
                         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
                         name.find("..") == std::string_view::npos;
  if (!LearnerNameFault(learner).empty() || !plainName) return kInvalidName;
  if (root.empty()) return kPathNotFound;
  return ReadRegularFile(root + "/" + std::string(learner) + "/" + std::string(name), bytes);
}

void WriteOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void WriteWarning(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace pc
