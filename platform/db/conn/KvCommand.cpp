#include "platform/db/conn/KvCommand.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvSqlPreprocessor.h"

#include <libpq-fe.h>

KvCommand::KvCommand(KvConnection* connection, const QString& sql) : m_connection(connection) {
  if (!sql.isEmpty()) setSQL(sql);
}

void KvCommand::setSQL(const QString& sql) {
  m_sql = sql;
  m_macros.addMissing(KvSqlPreprocessor::macroNames(sql));
  preparedSQL();
}

QString KvCommand::preparedSQL() {
  pg_conn* conn = m_connection ? m_connection->handle() : nullptr;
  const auto expanded = KvSqlPreprocessor::expandMacros(
      m_sql,
      [this, conn](const QString& name) {
        const KvMacro* m = m_macros.findMacro(name);
        return m ? m->sql(conn) : QString();
      },
      conn);
  auto bound = KvSqlPreprocessor::bindParams(expanded.sql);
  m_params.rebuild(bound.params);
  return bound.sql;
}

KvParam& KvCommand::paramByName(const QString& name) {
  if (!m_params.findParam(name)) preparedSQL();
  return m_params.paramByName(name);
}

void KvCommand::requireConnection() const {
  if (!m_connection) throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Polecenie nie ma połączenia"));
}

qint64 KvCommand::execute() {
  requireConnection();
  if (!m_connection->connected()) m_connection->open();  // macros quote with the connection's settings
  return m_connection->run(statement(), m_mode).rowsAffected();
}

QVariant KvCommand::executeScalar() {
  const KvResult r = open();
  if (r.rowCount() == 0 || r.columnCount() == 0) return {};
  return r.value(0, 0);
}

KvResult KvCommand::open() {
  requireConnection();
  if (!m_connection->connected()) m_connection->open();
  return m_connection->run(statement(), m_mode);
}

KvStatement KvCommand::statement() {
  const QString sql = preparedSQL();
  KvStatement st = KvStatement::build(sql, m_params.names(), m_params);
  st.prepared = m_prepared;
  return st;
}

KvStatementInfo KvCommand::describe() {
  requireConnection();
  if (!m_connection->connected()) m_connection->open();
  return m_connection->describe(preparedSQL());
}
