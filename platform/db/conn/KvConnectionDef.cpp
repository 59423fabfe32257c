/*
 * Keeps a connection's parameters as an ordered key/value list and turns them into two outputs:
 * the libpq keywords used to connect, and a text for traces with secrets masked. value, setValue
 * and remove look keys up without regard to case, so setting "port" after "Port" changes the one
 * entry and keeps its place. toLibpq builds its list in layers, a later layer replacing an earlier
 * value of the same keyword.
 */
#include "platform/db/conn/KvConnectionDef.h"

#include <QtCore/QStringList>

int KvConnectionDef::indexOf(const QString& key) const {
  for (int i = 0; i < m_params.size(); ++i)
    if (m_params[i].first.compare(key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// A missing key and a key stored empty both read as an empty string; hasParam tells them apart.
QString KvConnectionDef::value(const QString& key) const {
  const int i = indexOf(key);
  return i < 0 ? QString() : m_params[i].second;
}

void KvConnectionDef::setValue(const QString& key, const QString& value) {
  const int i = indexOf(key);
  if (i < 0)
    m_params.append({key, value});
  else
    m_params[i].second = value;
}

void KvConnectionDef::remove(const QString& key) {
  const int i = indexOf(key);
  if (i >= 0) m_params.removeAt(i);
}

KvLibpqParams KvConnectionDef::toLibpq() const {
  KvLibpqParams out;
  auto put = [&out](const QByteArray& k, const QString& v) {
    for (auto& p : out)
      if (p.first == k) {
        p.second = v.toUtf8();
        return;
      }
    out.append({k, v.toUtf8()});
  };
  const struct {
    const char* key;
    const char* keyword;
  } map[] = {{"Server", "host"},         {"Port", "port"},     {"Database", "dbname"},
             {"User_Name", "user"},      {"Password", "password"}, {"LoginTimeout", "connect_timeout"}};
  for (const auto& m : map) {
    const QString v = value(QLatin1String(m.key));
    if (!v.isEmpty()) put(m.keyword, v);
  }
  // Applied after the mapped keys, so "host=b" here beats Server=a. The cut is at the first "=":
  // "options=-c search_path=x" gives the keyword options with the value "-c search_path=x".
  for (const QString& item : value(QStringLiteral("PGAdvanced")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    put(item.left(eq).trimmed().toUtf8(), item.mid(eq + 1).trimmed());
  }
  // Set after PGAdvanced, which therefore can't change the encoding.
  put("client_encoding", QStringLiteral("UTF8"));
  // Values are read in ISO form whatever the server's defaults are.
  QString options;
  // The list holds one value per keyword, so options from PGAdvanced are carried over in front of
  // the DateStyle switch instead of being replaced by it.
  for (const auto& p : out)
    if (p.first == "options") options = QString::fromUtf8(p.second) + QLatin1Char(' ');
  put("options", options + QStringLiteral("-c DateStyle=ISO,YMD"));
  put("application_name", QStringLiteral("Kavrin"));
  return out;
}

bool KvConnectionDef::isSecretKey(const QString& key) {
  return key.trimmed().contains(QLatin1String("password"), Qt::CaseInsensitive);
}

QString KvConnectionDef::safeAdvanced(const QString& value, bool drop) {
  QStringList kept;
  for (const QString& item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString key = item.section(QLatin1Char('='), 0, 0);
    if (!isSecretKey(key))
      kept << item;
    else if (!drop)
      kept << key.trimmed() + QStringLiteral("=***");
  }
  return kept.join(QLatin1Char(';'));
}

QString KvConnectionDef::toSafeText() const {
  QStringList lines;
  for (const auto& p : m_params) {
    QString v = p.second;
    if (isSecretKey(p.first))
      v = QStringLiteral("***");
    else if (p.first.compare(QLatin1String("PGAdvanced"), Qt::CaseInsensitive) == 0)
      v = safeAdvanced(v, false);
    lines << p.first + QLatin1Char('=') + v;
  }
  return lines.join(QLatin1Char('\n'));
}
