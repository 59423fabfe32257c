#pragma once
// Settings of the PostgreSQL cluster that scripts/test.sh starts for the tests.
// A test that needs the server fails (never skips) when they are missing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct pg_conn;

struct KvTestPgSettings {
  std::string host, port, user, password;
  bool ready() const { return !host.empty() && !port.empty() && !user.empty(); }
  // libpq keyword/value connection string for the given database.
  std::string connInfo(const std::string& database) const;
};

const KvTestPgSettings& kvTestPg();

struct KvPgConnDeleter {
  void operator()(pg_conn* c) const;
};
using KvPgConnPtr = std::unique_ptr<pg_conn, KvPgConnDeleter>;

// Opens a libpq connection to one of the test databases ("vdq", "kavrin_test")
// or fails the current test.
KvPgConnPtr kvTestConnect(const std::string& database);

#define KV_REQUIRE_PG()                                                                         \
  ASSERT_TRUE(kvTestPg().ready()) << "KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD are not set; " \
                                     "run the tests through scripts/test.sh"
