// The per-user working directory of an installed program: the course stays
// read-only in share/grafolin, and the learner's folder holds links to it
// beside the learner's own files ("Paused.Dat"), so every file is still
// looked up in one working directory.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The installed course folder of the executable at `exePath`, or "" when the
// program runs from a build tree: `relativeDataDir` (from the executable's
// folder) when it exists; else `configuredDataDir` when it is non-empty and
// exists, unless the executable sits in a build tree (a "course" folder
// beside its own folder). The result is an absolute, resolved path.
std::string FindInstalledData(std::string_view exePath, std::string_view relativeDataDir,
                              std::string_view configuredDataDir);

// `xdgStateHome`/grafolin, or `home`/.local/state/grafolin when
// XDG_STATE_HOME is unset, empty or relative; "" when neither gives an
// absolute folder.
std::string StateDirectory(const char* xdgStateHome, const char* home);

// Makes `stateDir` (mode 0700, parents too) and links every file of
// `dataDir` into it by an absolute symbolic link. A link that points
// elsewhere is replaced; a dangling one, or one into `dataDir` under a name it
// no longer has, is removed; "Paused.Dat" and any other file that is not a
// link are the learner's and are never touched. Returns
// "" on success, else why it failed, in one line.
std::string LinkCourse(const std::string& dataDir, const std::string& stateDir);

// The folders of one run: the working directory ("" for the current one)
// and the folder that holds the named learners' folders ("" without a home).
struct RunFolders {
  std::string workDir;
  std::string learnersDir;
};

// The folder of `learner` (a checked name) in `learnersDir`: one that is
// named so, else the first in sorted order whose name has the learner's
// NameKey (so "ana" finds "Ana"), else the name in its NormalName form.
std::string LearnerFolderName(const std::string& learnersDir, std::string_view learner);

// Boot's step before the machine starts, for a run with or without a named
// learner (a name record::CheckLearnerName accepts). Without one, as
// PrepareWorkingDirectory. With one, installed or in a build tree alike, the
// working directory is the learner's own folder, learnersDir/NAME under the
// per-user state folder, holding links to the course (the installed one, or
// a build tree's course) beside the learner's own
// files. A folder that cannot be prepared ends the program with status 73.
// Course N above 1 is the folder CourseFolderName(N) of the installed data
// (or beside the build tree's bin/), and its learner's files are in the
// subfolder of that name of the learner's folder (of the state folder for the
// single learner); a course that is not there ends the program with 73.
RunFolders PrepareFolders(const char* argv0, std::string_view program, std::string_view learner,
                          int course = 1);

// PrepareFolders for course N above 1, the program at `exe`, the first
// course installed at `installed` ("" in a build tree).
RunFolders PrepareCourseFolders(const std::string& exe, const std::string& installed,
                                std::string_view program, std::string_view learner, int course);

// "course2" for course 2: the name of its folder beside the first course's
// files and in the learners' folders ("" for course 1).
std::string CourseFolderName(int course);

// A build tree's course: the "course" folder beside the executable's own
// folder, when `currentDir` holds none of its files (names compared without
// regard to case), so that the program started from anywhere finds it as an
// installed one finds its share folder. "" when there is no such folder or
// the current directory holds some of the course (it is used as it is).
std::string BuildTreeCourse(std::string_view exePath, const std::string& currentDir);
// The build tree's folder of course N above 1 ("course2" beside bin/), used
// wherever the program starts; "" when the build has none.
std::string BuildTreeCourse(std::string_view exePath, int course);

// Boot's step before the machine starts: for an installed program, prepares
// the per-user folder and returns it (the machine's working directory); from
// a build tree its course folder (BuildTreeCourse) or "" (the current
// directory). A folder that cannot be prepared is reported on stderr and ends
// the program with status 73.
std::string PrepareWorkingDirectory(const char* argv0, std::string_view program);

}  // namespace pc
