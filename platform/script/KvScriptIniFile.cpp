/*
 * Holds an ini file in memory as ordered sections of ordered name and value pairs, and writes it
 * back as UTF-8. The constructor loads the file through parse, and lookups by section go through
 * find or a similar scan that ignores case. An edit that takes effect ends in changed(), which
 * saves at once in write-through mode and otherwise leaves saving to updateFile. Sections live in
 * a vector, so a Section pointer is good only until a section is added or erased.
 */
#include "platform/script/KvScriptIniFile.h"

#include "platform/script/KvScriptCore.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

KvScriptIniFile::KvScriptIniFile(QString fileName, bool writeThrough)
    : m_fileName(std::move(fileName)), m_writeThrough(writeThrough) {
  QFile f(m_fileName);
  if (f.exists()) {
    if (!f.open(QIODevice::ReadOnly))
      KvRt::error(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(m_fileName, f.errorString()), QStringLiteral("EFOpenError"));
    parse(QString::fromUtf8(f.readAll()));
  }
}

void KvScriptIniFile::parse(const QString& text) {
  m_sections.clear();
  Section* cur = nullptr;
  for (QString line : text.split(QLatin1Char('\n'))) {
    line = line.trimmed();
    // Comment and blank lines are not stored, so a later save writes the file without them.
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      // A repeated header, even in other case, continues the first section of that name, so their
      // values merge.
      cur = find(name);
      if (!cur) {
        m_sections.push_back(Section{name, {}});
        cur = &m_sections.back();
      }
      continue;
    }
    // Lines ahead of the first header belong to no section and are dropped.
    if (!cur) continue;
    // Splits at the first '=', so a=b=c is the name a with the value b=c. A line without '=' is a
    // name with an empty value.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
    const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
    bool found = false;
    for (auto& [n, v] : cur->values)
      if (n.compare(name, Qt::CaseInsensitive) == 0) {
        found = true;  // the first of repeated names counts
        break;
      }
    if (!found) cur->values.emplace_back(name, value);
  }
}

QString KvScriptIniFile::text() const {
  QString out;
  for (const Section& s : m_sections) {
    if (!out.isEmpty()) out += QLatin1Char('\n');
    out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
    for (const auto& [n, v] : s.values) out += n + QLatin1Char('=') + v + QLatin1Char('\n');
  }
  return out;
}

const KvScriptIniFile::Section* KvScriptIniFile::find(const QString& section) const {
  for (const Section& s : m_sections)
    if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

KvScriptIniFile::Section* KvScriptIniFile::find(const QString& section) {
  // The cast is valid because this overload runs on a non-const object.
  return const_cast<Section*>(std::as_const(*this).find(section));
}

// A missing name gives nullopt, which callers can tell from a value that is present but empty.
std::optional<QString> KvScriptIniFile::read(const QString& section, const QString& name) const {
  if (const Section* s = find(section))
    for (const auto& [n, v] : s->values)
      if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

void KvScriptIniFile::write(const QString& section, const QString& name, const QString& value) {
  const QString sec = section.trimmed(), key = name.trimmed();
  // Such text would read back differently: the name a=b with the value c would return as a with
  // the value b=c, and a line break would start a new line.
  if (sec.isEmpty() || key.isEmpty() || sec.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')) ||
      (sec + key + value).contains(QLatin1Char('\n')) || (sec + key + value).contains(QLatin1Char('\r')))
    KvRt::error(QStringLiteral("Nieprawidłowa sekcja lub nazwa w pliku ini: [%1] %2").arg(section, name),
                QStringLiteral("EIniFileException"));
  Section* s = find(sec);
  if (!s) {
    m_sections.push_back(Section{sec, {}});
    // Taken after the push, which may move the vector's elements.
    s = &m_sections.back();
  }
  bool done = false;
  for (auto& [n, v] : s->values)
    if (n.compare(key, Qt::CaseInsensitive) == 0) {
      v = value;
      done = true;
      break;
    }
  if (!done) s->values.emplace_back(key, value);
  changed();
}

bool KvScriptIniFile::sectionExists(const QString& section) const { return find(section) != nullptr; }

QStringList KvScriptIniFile::sections() const {
  QStringList out;
  for (const Section& s : m_sections) out << s.name;
  return out;
}

QStringList KvScriptIniFile::names(const QString& section) const {
  QStringList out;
  if (const Section* s = find(section))
    for (const auto& [n, v] : s->values) out << n;
  return out;
}

QStringList KvScriptIniFile::values(const QString& section) const {
  QStringList out;
  if (const Section* s = find(section))
    for (const auto& [n, v] : s->values) out << n + QLatin1Char('=') + v;
  return out;
}

void KvScriptIniFile::eraseSection(const QString& section) {
  for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
    if (it->name.compare(section, Qt::CaseInsensitive) == 0) {
      // Erasing invalidates the iterator, so the loop must end here. One match is enough, as parse
      // and write reuse a section that exists. Without a match nothing is saved.
      m_sections.erase(it);
      changed();
      return;
    }
}

void KvScriptIniFile::deleteKey(const QString& section, const QString& name) {
  if (Section* s = find(section))
    for (auto it = s->values.begin(); it != s->values.end(); ++it)
      if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
        s->values.erase(it);
        changed();
        return;
      }
}

// QSaveFile writes to a temporary file and replaces the target at commit, so a failed write leaves
// the old file as it was.
void KvScriptIniFile::updateFile() const {
  QSaveFile f(m_fileName);
  const QByteArray bytes = text().toUtf8();
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    KvRt::error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(m_fileName, f.errorString()), QStringLiteral("EFCreateError"));
}

void KvScriptIniFile::changed() {
  if (m_writeThrough) updateFile();
}
