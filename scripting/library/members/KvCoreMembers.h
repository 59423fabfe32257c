#pragma once
// Members of the system's own classes that exist in the core layer:
// TKvCollection.FindByName, TKvVariable.Value, TKvStyle.Style, and
// TStringList.Append of the standard list.

class KvScriptEngine;

namespace KvCoreMembers {
void install(KvScriptEngine& engine);
}
