// A private PostgreSQL for tests: initdb into a temporary folder, listening
// only on a Unix socket there, run as the postgres user when the tests run as
// root. One instance a test program, started at first use and stopped at exit;
// each test takes a fresh database of its own.
#pragma once

#include <string>

namespace server_test {

class PostgresInstance {
 public:
  // The shared instance; a test fails (not skipped) when it cannot start.
  static PostgresInstance& Shared();
  // A new empty database, as a libpq connection string; empty on failure.
  std::string NewDatabase();
  // Ends every connection to `database` (a PostgreSQL restart as the server sees it).
  void DropConnections(const std::string& connection);
  const std::string& Error() const { return error_; }
  ~PostgresInstance();

 private:
  PostgresInstance();
  bool Run(const std::string& command);
  std::string folder_;
  std::string error_;
  int databases_ = 0;
};

}  // namespace server_test
