/*
 * Runs SQL through libpq for the schema tests, applies a flavour's files and renders the resulting
 * catalog as comparable text. Statements pass through kvExec, whose result owns the PGresult;
 * kvScalar and kvCommand add reporting to the current test. KvFreshDatabase combines these parts:
 * it creates a database over an admin connection, applies the files and takes a snapshot twice,
 * then opens the connection handed to the test. Its destructor closes that connection before
 * dropping the database.
 */
#include "SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include <unistd.h>

// Without parameters the text goes through PQexec, which accepts several statements and returns
// the last result, or the error that stopped it. With parameters PQexecParams is used, which
// accepts a single statement.
KvPgResultPtr kvExec(PGconn* conn, const std::string& sql, const KvSqlParams& params) {
  if (params.empty()) return KvPgResultPtr(PQexec(conn, sql.c_str()));
  std::vector<const char*> values;
  values.reserve(params.size());
  // The pointers borrow from params, which outlives the call. A null pointer sends SQL NULL, which
  // is distinct from an empty string.
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  return KvPgResultPtr(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0));
}

// libpq reports a null result as a fatal error, so null gives false here. An empty query has a
// status of its own and also counts as failed.
bool kvResultOk(const PGresult* r) {
  const auto status = PQresultStatus(r);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string kvResultError(const PGresult* r) {
  const char* msg = r ? PQresultErrorMessage(r) : "no result";
  return msg ? msg : std::string();
}

// No rows, a NULL value and a failed statement all give an empty string; only the failure is also
// reported.
std::string kvScalar(PGconn* conn, const std::string& sql, const KvSqlParams& params) {
  auto r = kvExec(conn, sql, params);
  if (!kvResultOk(r.get())) {
    ADD_FAILURE() << sql << "\n" << kvResultError(r.get());
    return {};
  }
  if (PQntuples(r.get()) == 0 || PQnfields(r.get()) == 0) return {};
  return PQgetvalue(r.get(), 0, 0);
}

void kvCommand(PGconn* conn, const std::string& sql, const KvSqlParams& params) {
  auto r = kvExec(conn, sql, params);
  EXPECT_TRUE(kvResultOk(r.get())) << sql << "\n" << kvResultError(r.get());
}

std::vector<std::string> kvSchemaFiles(const std::string& flavour) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  const fs::path dir = fs::path(KAVRIN_SOURCE_DIR) / "db" / flavour;
  // A missing directory gives an empty list without a report; kvApplyFlavour turns that into a
  // failure.
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path().string());
  // Directory iteration has no defined order. The sort compares text, so "10_x.sql" comes before
  // "9_x.sql" and the numbers need equal width.
  std::sort(files.begin(), files.end());
  return files;
}

// A file that cannot be opened reads as empty text, which kvApplyFlavour then reports because the
// server runs an empty query.
std::string kvReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool kvApplyFlavour(PGconn* conn, const std::string& flavour) {
  const auto files = kvSchemaFiles(flavour);
  if (files.empty()) {
    ADD_FAILURE() << "no schema files in db/" << flavour;
    return false;
  }
  for (const auto& file : files) {
    // The whole file is sent as one string without parameters, so it may hold many statements.
    // Processing stops at the first failing file, because later files may build on it.
    auto r = kvExec(conn, kvReadFile(file));
    if (!kvResultOk(r.get())) {
      ADD_FAILURE() << file << ": " << kvResultError(r.get());
      return false;
    }
  }
  return true;
}

std::string kvCatalogSnapshot(PGconn* conn) {
  // Each branch starts its text with a tag and uses names instead of object ids, so equal schemas
  // give equal text. The coalesce calls matter because joining text with NULL gives NULL, which
  // would blank the whole entry. Internal triggers are left out; the constraints behind them
  // appear under "con". The "set" branch catches settings stored on the database, such as the
  // search path.
  static const char* sql = R"SQL(
WITH s AS (SELECT oid, nspname FROM pg_namespace
            WHERE nspname IN ('public', 'kavrin', 'cienie', '_kavrin', '_kavrin_cienie'))
SELECT 'schema ' || s.nspname || ' ' || coalesce(obj_description(s.oid, 'pg_namespace'), '') FROM s
UNION ALL
SELECT 'rel ' || s.nspname || '.' || c.relname || ' ' || c.relkind::text || ' '
       || coalesce(obj_description(c.oid, 'pg_class'), '')
  FROM pg_class c JOIN s ON s.oid = c.relnamespace
UNION ALL
SELECT 'col ' || s.nspname || '.' || c.relname || '.' || a.attname || ' ' || a.attnum || ' '
       || format_type(a.atttypid, a.atttypmod) || ' ' || a.attnotnull || ' ' || a.attidentity::text || ' '
       || coalesce(pg_get_expr(d.adbin, d.adrelid), '') || ' ' || coalesce(col_description(c.oid, a.attnum), '')
  FROM pg_attribute a
  JOIN pg_class c ON c.oid = a.attrelid
  JOIN s ON s.oid = c.relnamespace
  LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
 WHERE a.attnum > 0 AND NOT a.attisdropped
UNION ALL
SELECT 'con ' || s.nspname || '.' || co.conname || ' ' || pg_get_constraintdef(co.oid)
  FROM pg_constraint co JOIN s ON s.oid = co.connamespace
UNION ALL
SELECT 'idx ' || pg_get_indexdef(i.indexrelid)
  FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid JOIN s ON s.oid = c.relnamespace
UNION ALL
SELECT 'trg ' || pg_get_triggerdef(t.oid)
  FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN s ON s.oid = c.relnamespace
 WHERE NOT t.tgisinternal
UNION ALL
SELECT 'fun ' || pg_get_functiondef(p.oid) || ' ' || coalesce(obj_description(p.oid, 'pg_proc'), '')
  FROM pg_proc p JOIN s ON s.oid = p.pronamespace
UNION ALL
SELECT 'view ' || s.nspname || '.' || c.relname || ' ' || pg_get_viewdef(c.oid)
  FROM pg_class c JOIN s ON s.oid = c.relnamespace WHERE c.relkind = 'v'
UNION ALL
SELECT 'set ' || array_to_string(rs.setconfig, ',')
  FROM pg_db_role_setting rs
 WHERE rs.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database())
ORDER BY 1
)SQL";
  auto r = kvExec(conn, sql);
  if (!kvResultOk(r.get())) {
    ADD_FAILURE() << "catalog snapshot: " << kvResultError(r.get());
    return {};
  }
  std::string text;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    // A function definition contains line breaks of its own, so one entry can span several lines
    // of the snapshot.
    text += PQgetvalue(r.get(), row, 0);
    text += '\n';
  }
  return text;
}

// A name that does not resolve matches no row and gives an empty string.
std::string kvRelationSchema(PGconn* conn, const std::string& name) {
  return kvScalar(conn,
                  "SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE c.oid = to_regclass($1)",
                  {name});
}

std::string kvFunctionSchema(PGconn* conn, const std::string& signature) {
  return kvScalar(conn,
                  "SELECT n.nspname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                  "WHERE p.oid = to_regprocedure($1)",
                  {signature});
}

namespace {

// Drops the database. An autovacuum worker may be visiting a fresh database
// at that moment: WITH (FORCE) refuses to end it (it runs as no role the test
// is a member of), while a plain DROP ends it and waits; a session of the test
// itself that is still closing needs the FORCE. So plain first, then forced,
// a few rounds apart.
void dropDatabase(PGconn* admin, const std::string& name) {
  const std::string drop = "DROP DATABASE IF EXISTS \"" + name + "\"";
  std::string error;
  // Twenty rounds with 250 ms pauses allow about five seconds of waiting, plus the time the
  // statements take. An absent database succeeds at once through IF EXISTS, and only the last
  // error is reported.
  for (int attempt = 0; attempt < 20; ++attempt) {
    for (const std::string& sql : {drop, drop + " WITH (FORCE)"}) {
      auto r = kvExec(admin, sql);
      if (kvResultOk(r.get())) return;
      error = sql + "\n" + kvResultError(r.get());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ADD_FAILURE() << error;
}

}  // namespace

KvFreshDatabase::KvFreshDatabase(std::string name, const std::string& flavour)
    // The process id keeps two test processes apart even when they run at once.
    : m_name(std::move(name) + "_" + std::to_string(::getpid())) {
  // PostgreSQL cannot drop the database a session is connected to, so creating and dropping go
  // through a connection to another one.
  m_admin = kvTestConnect("kavrin_test");
  if (!m_admin) return;
  // Silences the notices that IF EXISTS statements raise when there is nothing to drop.
  kvCommand(m_admin.get(), "SET client_min_messages = warning");
  dropDatabase(m_admin.get(), m_name);
  // template0 takes no connections, so no other session can hold up the copy
  // (CREATE DATABASE refuses a template that someone is connected to).
  kvCommand(m_admin.get(), "CREATE DATABASE \"" + m_name + "\" TEMPLATE template0");
  {
    // Settings stored on a database take effect for new sessions only. This connection is
    // therefore closed at the end of the block, and the test gets a later one. An early return
    // leaves ok() false, while the destructor still drops the database.
    KvPgConnPtr conn = kvTestConnect(m_name);
    if (!conn || !kvApplyFlavour(conn.get(), flavour)) return;
    m_firstSnapshot = kvCatalogSnapshot(conn.get());
    if (!kvApplyFlavour(conn.get(), flavour)) return;
    m_secondSnapshot = kvCatalogSnapshot(conn.get());
  }
  m_conn = kvTestConnect(m_name);
  m_ok = m_conn != nullptr;
}

KvFreshDatabase::~KvFreshDatabase() {
  // The test's own session has to end first, since an open session blocks a plain DROP DATABASE.
  m_conn.reset();
  if (m_admin) dropDatabase(m_admin.get(), m_name);
}

std::string kvSqlState(const PGresult* r) {
  const char* v = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return v ? v : std::string();
}

// The server fills this field only for errors tied to a constraint, such as a unique violation;
// otherwise the string is empty.
std::string kvConstraintName(const PGresult* r) {
  const char* v = r ? PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME) : nullptr;
  return v ? v : std::string();
}
