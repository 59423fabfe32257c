#pragma once
// An opened key of the settings tree (see KvSettings.h). A handle is cheap to
// copy; it names its key by path, so it stays safe when the key is deleted
// meanwhile: reads then find nothing and writes fail. The tree must outlive it.
//
// Typed readers give nullopt for a missing value and for a value whose text
// does not read as the type. Values keep their type within a run; in the file
// numbers and Booleans are plain text, read back leniently: a Boolean is
// written as 1 or 0 (a registry number) and reads true for any non-zero number
// or "true"; an integer reads from its digits.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class KvSettings;
class QVariant;

class KvSettingsKey {
 public:
  // Spelled path below the root, names joined by '\' (empty for the root).
  QString path() const { return path_.join(QLatin1Char('\\')); }
  QStringList names() const { return path_; }
  // The last name of the path, as first spelled.
  QString name() const { return path_.isEmpty() ? QString() : path_.last(); }
  bool exists() const;

  // Subkeys, relative to this key (paths as in KvSettings::openKey).
  std::optional<KvSettingsKey> openKey(const QString& subPath, bool create) const;
  bool keyExists(const QString& subPath) const;
  bool deleteKey(const QString& subPath);
  // Names of the direct subkeys, first spelling, sorted without case.
  QStringList keyNames() const;
  bool hasSubKeys() const;

  // Values. The empty name is the key's default value.
  QStringList valueNames() const;  // first spelling, sorted without case
  bool valueExists(const QString& name) const;
  bool deleteValue(const QString& name);
  // The stored value as QSettings gives it; invalid when missing.
  QVariant value(const QString& name) const;

  std::optional<QString> readString(const QString& name) const;
  std::optional<int> readInteger(const QString& name) const;
  std::optional<bool> readBool(const QString& name) const;
  std::optional<double> readDouble(const QString& name) const;
  std::optional<QByteArray> readBinary(const QString& name) const;
  std::optional<QStringList> readStringList(const QString& name) const;

  // Writers return false when the key no longer exists.
  bool writeString(const QString& name, const QString& value);
  bool writeInteger(const QString& name, int value);
  bool writeBool(const QString& name, bool value);
  bool writeDouble(const QString& name, double value);
  bool writeBinary(const QString& name, const QByteArray& value);
  bool writeStringList(const QString& name, const QStringList& value);
  // Writes a variant under its own kind: Booleans as 1/0, integral numbers,
  // floating numbers, byte arrays, string lists; anything else as its text.
  bool writeValue(const QString& name, const QVariant& value);

 private:
  friend class KvSettings;
  KvSettingsKey(KvSettings* tree, QStringList path, QStringList folded)
      : tree_(tree), path_(std::move(path)), folded_(std::move(folded)) {}
  bool writeRaw(const QString& name, const QVariant& value);

  KvSettings* tree_ = nullptr;
  QStringList path_;    // as spelled when opened
  QStringList folded_;  // case-folded names, used to find the key
};
