#include "framework/ui/editors/KvSystemEditorClasses.h"

#include "framework/ui/editors/TKvImageComboBox.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtCore/QHash>

namespace {

using Registrar = void (*)();

template <class T>
void reg() {
  KvClassRegistry::Register<T>();
}

const QList<QPair<QString, Registrar>>& table() {
  static const QList<QPair<QString, Registrar>> list = {
      {QStringLiteral("TKvImageComboBoxProperties"), reg<TKvImageComboBoxProperties>},
      {QStringLiteral("TKvImageComboBox"), reg<TKvImageComboBox>},
      {QStringLiteral("TKvDBImageComboBox"), reg<TKvDBImageComboBox>},
  };
  return list;
}

}  // namespace

bool KvRegisterSystemEditorClass(const QString& name) {
  for (const auto& e : table())
    if (e.first == name) {
      e.second();
      return true;
    }
  return false;
}

void KvRegisterSystemEditorClasses() {
  for (const auto& e : table()) e.second();
}

QStringList KvSystemEditorClassNames() {
  QStringList names;
  for (const auto& e : table()) names.append(e.first);
  return names;
}
