#pragma once
// The connection definitions: read from an INI file ("ADConnectionDefs.ini" beside
// the executable; sections are definition names) and added at run time. Run-time
// additions are never written back. Names compare without regard to case.

#include "platform/db/conn/KvConnectionDef.h"

#include <QtCore/QStringList>

class KvConnectionDefs {
 public:
  // Replaces the definitions with those of the file. A file that cannot be read
  // raises KvDbError naming the file.
  void loadFromFile(const QString& fileName);
  // Parses INI text ("[name]" sections, "key=value" lines, ";" and "#" comments).
  void loadFromText(const QString& text);
  const QString& fileName() const { return m_fileName; }

  QStringList names() const;
  bool isConnectionDef(const QString& name) const { return find(name) != nullptr; }
  const KvConnectionDef* find(const QString& name) const;
  // The definition or KvDbError "unknown connection definition".
  const KvConnectionDef& get(const QString& name) const;
  // Adds (or replaces) a definition for this run only.
  void add(const KvConnectionDef& def);
  void clear() { m_defs.clear(); }

 private:
  QList<KvConnectionDef> m_defs;
  QString m_fileName;
};
