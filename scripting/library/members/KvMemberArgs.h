#pragma once
// Shared by the member modules: the instance of a member call as the class
// its handler serves, or a clear script error.

#include "platform/script/KvScriptErrors.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace KvMembers {

template <class T>
T* instanceAs(QObject* instance, const QString& member) {
  if (!instance) throw KvScriptError(QStringLiteral("%1: obiekt jest pusty (nil)").arg(member));
  if (T* t = qobject_cast<T*>(instance)) return t;
  throw KvScriptError(QStringLiteral("%1: obiekt klasy %2 nie obsługuje tej metody")
                          .arg(member, QString::fromLatin1(instance->metaObject()->className())));
}

}  // namespace KvMembers
