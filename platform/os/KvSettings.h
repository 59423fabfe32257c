#pragma once
// The per-user settings tree: what the system keeps under
// HKEY_CURRENT_USER\Software\Kavrin (window placement, layouts, options,
// favourites, ...). It lives in one INI file read and written through one
// QSettings, below the group "Software/Kavrin".
//
// Names behave as registry names: key names and value names compare without
// case (the first spelling is kept and listed), a name may hold any character
// ('/', '\' and '%' are escaped in the file), a key that holds nothing still
// exists (a marker value keeps it in the file), and deleting a key deletes its
// subkeys. Key paths are relative to the root; '\' (the usual separator) and
// '/' both separate names, empty names are skipped ("\Forms\X\" is "Forms\X").
//
// One file for the whole tree keeps writes atomic per sync and lookups cheap:
// at construction the key names are indexed once, case-folded, so resolving a
// path costs a few map look-ups, not a scan of the file. Changes another
// running instance wrote become visible after sync(), as with QSettings itself.
//
// Used from the GUI thread only.

#include "platform/os/KvSettingsKey.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class QSettings;
class QVariant;

class KvSettings {
 public:
  // The tree kept in `iniFile` below the QSettings group `root` (names
  // separated by '/' or '\'; EKvError when it has none).
  explicit KvSettings(const QString& iniFile, const QString& root = QStringLiteral("Software/Kavrin"));
  ~KvSettings();
  KvSettings(const KvSettings&) = delete;
  KvSettings& operator=(const KvSettings&) = delete;

  // "<user config folder>/Kavrin/Kavrin.ini" (XDG_CONFIG_HOME, else ~/.config).
  static QString defaultFileName();
  // The current user's tree, opened on first use at defaultFileName(); a
  // folder it creates for the file is the user's alone (mode 0700).
  static KvSettings& user();
  // Replaces the user's tree (tests point it at a file of their own) and
  // returns the previous one; installing null reopens the default on next use.
  static std::unique_ptr<KvSettings> installUser(std::unique_ptr<KvSettings> settings);

  QString fileName() const;
  QString root() const;

  // The root key; it always exists.
  KvSettingsKey rootKey();
  // Opens the key at `path`; with `create` missing keys on the way are created,
  // otherwise a missing key gives nullopt.
  std::optional<KvSettingsKey> openKey(const QString& path, bool create);
  std::optional<KvSettingsKey> openKey(const QStringList& names, bool create);
  bool keyExists(const QString& path) const;
  // Deletes the key with its values and subkeys; false when it does not exist.
  // The root itself cannot be deleted.
  bool deleteKey(const QString& path);
  bool deleteKey(const QStringList& names);

  // Writes pending changes to the file and picks up what other processes wrote.
  // Returns false when the file cannot be read or written.
  bool sync();

  // Splits a key path at '\' and '/', dropping empty names.
  static QStringList splitPath(QStringView path);

 private:
  friend class KvSettingsKey;
  struct Node;
  struct Impl;

  Node* find(const QStringList& foldedPath) const;
  Node* ensure(const QStringList& names);
  void rebuildIndex();
  void removeSubtree(Node* parent, const QString& foldedName);
  static QStringList fold(const QStringList& names);

  std::unique_ptr<Impl> d;
};
