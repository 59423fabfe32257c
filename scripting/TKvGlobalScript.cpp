/*
 * Stores the global script text and compiles a changed text into the global engine.
 */
#include "scripting/TKvGlobalScript.h"

#include "scripting/KvGlobalScriptEngine.h"

#include <QtCore/QPointer>

TKvGlobalScript::TKvGlobalScript(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("GlobalScript")); }

void TKvGlobalScript::SetGlobalScript(const QString& value) {
  if (value == globalScript_) return;
  globalScript_ = value;
  if (this == instance() && KvGlobalScriptEngine::exists()) KvGlobalScriptEngine::compile(value);
}

TKvGlobalScript* TKvGlobalScript::instance() {
  // The QPointer clears when the object is destroyed, so a later call makes a new one.
  static QPointer<TKvGlobalScript> one;
  if (one.isNull()) one = new TKvGlobalScript();
  return one.data();
}
