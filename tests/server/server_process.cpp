// Running grafolin-server from the tests.
#include "tests/server/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace server_test {

namespace {

// The pointers lead into `program` and `args`, so both must stay alive and unchanged until execv.
// The closing null is what tells execv where the list ends.
std::vector<char*> Argv(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Reads until end of file. On a pipe that comes only when every copy of the write end is closed,
// so the parent must close its own copy first.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace

std::string ServerProgram() {
  const char* bin = std::getenv("GRAFOLIN_BIN_DIR");
  return std::string(bin ? bin : ".") + "/grafolin-server";
}

CommandResult RunServerCommand(const std::vector<std::string>& args, const std::string& input) {
  char pattern[] = "/tmp/grafolin-cmd-XXXXXX";
  // Errors go to a file and not to a second pipe: a program that filled an unread pipe would block
  // while the parent waits for the end of its output.
  const int errFd = ::mkstemp(pattern);
  int in[2], out[2];
  if (errFd < 0 || ::pipe(in) != 0 || ::pipe(out) != 0) return {};
  const std::string program = ServerProgram();
  std::vector<std::string> copy = args;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(errFd, 2);
    ::close(in[1]);
    ::close(out[0]);
    auto argv = Argv(program, copy);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
    // the program ended without reading
  }
  ::close(in[1]);
  CommandResult result;
  result.out = ReadAll(out[0]);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit by signal is given as -1, which no exit status can equal.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::lseek(errFd, 0, SEEK_SET);
  // The child wrote through the same open file and moved its shared position to the end, so it is
  // set back to the start before reading.
  result.err = ReadAll(errFd);
  ::close(errFd);
  ::unlink(pattern);
  return result;
}

// Port 0 lets the system choose a free port, so several servers can run side by side. On any
// failure port_ stays 0 and Running() is false.
ServerProcess::ServerProcess(std::vector<std::string> args, long fileSizeLimit) {
  char pattern[] = "/tmp/grafolin-log-XXXXXX";
  const int logFd = ::mkstemp(pattern);
  logFile_ = pattern;
  int out[2];
  if (logFd < 0 || ::pipe(out) != 0) return;
  args.push_back("--listen=127.0.0.1:0");
  const std::string program = ServerProgram();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(logFd, 2);
    ::close(out[0]);
    if (fileSizeLimit > 0) {
      // A write past the limit fails with EFBIG instead of ending the program.
      ::signal(SIGXFSZ, SIG_IGN);
      // The limit and the ignored signal both carry over execv, so they hold in the server itself.
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    auto argv = Argv(program, args);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(logFd);
  // The first line says where it listens: "...listening on http://127.0.0.1:PORT/".
  std::string line;
  pollfd wait{out[0], POLLIN, 0};
  // A line may arrive in pieces, so reading goes on until the newline, the end of the output, or
  // 20 seconds without data.
  while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 20000) > 0) {
    char buffer[256];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  const std::size_t at = line.find("127.0.0.1:");
  if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 10);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) Kill();
  ::unlink(logFile_.c_str());
}

// Clearing pid_ after the wait keeps a later Kill or the destructor from signalling a number the
// system may have given to another process.
int ServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for the process to be gone, so a test can start another server on the same data at once.
void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The log file lasts until the destructor, so it can still be read after Stop or Kill.
std::string ServerProcess::Log() const {
  std::ifstream in(logFile_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace server_test
