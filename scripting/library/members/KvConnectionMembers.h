#pragma once
// Members of TFDCustomConnection (our KvConnection) for scripts.

class KvScriptEngine;

namespace KvConnectionMembers {
void install(KvScriptEngine& engine);
}
