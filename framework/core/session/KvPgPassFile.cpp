/*
 * Finds a password by reading the file line by line, splitting each into five fields and comparing
 * the first four with the connection. Every failure to open or match ends in nullopt, whereas a
 * matching line with an empty last field returns an empty password.
 */
#include "framework/core/session/KvPgPassFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <sys/stat.h>

namespace {

QStringList splitFields(const QString& line) {
  QStringList fields;
  QString current;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    // The escaped character is taken as it is, so it cannot act as a separator; a lone backslash
    // at the end of the line stays.
    if (c == QLatin1Char('\\') && i + 1 < line.size()) {
      current.append(line[++i]);
    } else if (c == QLatin1Char(':') && fields.size() < 4) {
      // After four separators a colon belongs to the password: "db:5432:*:anna:a:b" gives "a:b".
      fields.append(current);
      current.clear();
    } else {
      current.append(c);
    }
  }
  fields.append(current);
  return fields;
}

bool matches(const QString& pattern, const QString& value, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  return pattern == QLatin1String("*") || pattern.compare(value, cs) == 0;
}

}  // namespace

QString kvPgPassFileName() {
  const QByteArray env = qgetenv("PGPASSFILE");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QDir::homePath() + QStringLiteral("/.pgpass");
}

std::optional<QString> kvPgPassLookup(const QString& host, const QString& port, const QString& database,
                                      const QString& user, const QString& fileName) {
  struct stat st {};
  const QByteArray path = QFile::encodeName(fileName);
  if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_mode & (S_IRWXG | S_IRWXO)) return std::nullopt;  // as libpq: readable by others, ignored
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  // Entries are compared as text, so an omitted host or port must first take its default to match
  // a line that spells it out.
  const QString h = host.isEmpty() ? QStringLiteral("localhost") : host;
  const QString p = port.isEmpty() ? QStringLiteral("5432") : port;
  while (!f.atEnd()) {
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = splitFields(line);
    // The splitter never yields more than five fields, so this drops lines with too few
    // separators.
    if (fields.size() != 5) continue;
    if (matches(fields[0], h) && matches(fields[1], p) && matches(fields[2], database) &&
        matches(fields[3], user, Qt::CaseInsensitive))
      return fields[4];
  }
  return std::nullopt;
}
