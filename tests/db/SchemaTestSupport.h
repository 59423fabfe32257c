#pragma once
// Helpers of the schema test: statements through libpq, the schema files of a
// flavour, and a text snapshot of the catalog that the schema files define.

#include "support/KvTestPg.h"

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct KvPgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using KvPgResultPtr = std::unique_ptr<PGresult, KvPgResultDeleter>;

using KvSqlParams = std::vector<std::optional<std::string>>;

// Runs one statement (several when there are no parameters) and returns its result.
KvPgResultPtr kvExec(PGconn* conn, const std::string& sql, const KvSqlParams& params = {});
bool kvResultOk(const PGresult* r);
std::string kvResultError(const PGresult* r);

// Runs a statement that must succeed and returns the first value of its first row
// (empty when it returns no rows); a failure is reported to the current test.
std::string kvScalar(PGconn* conn, const std::string& sql, const KvSqlParams& params = {});
// Runs a statement that must succeed.
void kvCommand(PGconn* conn, const std::string& sql, const KvSqlParams& params = {});

// db/<flavour>/*.sql in name order, read from the source tree.
std::vector<std::string> kvSchemaFiles(const std::string& flavour);
std::string kvReadFile(const std::string& path);
// Applies every file of the flavour through PQexec; the failing file and the
// server's message go to the current test.
bool kvApplyFlavour(PGconn* conn, const std::string& flavour);

// Every table, column, constraint, index, trigger, function, view, comment and
// database setting of the schemas the files use, one line each, sorted.
std::string kvCatalogSnapshot(PGconn* conn);

// Names resolved by the database: schema of a relation or of a function.
std::string kvRelationSchema(PGconn* conn, const std::string& name);
std::string kvFunctionSchema(PGconn* conn, const std::string& signature);

// A database created for one test, with the files of a flavour applied twice, and
// dropped at the end (also when an autovacuum worker is visiting it). Its name
// is `name` with the process id appended.
class KvFreshDatabase {
 public:
  KvFreshDatabase(std::string name, const std::string& flavour);
  ~KvFreshDatabase();
  KvFreshDatabase(const KvFreshDatabase&) = delete;
  KvFreshDatabase& operator=(const KvFreshDatabase&) = delete;

  bool ok() const { return m_ok; }
  // Opened after the files were applied, so the database's search path is in effect.
  PGconn* conn() const { return m_conn.get(); }
  const std::string& firstSnapshot() const { return m_firstSnapshot; }
  const std::string& secondSnapshot() const { return m_secondSnapshot; }

 private:
  std::string m_name;
  KvPgConnPtr m_admin;
  KvPgConnPtr m_conn;
  std::string m_firstSnapshot, m_secondSnapshot;
  bool m_ok = false;
};

// SQLSTATE of a failed result, and the constraint it names.
std::string kvSqlState(const PGresult* r);
std::string kvConstraintName(const PGresult* r);
