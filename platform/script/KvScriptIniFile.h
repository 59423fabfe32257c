#pragma once
// An ini file as scripts use it (TIniFile, TMemIniFile): "[Section]" lines,
// "Name=Value" lines, ';' and '#' comment lines; section and value names
// compare without case, names and values are trimmed. The file is read when
// the object is made (a missing file is an empty one); TIniFile writes it
// after every change, TMemIniFile when UpdateFile is called. UTF-8 text.

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <optional>
#include <utility>
#include <vector>

class KvScriptIniFile : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString FileName READ fileName)
 public:
  KvScriptIniFile(QString fileName, bool writeThrough);
  QString fileName() const { return m_fileName; }

  std::optional<QString> read(const QString& section, const QString& name) const;
  void write(const QString& section, const QString& name, const QString& value);
  bool sectionExists(const QString& section) const;
  bool valueExists(const QString& section, const QString& name) const { return read(section, name).has_value(); }
  QStringList sections() const;
  QStringList names(const QString& section) const;
  // "Name=Value" lines of the section.
  QStringList values(const QString& section) const;
  void eraseSection(const QString& section);
  void deleteKey(const QString& section, const QString& name);
  // Writes the file; EFCreateError (a script error) when it cannot.
  void updateFile() const;

  void parse(const QString& text);
  QString text() const;

 private:
  struct Section {
    QString name;
    std::vector<std::pair<QString, QString>> values;
  };
  const Section* find(const QString& section) const;
  Section* find(const QString& section);
  void changed();

  QString m_fileName;
  bool m_writeThrough = false;
  std::vector<Section> m_sections;
};
