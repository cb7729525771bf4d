// The physical limit beside the class server's figures: the same two inserts
// a grade makes (its event id and its line), each in a transaction of its
// own, on the same database with the same durability (SQLite in WAL synced at
// each commit; PostgreSQL as configured), by THREADS connections at once.
// Usage: server_raw_commit [--database=URL] [--commits=N] [--threads=N]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/sql_connection.h"

int main(int argc, char** argv) {
  std::string url;
  int commits = 3000, threads = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--database=", 0) == 0) url = arg.substr(11);
    if (arg.rfind("--commits=", 0) == 0) commits = std::stoi(arg.substr(10));
    if (arg.rfind("--threads=", 0) == 0) threads = std::stoi(arg.substr(10));
  }
  char pattern[] = "/tmp/grafolin-raw-XXXXXX";
  const std::string data = ::mkdtemp(pattern);
  const auto open = [&] {
    return url.empty() ? server::OpenSqlite(data + "/grafolin.db") : server::OpenPostgres(url);
  };
  open()->Script(url.empty() ? server::SqliteSchema() : server::PostgresSchema());
  std::atomic<int> next{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      auto c = open();
      for (int n; (n = next++) < commits;) {
        const std::string id = std::to_string(n);
        c->Begin();
        c->Query(
            "INSERT INTO events(learner_id, event_id) VALUES(?, ?) ON CONFLICT DO NOTHING RETURNING event_id",
            {"1", id});
        c->Query("INSERT INTO grades(learner_id, taken, line) VALUES(?, ?, ?) ON CONFLICT DO NOTHING",
                 {"1", "2026-12-20T14:52:07", "2026-12-20T14:52:07,1,98,1,80,312,19e " + id});
        c->Query("COMMIT", {});
      }
    });
  }
  for (auto& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("raw commits (%s, %d connection%s): %d in %.2f s: %.0f commits/s\n",
              url.empty() ? "SQLite" : "PostgreSQL", threads, threads == 1 ? "" : "s", commits, seconds,
              commits / seconds);
  std::filesystem::remove_all(data);
  return 0;
}
