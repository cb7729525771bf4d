// The tests' private PostgreSQL (Debian's postgresql package).
#include "tests/server/postgres_instance.h"

#include <glob.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace server_test {

namespace fs = std::filesystem;

namespace {

// The newest installed server's programs.
std::string PostgresBin() {
  glob_t found{};
  std::string bin;
  if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    // glob returns its matches sorted, so the last is taken: with folders 15 and 17 the result is
    // /usr/lib/postgresql/17/bin.
    bin = fs::path(found.gl_pathv[found.gl_pathc - 1]).parent_path().string();
  }
  ::globfree(&found);
  return bin;
}

bool Execute(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  // Both outcomes count as success, since CREATE DATABASE returns no rows and the SELECT in
  // DropConnections does.
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  PQclear(r);
  return ok;
}

}  // namespace

PostgresInstance& PostgresInstance::Shared() {
  static PostgresInstance instance;
  return instance;
}

// The command goes through a shell, with its output added to setup.log, so folder_ must exist
// first. A failure is kept in error_, which makes NewDatabase return an empty string from then on.
bool PostgresInstance::Run(const std::string& command) {
  const bool root = ::geteuid() == 0;
  const std::string full =
      (root ? "runuser -u postgres -- " : "") + command + " >>" + folder_ + "/setup.log 2>&1";
  if (std::system(full.c_str()) != 0) {
    error_ = "failed: " + command + " (see " + folder_ + "/setup.log)";
    return false;
  }
  return true;
}

PostgresInstance::PostgresInstance() {
  const std::string bin = PostgresBin();
  if (bin.empty()) {
    error_ = "PostgreSQL is not installed (Debian's postgresql; scripts/install-deps.sh installs it)";
    return;
  }
  char pattern[] = "/tmp/grafolin-pg-XXXXXX";
  if (!::mkdtemp(pattern)) {
    error_ = "no temporary folder";
    return;
  }
  folder_ = pattern;
  // initdb and the server refuse to run as root, so root hands them to the postgres user. mkdtemp
  // makes a folder that its owner alone can enter, hence the change of owner before the first
  // command.
  if (::geteuid() == 0) {
    const passwd* postgres = ::getpwnam("postgres");
    if (!postgres || ::chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
      error_ = "no postgres user to run PostgreSQL as";
      return;
    }
  }
  // The start is skipped when initdb fails. With -w, pg_ctl returns once the server accepts
  // connections or 60 seconds have passed, so NewDatabase can connect straight away.
  if (!Run(bin + "/initdb -D " + folder_ + "/data -A trust -U postgres -E UTF8 --locale=C.UTF-8 --no-sync") ||
      !Run(bin + "/pg_ctl -D " + folder_ + "/data -w -t 60 -l " + folder_ + "/server.log -o \"-k " + folder_ +
           " -c listen_addresses='' -c fsync=off -c max_connections=200\" start")) {
    return;
  }
}

PostgresInstance::~PostgresInstance() {
  if (folder_.empty()) return;
  const std::string bin = PostgresBin();
  // The pid file is there while a server holds the data folder. It has to be stopped before its
  // files are removed.
  if (fs::exists(folder_ + "/data/postmaster.pid"))
    Run(bin + "/pg_ctl -D " + folder_ + "/data -m immediate -w stop");
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string PostgresInstance::NewDatabase() {
  if (!error_.empty()) return {};
  const std::string base = "host=" + folder_ + " user=postgres";
  PGconn* c = PQconnectdb((base + " dbname=postgres").c_str());
  // Process id and counter give names such as t4321_1 and t4321_2, different for each call.
  const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
  const bool ok = PQstatus(c) == CONNECTION_OK && Execute(c, "CREATE DATABASE " + name);
  if (!ok) error_ = std::string("cannot create a database: ") + PQerrorMessage(c);
  PQfinish(c);
  return ok ? base + " dbname=" + name : std::string();
}

void PostgresInstance::DropConnections(const std::string& connection) {
  const std::size_t at = connection.find("dbname=");
  // Expects the form NewDatabase returns, with the name last. Everything before "dbname=" is
  // reused to connect to the postgres database instead, and the 7 characters of "dbname=" are
  // skipped to get the name.
  PGconn* c = PQconnectdb((connection.substr(0, at) + "dbname=postgres").c_str());
  Execute(c, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                 connection.substr(at + 7) + "' AND pid <> pg_backend_pid()");
  PQfinish(c);
}

}  // namespace server_test
