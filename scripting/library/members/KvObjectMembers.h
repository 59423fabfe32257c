#pragma once
// Members of TUser (permissions, memberships, personal parameters),
// TCollection (Count, Items) and TClipboard (HasFormat, AsText).

class KvScriptEngine;

namespace KvObjectMembers {
void install(KvScriptEngine& engine);
}
