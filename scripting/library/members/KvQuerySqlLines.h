#pragma once
// The statement of a query as scripts edit it: lines (a string list, the
// query's child). The lines go to the query before anything reads the
// statement (push); a statement set from C++ meanwhile shows in the lines
// while the script has not changed them.

class KvQueryDataSet;
class KvScriptStringList;

namespace KvQuerySqlLines {
KvScriptStringList* lines(KvQueryDataSet* query);
void push(KvQueryDataSet* query);
}  // namespace KvQuerySqlLines
