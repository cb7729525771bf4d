// The two databases every storage and server test runs on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/server/postgres_instance.h"

namespace server_test {

// A fresh data folder, and for PostgreSQL a fresh database.
struct Backend {
  std::string dataDir;
  std::string url;  // empty for SQLite
  std::string error;

  explicit Backend(const std::string& kind) {
    char pattern[] = "/tmp/grafolin-server-test-XXXXXX";
    if (::mkdtemp(pattern)) dataDir = pattern;
    if (kind == "postgresql") {
      url = PostgresInstance::Shared().NewDatabase();
      if (url.empty()) error = PostgresInstance::Shared().Error();
    }
  }
  ~Backend() {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }
};

inline const auto kBackends = ::testing::Values(std::string("sqlite"), std::string("postgresql"));

}  // namespace server_test
