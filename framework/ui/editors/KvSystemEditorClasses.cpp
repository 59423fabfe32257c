/*
 * Registers the system's editor classes with the class registry, one by name or all together. A
 * table pairs each class name with a function that registers that class, and both ways of
 * registering, as well as the list of names, read it. The descriptions of the settings classes sit
 * in a separate map.
 */
#include "framework/ui/editors/KvSystemEditorClasses.h"

#include "framework/ui/editors/TKvExtLookupComboBox.h"
#include "framework/ui/editors/TKvImageComboBox.h"
#include "framework/ui/editors/TKvLookupComboBox.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtCore/QHash>

namespace {

using Registrar = void (*)();

// Each instance is a plain function without arguments, so classes of different types fit in one
// table; nothing is registered until it is called.
template <class T>
void reg() {
  KvClassRegistry::Register<T>();
}

// Row order is the order of registration and of the returned names. A class added here is picked
// up by all three readers.
const QList<QPair<QString, Registrar>>& table() {
  static const QList<QPair<QString, Registrar>> list = {
      {QStringLiteral("TKvImageComboBoxProperties"), reg<TKvImageComboBoxProperties>},
      {QStringLiteral("TKvImageComboBox"), reg<TKvImageComboBox>},
      {QStringLiteral("TKvDBImageComboBox"), reg<TKvDBImageComboBox>},
      {QStringLiteral("TKvLookupComboBoxProperties"), reg<TKvLookupComboBoxProperties>},
      {QStringLiteral("TKvLookupComboBox"), reg<TKvLookupComboBox>},
      {QStringLiteral("TKvDBLookupComboBox"), reg<TKvDBLookupComboBox>},
      {QStringLiteral("TKvExtLookupComboBoxProperties"), reg<TKvExtLookupComboBoxProperties>},
      {QStringLiteral("TKvExtLookupComboBox"), reg<TKvExtLookupComboBox>},
      {QStringLiteral("TKvDBExtLookupComboBox"), reg<TKvDBExtLookupComboBox>},
      {QStringLiteral("TKvExtRLookupComboBoxProperties"), reg<TKvExtRLookupComboBoxProperties>},
      {QStringLiteral("TKvExtRLookupComboBox"), reg<TKvExtRLookupComboBox>},
      {QStringLiteral("TKvDBExtRLookupComboBox"), reg<TKvDBExtRLookupComboBox>},
  };
  return list;
}

}  // namespace

// The name must match exactly; for an unknown one nothing is registered and the result is false.
bool KvRegisterSystemEditorClass(const QString& name) {
  for (const auto& e : table())
    if (e.first == name) {
      e.second();
      return true;
    }
  return false;
}

// Runs every row, including classes that were registered by name before.
void KvRegisterSystemEditorClasses() {
  for (const auto& e : table()) e.second();
}

// Only settings classes have an entry: "TKvLookupComboBox", the editor itself, gives an empty
// string.
QString KvSystemEditorDescription(const QString& propertiesClassName) {
  static const QHash<QString, QString> descriptions = {
      {QStringLiteral("TKvLookupComboBoxProperties"), QStringLiteral("Kv DBLookupComboBox")},
      {QStringLiteral("TKvExtLookupComboBoxProperties"), QStringLiteral("Kv DBExtLookupComboBox")},
      {QStringLiteral("TKvExtRLookupComboBoxProperties"), QStringLiteral("Kv ExtRLookupComboBoxItem")},
      {QStringLiteral("TKvImageComboBoxProperties"), QStringLiteral("Kv ImageComboBoxItem")},
  };
  return descriptions.value(propertiesClassName);
}

QStringList KvSystemEditorClassNames() {
  QStringList names;
  for (const auto& e : table()) names.append(e.first);
  return names;
}
