#pragma once
// What scripts see of reports (a module of the script library added at
// start-up): TKvReport.Preview, Preview2, ExportReport and Variables;
// TfrxReport.DesignReport, EnabledDataSets, EngineOptions and Variables;
// TfrxReportDataSets.Add; TfrxEngineOptions.UseGlobalDataSetList;
// TfrxVariables.IndexOf and AddVariable; TfrxDBDataset made by scripts.

namespace KvReportScriptMembers {
// Idempotent.
void install();
}  // namespace KvReportScriptMembers
