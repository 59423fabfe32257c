#pragma once
// Members of the data-access classes around queries: TFDParam, TFDDataSet
// (ADParamByName, EmptyDataSet, RefreshRecord, MasterSource), TFDQuery
// (Create, Connection, SQL as a string list, Params, ParamByName, ExecSQL,
// RowsAffected), TDataSource (Create, DataSet, Edit) and
// TFDCustomSchemaAdapter.ApplyUpdates.

class KvScriptEngine;

namespace KvQueryMembers {
void install(KvScriptEngine& engine);
}
