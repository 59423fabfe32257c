#pragma once
// The Polish spelling dictionary (hunspell): "pl_PL/pl_PL.dic" and ".aff"
// beside the executable, else the system's /usr/share/hunspell/pl_PL.*.
// Words go to hunspell in the dictionary's own encoding.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class Hunspell;

class KvSpellDictionary {
 public:
  KvSpellDictionary();
  ~KvSpellDictionary();

  // The shared dictionary of the program.
  static KvSpellDictionary& instance();

  // Loads from `exeFolder` + "pl_PL/", falling back to `systemFolder`.
  bool load(const QString& exeFolder, const QString& systemFolder = QStringLiteral("/usr/share/hunspell/"));
  bool loaded() const { return m_hunspell != nullptr; }
  // The .dic file in use (empty when none is loaded).
  const QString& dictionaryPath() const { return m_dicPath; }

  bool check(const QString& word) const;
  QStringList suggest(const QString& word) const;

 private:
  QByteArray encode(const QString& text) const;
  QString decode(const std::string& text) const;

  std::unique_ptr<Hunspell> m_hunspell;
  QString m_dicPath;
  QByteArray m_encoding;
};
