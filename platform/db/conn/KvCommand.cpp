/*
 * Turns SQL text with macros and named parameters into a statement and runs it on a connection.
 * Each run goes through preparedSQL, which expands macros, binds parameters and rebuilds the
 * parameter list, and then through statement, which adds the current values and, if prepared, a
 * server-side name. The connection is opened before that, because macro expansion uses its handle.
 */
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
  // Without this reset, new text with the same connection and parameter count would get the old
  // bound text back.
  m_bound = false;
  m_macros.addMissing(KvSqlPreprocessor::macroNames(sql));
  preparedSQL();
}

QString KvCommand::preparedSQL() {
  pg_conn* conn = m_connection ? m_connection->handle() : nullptr;
  // Without macros the text is the same every run: parse it once.
  if (m_bound && m_boundConn == conn && m_macros.count() == 0 && m_params.count() == m_boundParamCount) return m_boundSql;
  const auto expanded = KvSqlPreprocessor::expandMacros(
      m_sql,
      [this, conn](const QString& name) {
        const KvMacro* m = m_macros.findMacro(name);
        return m ? m->sql(conn) : QString();
      },
      conn);
  // Binding follows expansion, so parameters that a macro's text brings in are found as well.
  auto bound = KvSqlPreprocessor::bindParams(expanded.sql);
  m_params.rebuild(bound.params);
  m_bound = m_macros.count() == 0;
  m_boundConn = conn;
  m_boundSql = bound.sql;
  m_boundParamCount = m_params.count();
  return bound.sql;
}

KvParam& KvCommand::paramByName(const QString& name) {
  // A parameter may come from a macro value set after the last parse, so the text is parsed again
  // before the lookup is left to paramByName.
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
  // No rows or no columns gives an invalid QVariant.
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
  if (m_prepared) {
    // The server-side name hashes text and types: the same as last time, the same name.
    if (m_nameSql != st.sql || m_nameTypes != st.types) {
      m_nameSql = st.sql;
      m_nameTypes = st.types;
      m_name = st.preparedName();
    }
    st.name = m_name;
  }
  return st;
}

KvStatement KvCommand::statementToRun() {
  requireConnection();
  if (!m_connection->connected()) m_connection->open();  // macros quote with the connection's settings
  return statement();
}

KvStatementInfo KvCommand::describe() {
  requireConnection();
  if (!m_connection->connected()) m_connection->open();
  // Passes only the bound text, so parameter values play no part here.
  return m_connection->describe(preparedSQL());
}
