#pragma once
// What the session needs of the global script engine: the script globals
// "USER" and "MAINCONNECTION" registered after a login, and the global
// script's "AfterConnect" called after a connection connects. The scripting
// layer installs its implementation at start-up; until then nothing happens.

#include <QtCore/QString>

class QObject;

class KvSessionScriptHost {
 public:
  virtual ~KvSessionScriptHost();
  // Registers (or replaces) a global object of every script.
  virtual void registerGlobalObject(const QString& name, QObject* object) = 0;
  // Calls the global script's function by name with one object argument when
  // the script defines it.
  virtual void callGlobalFunction(const QString& name, QObject* argument) = 0;

  // The installed host, or nullptr. The host is not owned.
  static KvSessionScriptHost* instance();
  static void install(KvSessionScriptHost* host);
};
