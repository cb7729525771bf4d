// Files of the working directory, as DOS saw them: names matched without
// regard to case, plain names only, text files read by lines, files of
// fixed-size records, and a save that replaces a file atomically.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

#include "pc/machine.h"

namespace pc {
namespace {

constexpr std::uint8_t kEndOfFile = 26;
constexpr std::size_t kMaxLine = 255;

bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

std::string Folder() {
  const std::string& dir = Machine::Current().workDir;
  return dir.empty() ? std::string(".") : dir;
}

int ErrorOf(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kAccessDenied;
    default: return kDiskWriteError;
  }
}

// Why a write into the folder failed.
SaveFault FaultOf(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return SaveFault::kDiskFull;
    case EROFS: return SaveFault::kDiskReadOnly;
    case EACCES:
    case EPERM: return SaveFault::kFolderReadOnly;
    case EISDIR:
    case ENOTDIR:
    case ENOTEMPTY:
    case EEXIST: return SaveFault::kNotAFile;
    default: return SaveFault::kWriteError;
  }
}

// The host path of `name` in the working folder: an existing entry that
// matches it without regard to case (the exact spelling first, then the first
// in sorted order), or else the name as given. The host names are UTF-8.
int Resolve(std::string_view name, std::string& path) {
  if (!ValidName(name)) return kInvalidName;
  std::string folder = Folder();
  std::string wanted = Utf8FromCp437(name);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
  std::string exact = folder + "/" + wanted;
  if (::lstat(exact.c_str(), &st) == 0) {
    path = exact;
    return kOk;
  }
  std::string best;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string_view entryName = entry->d_name;
      if (SameName(entryName, wanted) && (best.empty() || entryName < best)) best = entryName;
    }
    ::closedir(dir);
  }
  path = folder + "/" + (best.empty() ? wanted : best);
  return kOk;
}

// Opens a regular file for reading; -1 with `error` set otherwise. The open
// never waits: a FIFO without a writer (or a device) would block a plain
// open before its type could be checked, so it is opened without blocking,
// checked, and refused.
[[nodiscard]] int OpenRegular(const std::string& path, int& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = ErrorOf(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = kAccessDenied;
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Reads a whole regular file; kOk or an IoError.
[[nodiscard]] int ReadAll(std::string_view name, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::string path;
  if (int err = Resolve(name, path); err != kOk) return err;
  return ReadRegularFile(path, bytes);
}

[[nodiscard]] bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Temporaries that a save killed between writing and renaming left beside
// `path` ("NAME.XXXXXX") are removed by the next save: only those a minute
// old or more, so that another save still in progress keeps its own.
void RemoveStaleTemporaries(const std::string& folder, const std::string& path) {
  const std::string base = path.substr(path.rfind('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n.size() != base.size() + 7 || n.substr(0, base.size()) != base || n[base.size()] != '.') continue;
    const std::string_view suffix = n.substr(base.size() + 1);
    if (!std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
      continue;
    }
    const std::string stale = folder + "/" + std::string(n);
    struct stat st {};
    if (::lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= 60) {
      ::unlink(stale.c_str());
    }
  }
  ::closedir(dir);
}

// Tells the front end that a learner's file was written, where a machine runs
// (a front end that keeps the files elsewhere stores them now); kNone, or
// why it could not keep them.
SaveFault FilesWritten() {
  return Machine::HasCurrent() ? Machine::Current().Front().FilesWritten() : SaveFault::kNone;
}

}  // namespace

int ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  int err = kOk;
  int fd = OpenRegular(path, err);
  if (fd < 0) return err;
  // Read straight into room for the size the file has, so that neither a
  // buffer on the stack nor a growing copy holds it a second time; a file
  // that grew meanwhile is read on to its end.
  struct stat st {};
  std::size_t filled = 0;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.resize(static_cast<std::size_t>(st.st_size));
  for (;;) {
    std::uint8_t more[512];
    const bool room = filled < bytes.size();
    ssize_t n =
        room ? ::read(fd, bytes.data() + filled, bytes.size() - filled) : ::read(fd, more, sizeof more);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return kReadPastEnd;
    }
    if (n == 0) break;
    if (!room) bytes.insert(bytes.end(), more, more + n);
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  ::close(fd);
  return kOk;
}

int ReadRegularFileInPieces(const std::string& path, const std::function<void(std::string_view)>& piece) {
  int err = kOk;
  const int fd = OpenRegular(path, err);
  if (fd < 0) return err;
  // One buffer for every file read so (a report reads thousands).
  static constexpr std::size_t kPiece = 64 * 1024;
  static const std::unique_ptr<char[]> buffer(new char[kPiece]);  // left unset: read into
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kPiece);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return kReadPastEnd;
    }
    if (n == 0) break;
    piece(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return kOk;
}

bool FileExists(std::string_view name) {
  std::string path;
  if (Resolve(name, path) != kOk) return false;
  // A regular file that can be opened for reading; opened without blocking
  // (see OpenRegular) and closed at once, nothing read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

int ReadWholeFile(std::string_view name, std::vector<std::uint8_t>& bytes) { return ReadAll(name, bytes); }

int ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes, SaveFault* fault) {
  SaveFault unused = SaveFault::kNone;
  SaveFault& why = fault != nullptr ? *fault : unused;
  why = SaveFault::kNone;
  auto fail = [&why](SaveFault f) {
    why = f;
    return f == SaveFault::kDiskFull || f == SaveFault::kWriteError ? kDiskWriteError : kAccessDenied;
  };
  std::string path;
  if (int err = Resolve(name, path); err != kOk) {
    why = SaveFault::kWriteError;
    return err;
  }
  std::string folder = Folder();
  // What has the name now: a file marked read-only is kept, and neither a
  // folder nor a FIFO nor a device is ever replaced. A link is replaced
  // itself (never its target), unless it leads to something but a file.
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) == 0) {
    struct stat target {};
    if (S_ISLNK(entry.st_mode)) {
      if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return fail(SaveFault::kNotAFile);
    } else if (!S_ISREG(entry.st_mode)) {
      return fail(SaveFault::kNotAFile);
    } else if ((entry.st_mode & 0222) == 0) {
      return fail(SaveFault::kFileReadOnly);
    } else if (::access(path.c_str(), W_OK) != 0) {
      return fail(errno == EROFS ? SaveFault::kDiskReadOnly : SaveFault::kFileReadOnly);
    }
  }
  // The new content goes to a temporary file beside the old one, so the
  // rename that puts it in place stays within one file system.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(FaultOf(errno));
  struct stat st {};
  mode_t mode;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(FaultOf(saved));
  }
  // The rename itself is made durable by syncing the folder.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  RemoveStaleTemporaries(folder, path);
  if (const SaveFault kept = FilesWritten(); kept != SaveFault::kNone) return fail(kept);
  return kOk;
}

// ---------------------------------------------------------------- TextReader

int TextReader::Open(std::string_view name) {
  Close();
  int err = ReadAll(name, data_);
  if (err != kOk) return err;
  auto stop = std::find(data_.begin(), data_.end(), kEndOfFile);
  end_ = static_cast<std::size_t>(stop - data_.begin());
  pos_ = 0;
  open_ = true;
  return kOk;
}

bool TextReader::Eof() const { return !open_ || pos_ >= end_; }

std::string TextReader::ReadLine() {
  std::string line;
  if (!open_) return line;
  while (pos_ < end_) {
    std::uint8_t b = data_[pos_++];
    if (b == '\n') break;
    if (b == '\r') {
      if (pos_ < end_ && data_[pos_] == '\n') ++pos_;
      break;
    }
    if (line.size() < kMaxLine) line += static_cast<char>(b);
  }
  return line;
}

void TextReader::Close() {
  data_.clear();
  pos_ = end_ = 0;
  open_ = false;
}

// ---------------------------------------------------------------- RecordFile

int RecordFile::Open(std::string_view name, std::size_t recordSize) {
  Close();
  int err = ReadAll(name, data_);
  if (err != kOk) return err;
  recordSize_ = recordSize;
  open_ = true;
  return kOk;
}

std::size_t RecordFile::RecordCount() const {
  return open_ && recordSize_ > 0 ? data_.size() / recordSize_ : 0;
}

int RecordFile::Read(std::size_t index, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (!open_) return kFileNotOpen;
  if (index >= RecordCount()) return kReadPastEnd;
  std::size_t n = std::min(out.size(), recordSize_);
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(index * recordSize_), n, out.begin());
  return kOk;
}

void RecordFile::Close() {
  data_.clear();
  recordSize_ = 0;
  open_ = false;
}

// ---------------------------------------------------------------- AppendLine

int AppendLine(std::string_view name, std::string_view line) {
  std::string path;
  if (int err = Resolve(name, path); err != kOk) return err;
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return ErrorOf(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  std::string bytes;
  char last = '\n';
  if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
  if (last != '\n') bytes += '\n';
  bytes.append(line);
  bytes += '\n';
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  bool ok = WriteAll(fd, std::span<const std::uint8_t>(data, bytes.size())) && ::fsync(fd) == 0;
  // A line cut short by a full disk is taken back, so the file ends whole.
  if (!ok && ::ftruncate(fd, st.st_size) == 0) ::fsync(fd);
  ok = ::close(fd) == 0 && ok;
  if (!ok) return kDiskWriteError;
  if (!existed) {
    // The new file's name is made durable by syncing the folder.
    const int dirFd = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
  }
  if (FilesWritten() != SaveFault::kNone) return kDiskWriteError;
  return kOk;
}

}  // namespace pc
