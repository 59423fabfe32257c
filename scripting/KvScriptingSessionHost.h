#pragma once
// The session's hook into the global engine: USER and MAINCONNECTION after a
// login (KLIENTID follows the user), and the global "AfterConnect" after a
// connection connects. No Enabled test and no dialog: an error of the
// routine reaches the code that connected.

#include "framework/core/session/KvSessionScriptHost.h"

class KvScriptingSessionHost : public KvSessionScriptHost {
 public:
  void registerGlobalObject(const QString& name, QObject* object) override;
  void callGlobalFunction(const QString& name, QObject* argument) override;
};
