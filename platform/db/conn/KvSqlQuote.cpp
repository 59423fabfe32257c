/*
 * Writes text and names as quoted SQL. Both quoting functions first refuse a zero character, then
 * use libpq's escaping if the connection is up and double the quotes by hand if not;
 * qualifiedName() builds on identifier().
 */
#include "platform/db/conn/KvSqlQuote.h"

#include "platform/db/conn/KvDbError.h"

#include <libpq-fe.h>

#include <QtCore/QStringList>

namespace {

void rejectNul(const QString& text) {
  if (text.contains(QChar(0)))
    throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Tekst z bajtem zerowym nie może trafić do SQL"));
}

QString escaped(char* (*fn)(PGconn*, const char*, size_t), const QString& text, pg_conn* conn) {
  const QByteArray utf8 = text.toUtf8();
  // libpq allocates the result, so it is copied and then freed with PQfreemem; null means failure,
  // with the reason kept on the connection.
  char* e = fn(conn, utf8.constData(), static_cast<size_t>(utf8.size()));
  if (!e) throw KvDbError::fromConnection(conn, KvDbError::Kind::Usage);
  QString r = QString::fromUtf8(e);
  PQfreemem(e);
  return r;
}

}  // namespace

QString KvSqlQuote::literal(const QString& text, pg_conn* conn) {
  rejectNul(text);
  if (conn && PQstatus(conn) == CONNECTION_OK) return escaped(&PQescapeLiteral, text, conn);
  QString body = text;
  body.replace(QLatin1Char('\''), QLatin1String("''"));
  if (body.contains(QLatin1Char('\\'))) {
    body.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // The leading space keeps the E from joining a word written just before it.
    return QLatin1String(" E'") + body + QLatin1Char('\'');
  }
  return QLatin1Char('\'') + body + QLatin1Char('\'');
}

QString KvSqlQuote::identifier(const QString& name, pg_conn* conn) {
  rejectNul(name);
  if (conn && PQstatus(conn) == CONNECTION_OK) return escaped(&PQescapeIdentifier, name, conn);
  QString body = name;
  body.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + body + QLatin1Char('"');
}

QString KvSqlQuote::qualifiedName(const QString& name, pg_conn* conn) {
  QStringList parts;
  // Splits at every dot, so a name that itself contains a dot has to go through identifier().
  for (const QString& p : name.split(QLatin1Char('.'))) parts << identifier(p.trimmed(), conn);
  return parts.join(QLatin1Char('.'));
}
