// The per-user working directory of an installed program: finding the
// installed course beside the executable, and keeping a folder of links to it
// under the user's state directory.
#include "pc/install_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "pc/messages.h"
#include "record/learner_name.h"

// Where the course lies relative to the installed executable, and an absolute
// folder a distribution may configure instead (cmake/Install.cmake).
#ifndef GRAFOLIN_RELATIVE_DATADIR
#define GRAFOLIN_RELATIVE_DATADIR "../share/grafolin"
#endif
#ifndef GRAFOLIN_DATADIR
#define GRAFOLIN_DATADIR ""
#endif

namespace pc {
namespace {

namespace fs = std::filesystem;

constexpr int kExitCannotCreate = 73;

// The learner's own files (the saved exercise, the record of grades), which
// the links never replace.
bool IsLearnerFile(const std::string& name) {
  for (std::string_view own :
       {std::string_view("PAUSED.DAT"), std::string_view("GRADES.CSV"), std::string_view("REVIEWS.CSV")}) {
    bool same = name.size() == own.size();
    for (std::size_t i = 0; same && i < name.size(); ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == own[i];
    }
    if (same) return true;
  }
  return false;
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The running executable: the kernel's answer first, since argv[0] may be a
// bare name found on PATH or a link.
std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.string();
  if (argv0 == nullptr || *argv0 == '\0') return "";
  std::string name = argv0;
  if (name.find('/') != std::string::npos) return fs::weakly_canonical(name, ec).string();
  const char* pathVar = std::getenv("PATH");
  std::string_view dirs = pathVar ? pathVar : "";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    fs::path candidate = fs::path(std::string(dirs.substr(0, colon))) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return fs::weakly_canonical(candidate, ec).string();
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return "";
}

std::string HomeFromPasswd() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "";
}

// mkdir -p, each new folder private to the user.
std::string MakeFolders(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return "";
  if (fs::exists(fs::symlink_status(folder, ec))) return Tr("%s is not a folder", {folder.string()});
  fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    if (std::string err = MakeFolders(parent); !err.empty()) return err;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return Tr("cannot create %s: %s", {folder.string(), std::generic_category().message(errno)});
  }
  if (!fs::is_directory(folder, ec)) return Tr("%s is not a folder", {folder.string()});
  ::chmod(folder.c_str(), 0700);
  return "";
}

// Points `link` at `target`, replacing a link that points elsewhere in one
// rename, so that another run starting at the same time never sees it missing.
std::string PlaceLink(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  fs::file_status status = fs::symlink_status(link, ec);
  if (fs::exists(status) && !fs::is_symlink(status)) return "";  // the learner's own file
  if (fs::is_symlink(status) && fs::read_symlink(link, ec) == target && !ec) return "";
  fs::path fresh = link;
  fresh += ".new-" + std::to_string(::getpid());
  fs::remove(fresh, ec);
  fs::create_symlink(target, fresh, ec);
  if (!ec) fs::rename(fresh, link, ec);
  if (ec) {
    fs::remove(fresh, ec);
    return Tr("cannot link %s: %s", {link.string(), ec.message()});
  }
  return "";
}

}  // namespace

std::string FindInstalledData(std::string_view exePath, std::string_view relativeDataDir,
                              std::string_view configuredDataDir) {
  if (exePath.empty()) return "";
  std::error_code ec;
  fs::path exeDir = fs::path(exePath).parent_path();
  if (!relativeDataDir.empty()) {
    fs::path beside = exeDir / relativeDataDir;
    if (IsFolder(beside)) return fs::canonical(beside, ec).string();
  }
  if (configuredDataDir.empty() || IsFolder(exeDir / ".." / "course")) return "";
  if (IsFolder(configuredDataDir)) return fs::canonical(configuredDataDir, ec).string();
  return "";
}

std::string BuildTreeCourse(std::string_view exePath, const std::string& currentDir) {
  if (exePath.empty()) return "";
  std::error_code ec;
  const fs::path course = fs::path(exePath).parent_path() / ".." / "course";
  if (!IsFolder(course)) return "";
  auto folded = [](std::string name) {
    for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return name;
  };
  std::set<std::string> courseFiles;
  for (const fs::directory_entry& entry : fs::directory_iterator(course, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && !IsLearnerFile(name)) courseFiles.insert(folded(name));
  }
  if (courseFiles.empty()) return "";
  for (const fs::directory_entry& entry : fs::directory_iterator(currentDir, ec)) {
    if (courseFiles.count(folded(entry.path().filename().string()))) return "";
  }
  return fs::canonical(course, ec).string();
}

std::string BuildTreeCourse(std::string_view exePath, int course) {
  if (exePath.empty()) return "";
  std::error_code ec;
  const fs::path folder = fs::path(exePath).parent_path() / ".." / CourseFolderName(course);
  return IsFolder(folder) ? fs::canonical(folder, ec).string() : "";
}

std::string CourseFolderName(int course) { return course > 1 ? "course" + std::to_string(course) : ""; }

std::string LearnerFolderName(const std::string& learnersDir, std::string_view learner) {
  const std::string key = record::NameKey(learner);
  std::error_code ec;
  std::set<std::string> same;
  for (const fs::directory_entry& entry : fs::directory_iterator(learnersDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == learner) return name;
    if (record::CheckLearnerName(name).empty() && record::NameKey(name) == key && entry.is_directory(ec)) {
      same.insert(name);
    }
  }
  return same.empty() ? record::NormalName(learner) : *same.begin();
}

std::string StateDirectory(const char* xdgStateHome, const char* home) {
  if (xdgStateHome && xdgStateHome[0] == '/') return (fs::path(xdgStateHome) / "grafolin").string();
  if (home && home[0] == '/') return (fs::path(home) / ".local" / "state" / "grafolin").string();
  return "";
}

std::string LinkCourse(const std::string& dataDir, const std::string& stateDir) {
  if (std::string err = MakeFolders(stateDir); !err.empty()) return err;
  std::error_code ec;
  fs::directory_iterator data(dataDir, ec);
  if (ec) return Tr("cannot read %s: %s", {dataDir, ec.message()});
  std::set<std::string> linked;
  for (const fs::directory_entry& entry : data) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || IsLearnerFile(name)) continue;
    if (std::string err = PlaceLink(entry.path(), fs::path(stateDir) / name); !err.empty()) return err;
    linked.insert(name);
  }
  // Links to files the installation no longer has, and any link an
  // interrupted start left half made.
  fs::directory_iterator state(stateDir, ec);
  if (ec) return Tr("cannot read %s: %s", {stateDir, ec.message()});
  for (const fs::directory_entry& entry : state) {
    std::string name = entry.path().filename().string();
    if (!entry.is_symlink(ec) || IsLearnerFile(name) || linked.count(name)) continue;
    bool alive = fs::exists(entry.path(), ec);
    bool ours = fs::read_symlink(entry.path(), ec).parent_path() == fs::path(dataDir);
    if (!alive || ours) fs::remove(entry.path(), ec);
  }
  return "";
}

namespace {

// Why there is no state folder: HOME is relative, or there is none.
std::string HomeRefused(const std::string& home) {
  if (!home.empty() && home[0] != '/') {
    return Tr("HOME must be an absolute folder, not '%s': it keeps the learner's files",
              {record::EscapedText(home)});
  }
  return Tr("no home folder to keep the learner's files in");
}

[[noreturn]] void CannotPrepare(std::string_view program, const std::string& err) {
  std::fprintf(stderr, "%s: %s\n", std::string(program).c_str(), err.c_str());
  std::exit(kExitCannotCreate);
}

std::string StateFolder(std::string& home) {
  const char* homeVar = std::getenv("HOME");
  home = homeVar && *homeVar ? homeVar : HomeFromPasswd();
  return StateDirectory(std::getenv("XDG_STATE_HOME"), home.c_str());
}

}  // namespace

// Course N above 1: its own folder of the installation or of the build tree,
// never the current folder (which may hold another course), and the
// learner's files in that course's subfolder of the learner's folder.
RunFolders PrepareCourseFolders(const std::string& exe, const std::string& installed,
                                std::string_view program, std::string_view learner, int course) {
  const std::string name = CourseFolderName(course);
  std::error_code ec;
  std::string data;
  if (!installed.empty() && IsFolder(fs::path(installed) / name))
    data = fs::canonical(fs::path(installed) / name, ec).string();
  if (data.empty() && installed.empty()) data = BuildTreeCourse(exe, course);
  if (data.empty()) {
    const fs::path where =
        installed.empty() ? fs::path(exe).parent_path() / ".." / name : fs::path(installed) / name;
    CannotPrepare(program, Tr("course %s is not installed (no folder %s)",
                              {std::to_string(course), where.lexically_normal().string()}));
  }
  std::string home;
  const std::string state = StateFolder(home);
  RunFolders folders;
  if (state.empty()) {
    CannotPrepare(program, HomeRefused(home));
  }
  folders.learnersDir = (fs::path(state) / "learners").string();
  const fs::path own = learner.empty() ? fs::path(state) / name
                                       : fs::path(folders.learnersDir) /
                                             LearnerFolderName(folders.learnersDir, learner) / name;
  folders.workDir = own.string();
  if (std::string err = LinkCourse(data, folders.workDir); !err.empty()) CannotPrepare(program, err);
  return folders;
}

RunFolders PrepareFolders(const char* argv0, std::string_view program, std::string_view learner, int course) {
  const std::string exe = ExecutablePath(argv0);
  std::string data = FindInstalledData(exe, GRAFOLIN_RELATIVE_DATADIR, GRAFOLIN_DATADIR);
  if (course > 1) return PrepareCourseFolders(exe, data, program, learner, course);
  // The password database only where HOME does not say (looking there
  // costs a dozen system calls at every start).
  const char* homeVar = std::getenv("HOME");
  const std::string home = homeVar && *homeVar ? homeVar : HomeFromPasswd();
  std::string state = StateDirectory(std::getenv("XDG_STATE_HOME"), home.c_str());
  RunFolders folders;
  if (!state.empty()) folders.learnersDir = (fs::path(state) / "learners").string();
  if (data.empty() && learner.empty()) {
    // A build tree: the current directory, or the course built beside bin/.
    folders.workDir = BuildTreeCourse(exe, ".");
    return folders;
  }
  std::string err;
  if (state.empty()) {
    // A relative HOME would put the files wherever the program was started.
    err = HomeRefused(home);
  } else if (learner.empty()) {
    err = LinkCourse(data, state);
    folders.workDir = state;
  } else {
    // A build tree's course is the one it would use without a name; a
    // folder without a catalogue is not linked (the start-up check says what
    // is missing).
    std::error_code ec;
    if (data.empty()) data = BuildTreeCourse(exe, ".");
    if (data.empty()) data = fs::current_path(ec).string();
    folders.workDir =
        (fs::path(folders.learnersDir) / LearnerFolderName(folders.learnersDir, learner)).string();
    // Started in the learner's own folder, its links already are the course.
    bool link = fs::exists(fs::path(data) / "GF_EXA.DAT", ec) && !fs::equivalent(data, folders.workDir, ec);
    err = link ? LinkCourse(data, folders.workDir) : MakeFolders(folders.workDir);
  }
  if (!err.empty()) {
    std::fprintf(stderr, "%s: %s\n", std::string(program).c_str(), err.c_str());
    std::exit(kExitCannotCreate);
  }
  return folders;
}

std::string PrepareWorkingDirectory(const char* argv0, std::string_view program) {
  return PrepareFolders(argv0, program, "").workDir;
}

}  // namespace pc
