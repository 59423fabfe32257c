#pragma once
// The one exception of the data-access layer. It carries what the server said
// (SQLSTATE, the constraint, table and schema names, primary message, detail)
// and a clean text without the client library's prefixes; callers build the
// user's message from it.

#include "platform/base/KvError.h"

#include <QtCore/QString>

struct pg_conn;
struct pg_result;

class KvDbError : public EKvError {
 public:
  enum class Kind {
    Server,      // the server refused a statement
    Connection,  // cannot connect, or the connection was lost
    Cancelled,   // the statement was cancelled (by the user or cancel())
    Usage        // the layer was called wrongly (busy connection, missing values, ...)
  };

  KvDbError(Kind kind, const QString& text);

  // From a failed result; falls back to the connection's message.
  static KvDbError fromResult(const pg_result* result, pg_conn* conn);
  // From the connection's last message (connect failures, lost connections).
  static KvDbError fromConnection(pg_conn* conn, Kind kind = Kind::Connection);

  Kind kind() const { return m_kind; }
  const QString& text() const { return m_text; }  // clean text (primary message)
  const QString& sqlState() const { return m_sqlState; }
  const QString& severity() const { return m_severity; }
  const QString& primary() const { return m_primary; }
  const QString& detail() const { return m_detail; }
  const QString& hint() const { return m_hint; }
  const QString& constraint() const { return m_constraint; }
  const QString& table() const { return m_table; }
  const QString& schema() const { return m_schema; }
  const QString& column() const { return m_column; }

  bool isUniqueViolation() const { return m_sqlState == QLatin1String("23505"); }
  bool isForeignKeyViolation() const { return m_sqlState == QLatin1String("23503"); }
  bool isCancelled() const { return m_kind == Kind::Cancelled; }
  bool isConnectionLost() const { return m_kind == Kind::Connection; }

  // Removes the client library's severity prefixes ("ERROR:  ", "FATAL:  ", ...)
  // and surrounding white space from a message.
  static QString cleanText(const QString& message);

  void setKind(Kind k) { m_kind = k; }
  // Replaces every occurrence of a secret (a password) in the texts.
  void redact(const QString& secret);

 private:
  Kind m_kind;
  QString m_text, m_sqlState, m_severity, m_primary, m_detail, m_hint, m_constraint, m_table, m_schema, m_column;
};
