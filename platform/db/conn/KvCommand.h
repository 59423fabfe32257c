#pragma once
// A statement on a connection: SQL text with ":NAME" parameters, "&NAME"/"!NAME"
// macros and "{s X}" escapes; the parameters and macros are made from the text
// (values of names that stay are kept when the text changes). Before running,
// macros are substituted, then parameters become $n and go to the server typed
// (bytea values as exact bytes).

#include "platform/db/conn/KvColumnInfo.h"
#include "platform/db/conn/KvDbTypes.h"
#include "platform/db/conn/KvMacro.h"
#include "platform/db/conn/KvParam.h"
#include "platform/db/conn/KvResult.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <vector>

class KvConnection;
struct KvStatement;
struct pg_conn;


class KvCommand {
 public:
  explicit KvCommand(KvConnection* connection = nullptr, const QString& sql = {});

  KvConnection* connection() const { return m_connection; }
  void setConnection(KvConnection* c) { m_connection = c; }
  const QString& sql() const { return m_sql; }
  void setSQL(const QString& sql);

  KvParams& params() { return m_params; }
  const KvParams& params() const { return m_params; }
  // Refreshes the list first when the name is not there (a macro may have brought it).
  KvParam& paramByName(const QString& name);
  KvMacros& macros() { return m_macros; }
  KvMacro& macroByName(const QString& name) { return m_macros.macroByName(name); }

  // Prepared: the statement is prepared on the server once per session (by its
  // final text and parameter types) and executed from there; for statements run
  // many times. Off by default (each run parses and plans anew).
  void setPrepared(bool prepared) { m_prepared = prepared; }
  bool prepared() const { return m_prepared; }

  // The connection's mode unless set here.
  void setExecMode(TFDStanAsyncMode mode) { m_mode = mode; }
  void resetExecMode() { m_mode = -1; }

  // The text the server gets ($n form), after macros; refreshes the parameter list.
  QString preparedSQL();

  qint64 execute();            // rows affected
  QVariant executeScalar();    // first column of the first row; Unassigned when none
  KvResult open();             // all rows
  // Parameter types and result columns without running the statement.
  KvStatementInfo describe();
  // The statement as it would run now (for KvConnection::runPipeline).
  KvStatement statementToRun();

 private:
  void requireConnection() const;
  KvStatement statement();
  QPointer<KvConnection> m_connection;
  QString m_sql;
  // The text after macros and parameters, kept while there are no macros.
  bool m_bound = false;
  pg_conn* m_boundConn = nullptr;
  QString m_boundSql;
  int m_boundParamCount = 0;
  QByteArray m_nameSql, m_name;
  std::vector<unsigned> m_nameTypes;
  KvParams m_params;
  KvMacros m_macros;
  int m_mode = -1;
  bool m_prepared = false;
};
