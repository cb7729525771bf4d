// SQLite behind the storage: one file in the data folder, written ahead
// (WAL) and synced at each commit, so an answered commit survives a crash or
// a power cut. Statements are prepared once per connection.
#include <sqlite3.h>

#include <map>
#include <memory>

#include "server/messages.h"
#include "server/sql_connection.h"
#include "server/storage.h"

namespace server {

// Opens one SQLite database and runs statements on it, handing rows back as optional strings.
// Query takes its statement from Prepared, which keeps it under its SQL text until the connection
// closes; Script runs a text without parameters and keeps nothing. A failure in either is thrown
// as StorageError. The open call turns off SQLite's own locking of the connection, so one thread
// at a time may use it.
std::string SqliteSchema() { return Schema("INTEGER PRIMARY KEY", "INTEGER"); }

namespace {

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      // A failed open can still leave a handle to close, and the destructor does not run when the
      // constructor throws.
      sqlite3_close(db_);
      db_ = nullptr;
      throw StorageError(path + ": " + why);
    }
    // Up to 10 seconds of waiting for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 10000);
    try {
      // Foreign keys are set per connection. With wal_autocheckpoint at 0 no commit copies the log
      // back, so the storage must do it. A negative cache size counts KiB: 1 MiB here.
      Script(
          "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA "
          "wal_autocheckpoint=0; PRAGMA cache_size=-1024;");
    } catch (const StorageError& error) {
      // A folder the server may not write in lets the file open, read only,
      // and fails here, where the log beside it cannot be made.
      const int code = sqlite3_errcode(db_);
      sqlite3_close(db_);
      db_ = nullptr;
      const bool unwritable = code == SQLITE_CANTOPEN || code == SQLITE_READONLY;
      throw StorageError(path + ": " +
                         (unwritable
                              ? std::string(pc::Tr(text::kDatabaseUnwritable)) + " (" + error.what() + ")"
                              : std::string(error.what())));
    }
  }

  ~SqliteConnection() override {
    // sqlite3_close refuses to close while prepared statements remain.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  std::vector<SqlRow> Query(const std::string& sql, const SqlParams& params) override {
    sqlite3_stmt* statement = Prepared(sql);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int at = static_cast<int>(i + 1);
      if (params[i]) {
        // SQLite copies the text, as the binding outlives this call on the kept statement. An id
        // bound as "42" is converted by the INTEGER column it meets.
        sqlite3_bind_text(statement, at, params[i]->data(), static_cast<int>(params[i]->size()),
                          SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(statement, at);
      }
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) {
        // Copied before the reset, since a later SQLite call may overwrite the message.
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_reset(statement);
        throw StorageError("SQLite: " + why);
      }
      SqlRow row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
          row.emplace_back();
        } else {
          // The text is asked for before its size, so that the size is that of the converted text.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(statement);
    return rows;
  }

  void Script(const std::string& sql) override {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : "unknown error";
      sqlite3_free(error);
      throw StorageError("SQLite: " + why);
    }
  }

  void Begin() override { Script("BEGIN IMMEDIATE"); }
  bool Healthy() override { return true; }
  void Reconnect() override {}

 private:
  // A new SQL text adds an entry that stays, so values belong in the parameters, not in the text.
  sqlite3_stmt* Prepared(const std::string& sql) {
    if (const auto found = statements_.find(sql); found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    statements_.emplace(sql, statement);
    return statement;
  }

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

}  // namespace server
