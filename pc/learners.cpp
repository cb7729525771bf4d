// The named learners' folders as the report sees them, the course's options
// from the command line, the date, and the standard output and error of the
// programs that print.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "pc/machine.h"
#include "pc/messages.h"
#include "pc/options.h"
#include "pc/pager.h"
#include "record/learner_name.h"

namespace pc {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folders in `root` whose names a learner could have been given, sorted.
std::vector<std::string> LearnerFoldersIn(const std::string& root) {
  std::vector<std::string> names;
  if (root.empty()) return names;
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // The entry's type where the file system gives it (a link is followed).
    const bool folder =
        entry->d_type == DT_DIR ||
        ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) && IsFolder(root + "/" + name));
    if (folder && record::CheckLearnerName(name).empty()) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// A learner's folder: a record of grades or a review log of any course.
bool HoldsARecord(const std::string& folder) {
  for (int course = 1; course <= kCourseCount; ++course) {
    const std::string own = folder + (course == 1 ? "" : "/course" + std::to_string(course));
    if (IsFile(own + "/Grades.csv") || IsFile(own + "/Reviews.csv")) return true;
  }
  return false;
}

// The last name of a path, its trailing slashes left out.
std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The name of the folder at `path` ("." and ".." named as they are).
std::string FolderName(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  const std::string name = BaseName(real != nullptr ? real : path);
  std::free(real);
  return name;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

const CourseOptions& GetCourseOptions() { return Machine::Current().courseOptions; }

Date GetDate() {
  if (Machine::HasCurrent() && Machine::Current().today.year != 0) return Machine::Current().today;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::vector<std::string> LearnerNames() { return LearnerFoldersIn(Machine::Current().learnersDir); }

int ReadLearnerFile(std::string_view learner, std::string_view name, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const std::string& root = Machine::Current().learnersDir;
  const bool plainName = !name.empty() &&
                         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
                         name.find("..") == std::string_view::npos;
  if (!record::CheckLearnerName(learner).empty() || !plainName) return kInvalidName;
  if (root.empty()) return kPathNotFound;
  return ReadRegularFile(root + "/" + std::string(learner) + "/" + std::string(name), bytes);
}

std::vector<LearnerFolder> ReportFolders(const std::vector<std::string>& paths, std::string& warnings) {
  std::vector<LearnerFolder> folders;
  auto learnersIn = [&folders](const std::string& root) {
    for (const std::string& name : LearnerFoldersIn(root)) folders.push_back({name, root + "/" + name, ""});
  };
  if (paths.empty()) learnersIn(Machine::Current().learnersDir);
  for (const std::string& path : paths) {
    if (IsFile(path)) {
      const std::string folder = FolderOf(path);
      folders.push_back({FolderName(folder), folder, path});
    } else if (IsFolder(path) && HoldsARecord(path)) {
      folders.push_back({FolderName(path), path, ""});
    } else if (IsFolder(path)) {
      const std::size_t before = folders.size();
      learnersIn(path);
      if (folders.size() == before) {
        warnings +=
            "tutor: " + record::EscapedText(path) + ": " + Tr("no learner's record in it, skipped") + "\n";
      }
    } else {
      warnings += "tutor: " + record::EscapedText(path) + ": " + Tr("no such file or folder, skipped") + "\n";
    }
  }
  return folders;
}

int ReadFolderFile(const LearnerFolder& folder, std::string_view name,
                   const std::function<void(std::string_view)>& piece) {
  if (folder.file.empty()) return ReadRegularFileInPieces(folder.path + "/" + std::string(name), piece);
  // A file named on the command line is of the first course.
  if (name.find('/') != std::string_view::npos) return kFileNotFound;
  // A file named on the command line is the review log when it is named
  // so, and the record of grades under any other name.
  const bool reviews = SameLetters(BaseName(folder.file), "Reviews.csv");
  if (reviews != SameLetters(name, "Reviews.csv")) return kFileNotFound;
  return ReadRegularFileInPieces(folder.file, piece);
}

void WriteOutput(std::string_view text) { PagedWrite(text); }

void WriteWarning(std::string_view text) {
  if (!text.empty()) PagedWarning(text);
}

}  // namespace pc
