#pragma once
// Members of the connection manager (ADMANAGER): IsConnectionDef and
// AddConnectionDef on the manager's definitions, for this run only.

class KvScriptEngine;

namespace KvManagerMembers {
void install(KvScriptEngine& engine);
}
