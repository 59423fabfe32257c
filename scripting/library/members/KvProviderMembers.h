#pragma once
// Members of the data provider (TKvCustomProvider) for scripts: its
// connection, data set, data-source name, save point and definition, and the
// provider operations scripts call.

class KvScriptEngine;

namespace KvProviderMembers {
void install(KvScriptEngine& engine);
}
