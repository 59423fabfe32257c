/*
 * Builds one exception object from a libpq failure, keeping the server's diagnostic fields as
 * separate strings. A failed result is read field by field; when it has no primary message, the
 * connection's last message is split into text and detail instead. Both routes start with a kind
 * and a text, then fill in more members, and the state of the connection can still change the
 * kind.
 */
#include "platform/db/conn/KvDbError.h"

#include <libpq-fe.h>

#include <QtCore/QStringList>

namespace {

QString field(const PGresult* r, int code) {
  // A null result and an absent field both give an empty string, so callers test only for
  // emptiness.
  const char* v = r ? PQresultErrorField(r, code) : nullptr;
  return v ? QString::fromUtf8(v) : QString();
}

}  // namespace

KvDbError::KvDbError(Kind kind, const QString& text)
    : EKvError(text), m_kind(kind), m_text(text), m_primary(text) {}

QString KvDbError::cleanText(const QString& message) {
  static const QStringList prefixes = {
      QStringLiteral("ERROR:"), QStringLiteral("FATAL:"), QStringLiteral("PANIC:"),
      QStringLiteral("BŁĄD:"),  QStringLiteral("KATASTROFALNY:"), QStringLiteral("PANIKA:")};
  QString t = message.trimmed();
  bool again = true;
  // Prefixes can be stacked, so passes repeat until one strips nothing: "FATAL:  ERROR: x" becomes
  // "ERROR: x", then "x".
  while (again) {
    again = false;
    for (const QString& p : prefixes) {
      if (t.startsWith(p)) {
        t = t.mid(p.size()).trimmed();
        again = true;
      }
    }
  }
  return t;
}

KvDbError KvDbError::fromResult(const pg_result* result, pg_conn* conn) {
  QString primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
  if (primary.isEmpty()) {
    KvDbError e = fromConnection(conn, Kind::Server);
    // The fallback assumes a server error; a connection in the bad state shows that the link
    // itself is gone.
    if (conn && PQstatus(conn) == CONNECTION_BAD) e.m_kind = Kind::Connection;
    return e;
  }
  KvDbError e(Kind::Server, primary);
  e.m_sqlState = field(result, PG_DIAG_SQLSTATE);
  e.m_severity = field(result, PG_DIAG_SEVERITY_NONLOCALIZED);
  e.m_detail = field(result, PG_DIAG_MESSAGE_DETAIL);
  e.m_hint = field(result, PG_DIAG_MESSAGE_HINT);
  e.m_constraint = field(result, PG_DIAG_CONSTRAINT_NAME);
  e.m_table = field(result, PG_DIAG_TABLE_NAME);
  e.m_schema = field(result, PG_DIAG_SCHEMA_NAME);
  e.m_column = field(result, PG_DIAG_COLUMN_NAME);
  // The connection test comes after this one and wins: a cancelled statement on a bad connection
  // ends as Connection, not Cancelled.
  if (e.m_sqlState == QLatin1String("57014")) e.m_kind = Kind::Cancelled;
  // Administrator shutdown, crash shutdown and the connection-exception class.
  if (e.m_sqlState.startsWith(QLatin1String("08")) || e.m_sqlState == QLatin1String("57P01") ||
      e.m_sqlState == QLatin1String("57P02") || e.m_sqlState == QLatin1String("57P03") ||
      (conn && PQstatus(conn) == CONNECTION_BAD))
    e.m_kind = Kind::Connection;
  return e;
}

KvDbError KvDbError::fromConnection(pg_conn* conn, Kind kind) {
  QString msg = conn ? QString::fromUtf8(PQerrorMessage(conn)) : QStringLiteral("no connection");
  // libpq prefixes connect failures with the address; keep the server's words.
  const int failed = msg.indexOf(QLatin1String(" failed: "));
  // The 9 is the length of " failed: ", so the text starts right after it.
  if (msg.startsWith(QLatin1String("connection to server")) && failed > 0) msg = msg.mid(failed + 9);
  const QString clean = cleanText(msg);
  // The first line becomes the text and the rest the detail: "A\nB" gives text "A" and detail "B".
  const int nl = clean.indexOf(QLatin1Char('\n'));
  KvDbError e(kind, nl < 0 ? clean : clean.left(nl).trimmed());
  if (nl >= 0) e.m_detail = cleanText(clean.mid(nl + 1));
  return e;
}

void KvDbError::redact(const QString& secret) {
  // Replacing an empty string would put the mask between the characters of each text.
  if (secret.isEmpty()) return;
  const QString mask = QStringLiteral("***");
  // The base class was handed the text too, so a new object is built from the masked text and
  // assigned whole.
  KvDbError r(m_kind, QString(m_text).replace(secret, mask));
  r.m_sqlState = m_sqlState;
  r.m_severity = m_severity;
  r.m_primary = QString(m_primary).replace(secret, mask);
  r.m_detail = QString(m_detail).replace(secret, mask);
  r.m_hint = QString(m_hint).replace(secret, mask);
  r.m_constraint = m_constraint;
  r.m_table = m_table;
  r.m_schema = m_schema;
  r.m_column = m_column;
  *this = r;
}
