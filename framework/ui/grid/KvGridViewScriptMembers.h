#pragma once
// Members of the table grid view (TKvUIGridView) for page scripts:
// "procedure MassChange", "procedure GetSelectedKeyValues(var AArray :
// Variant)", "procedure BeginLocate" and "procedure EndLocate". The banded
// view inherits them.

class KvScriptEngine;

namespace KvGridViewScriptMembers {
// Adds the members to the script library's class (nothing when the library
// does not know the class).
void install(KvScriptEngine& engine);
// Lists the module with the script library (once; it runs when the library
// is built, or at once when it already is).
void registerModule();
}  // namespace KvGridViewScriptMembers
