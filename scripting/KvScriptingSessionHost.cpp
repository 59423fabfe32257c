/*
 * Passes the session's objects and calls on to the global script engine, refreshing the client id
 * on the way.
 */
#include "scripting/KvScriptingSessionHost.h"

#include "platform/script/KvScriptEngine.h"
#include "scripting/KvGlobalScriptEngine.h"

#include <QtCore/QVariant>

void KvScriptingSessionHost::registerGlobalObject(const QString& name, QObject* object) {
  KvGlobalScriptEngine::setObject(name, object);
  // The user's client is known now; an engine made before the login holds 0.
  if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0) KvGlobalScriptEngine::refreshClientId();
}

void KvScriptingSessionHost::callGlobalFunction(const QString& name, QObject* argument) {
  KvScriptEngine& global = KvGlobalScriptEngine::engine();
  KvGlobalScriptEngine::refreshClientId();
  // Only a routine declared in the global script itself counts; a missing name, or one that is a
  // variable, is silently ignored.
  const auto local = global.findLocal(name);
  if (!local || local->kind != KvScriptEngine::ItemKind::Routine) return;
  QVariantList args{QVariant::fromValue(argument)};
  global.callFunction(name, args);
}
