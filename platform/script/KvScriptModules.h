#pragma once
// The standard modules of the engine beside its core library: dialogs,
// graphics, streams and object lists, ini files and data sets. Each installs
// its types, constants, functions and classes into the frozen standard
// library (see KvScriptStdLib.cpp); the member lists are in each file.

#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptCore.h"

#include <QtCore/QObject>

class KvScriptEngine;

void kvInstallDialogsModule(KvScriptEngine& e);
void kvInstallGraphicsModule(KvScriptEngine& e);
void kvInstallStreamsModule(KvScriptEngine& e);
void kvInstallIniModule(KvScriptEngine& e);
void kvInstallDataModule(KvScriptEngine& e);

namespace KvScriptModule {

// The instance a member was called on, as the C++ class it must be.
template <class T>
T* self(QObject* o, const char* cls) {
  auto* t = qobject_cast<T*>(o);
  if (!t) KvRt::error(QStringLiteral("Obiekt nie jest klasy %1").arg(QLatin1String(cls)), QStringLiteral("EInvalidCast"));
  return t;
}

// A member handler from a shorter lambda: (instance, arguments) -> result.
template <class F>
KvScriptMethodHandler member(F f) {
  return [f](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant { return f(o, a); };
}

inline QVariant objectValue(QObject* o) { return QVariant::fromValue(o); }

// A file name a script gives: not empty, no NUL, taken literally (no shell,
// no ~ or $VAR expansion), made absolute against the working folder.
QString checkedPath(const QString& fileName);

}  // namespace KvScriptModule
