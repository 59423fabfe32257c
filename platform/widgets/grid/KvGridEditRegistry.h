#pragma once
// The editors registry: a stored properties class name gives a properties
// object; the in-place, stand-alone and data-aware editors of that class and
// its filter helper (the editor the filter row and builder use) come with it.
// Unknown names fall back to the text editor's properties.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QWidget;
class KvGridEditProperties;

class KvGridEditRegistry {
 public:
  using PropertiesFactory = std::function<std::unique_ptr<KvGridEditProperties>()>;
  using EditorFactory = std::function<QWidget*(QWidget* parent, KvGridEditProperties* properties)>;
  struct Entry {
    PropertiesFactory properties;
    EditorFactory standalone;   // may be empty
    EditorFactory dataAware;    // may be empty
    QString filterHelper;       // class name whose editor filters this class's values
  };

  static KvGridEditRegistry& instance();
  void registerClass(const QString& className, Entry entry);
  bool contains(const QString& className) const;
  const Entry* find(const QString& className) const;
  QStringList classNames() const;
  // The properties of `className`: a class registered here, else an editor
  // kind of the class registry, else the text editor's.
  std::unique_ptr<KvGridEditProperties> create(const QString& className) const;

 private:
  KvGridEditRegistry();
  QHash<QString, Entry> m_entries;  // keys folded to lower case
  QStringList m_names;
};
