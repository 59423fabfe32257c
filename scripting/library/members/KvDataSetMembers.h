#pragma once
// Data-access members scripts use on datasets and fields (TDataSet, TField):
// navigation, editing, field access and the As... conversions.

class KvScriptEngine;

namespace KvDataSetMembers {
void install(KvScriptEngine& engine);
}
