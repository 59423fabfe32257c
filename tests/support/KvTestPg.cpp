/*
 * Reads the server settings from the environment once, builds libpq connection strings from them
 * and opens self-closing connections. A failed attempt marks the running test failed and yields
 * null, so callers must check.
 */
#include "support/KvTestPg.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}
// Backslash-escapes quotes and backslashes as libpq expects, so a'b becomes 'a\'b'; the outer
// quotes keep empty values and spaces intact.
std::string quote(const std::string& v) {
  std::string r = "'";
  for (char c : v) {
    if (c == '\'' || c == '\\') r += '\\';
    r += c;
  }
  return r + "'";
}
}  // namespace

std::string KvTestPgSettings::connInfo(const std::string& database) const {
  return "host=" + quote(host) + " port=" + quote(port) + " user=" + quote(user) + " password=" + quote(password) +
         " dbname=" + quote(database) + " application_name=Kavrin";
}

const KvTestPgSettings& kvTestPg() {
  static const KvTestPgSettings s{env("KAVRIN_TEST_PGHOST"), env("KAVRIN_TEST_PGPORT"), env("KAVRIN_TEST_PGUSER"),
                                  env("KAVRIN_TEST_PGPASSWORD")};
  return s;
}

void KvPgConnDeleter::operator()(pg_conn* c) const { PQfinish(c); }

KvPgConnPtr kvTestConnect(const std::string& database) {
  if (!kvTestPg().ready()) {
    ADD_FAILURE() << "PostgreSQL test settings missing; run scripts/test.sh";
    return nullptr;
  }
  KvPgConnPtr c(PQconnectdb(kvTestPg().connInfo(database).c_str()));
  // A failed attempt still leaves an object holding the error text; c frees it on return.
  if (PQstatus(c.get()) != CONNECTION_OK) {
    ADD_FAILURE() << "cannot connect to " << database << ": " << PQerrorMessage(c.get());
    return nullptr;
  }
  return c;
}
