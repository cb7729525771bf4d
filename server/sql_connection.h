// One connection to a database, as the storage speaks to it: statements with
// "?" placeholders and text parameters, rows of text cells. SQLite and
// PostgreSQL each implement it; both throw StorageError on failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

using SqlValue = std::optional<std::string>;  // nullopt is NULL
using SqlParams = std::vector<SqlValue>;
using SqlRow = std::vector<SqlValue>;

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual std::vector<SqlRow> Query(const std::string& sql, const SqlParams& params) = 0;
  // A script of statements without parameters (the schema).
  virtual void Script(const std::string& sql) = 0;
  // A write transaction; SQLite takes its write lock at once.
  virtual void Begin() = 0;
  // After a failure: whether the connection can still be used, else made
  // again at its next use.
  virtual bool Healthy() = 0;
  virtual void Reconnect() = 0;
};

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& url);

// The storage's tables and indexes in the words of a dialect: `key`, an
// integer key that the database numbers itself; `integer`, a 64-bit integer.
std::string Schema(std::string_view key, std::string_view integer);
// The schema in each connection's dialect.
std::string SqliteSchema();
std::string PostgresSchema();

}  // namespace server
