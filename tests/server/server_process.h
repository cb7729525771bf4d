// The real grafolin-server for tests: its commands run with a given stdin,
// and the server started on 127.0.0.1 with a port the system picks, read back
// from the line it prints.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace server_test {

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ServerProgram();
// `args` after the program; `input` on stdin.
CommandResult RunServerCommand(const std::vector<std::string>& args, const std::string& input = "");

class ServerProcess {
 public:
  // Starts it; `fileSizeLimit` > 0 caps the files it may write (a full disk).
  explicit ServerProcess(std::vector<std::string> args, long fileSizeLimit = 0);
  ~ServerProcess();
  bool Running() const { return port_ > 0; }
  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  // SIGTERM, then the exit status.
  int Stop();
  void Kill();
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logFile_;
};

}  // namespace server_test
