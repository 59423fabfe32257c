#pragma once
// Global functions on the database: queries for scripts, statements, schema
// variables, styles, master and detail datasets, providers.

class KvScriptEngine;

namespace KvDataFunctions {
void install(KvScriptEngine& engine);
// GetProvider, GetProviderByName, GetProviderByDataSet.
void installProviders(KvScriptEngine& engine);
}  // namespace KvDataFunctions
