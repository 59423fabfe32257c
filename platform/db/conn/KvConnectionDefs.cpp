/*
 * Parses INI text into a list of connection definitions and looks them up by name. Loading clears
 * the list, then each section header picks the definition that the following key lines fill.
 * Lookups return pointers or references into the list itself, so they must not be kept across a
 * later load, add or clear.
 */
#include "platform/db/conn/KvConnectionDefs.h"

#include "platform/db/conn/KvDbError.h"

#include <QtCore/QFile>

void KvConnectionDefs::loadFromFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw KvDbError(KvDbError::Kind::Usage,
                    QStringLiteral("Nie można odczytać pliku definicji połączeń [%1]: %2").arg(fileName, f.errorString()));
  // Reached only once the file is open: a failed open leaves the previous definitions and file
  // name as they were.
  loadFromText(QString::fromUtf8(f.readAll()));
  m_fileName = fileName;
}

void KvConnectionDefs::loadFromText(const QString& text) {
  m_defs.clear();
  KvConnectionDef* current = nullptr;
  QString body = text;
  // trimmed() doesn't strip a byte order mark; left in place, it would hide the first "[" and that
  // section's keys would be skipped.
  if (body.startsWith(QChar(0xFEFF))) body.remove(0, 1);
  for (QString line : body.split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      if (!find(name)) add(KvConnectionDef(name));  // a repeated section adds to the first
      // Looked up afresh for every header, because add may move the list's elements and leave an
      // older pointer dangling.
      current = nullptr;
      for (auto& d : m_defs)
        if (d.name().compare(name, Qt::CaseInsensitive) == 0) current = &d;
      continue;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    if (!current || eq <= 0) continue;  // as the classic INI reader: lines without a key are ignored
    current->setValue(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
  }
}

QStringList KvConnectionDefs::names() const {
  QStringList r;
  for (const auto& d : m_defs) r << d.name();
  return r;
}

const KvConnectionDef* KvConnectionDefs::find(const QString& name) const {
  for (const auto& d : m_defs)
    if (d.name().compare(name, Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

const KvConnectionDef& KvConnectionDefs::get(const QString& name) const {
  if (const KvConnectionDef* d = find(name)) return *d;
  throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Nieznana definicja połączenia [%1]").arg(name));
}

void KvConnectionDefs::add(const KvConnectionDef& def) {
  for (auto& d : m_defs)
    if (d.name().compare(def.name(), Qt::CaseInsensitive) == 0) {
      d = def;
      return;
    }
  m_defs.append(def);
}
