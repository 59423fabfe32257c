#pragma once
// Describe-only use of a statement (nothing is executed): the result columns
// as field defs with their origin ("schema.table.column"), key, auto-increment
// and server default, for the designer's field and parameter generators and
// for setting up a dataset's fields for the write half.

#include "platform/db/conn/KvColumnInfo.h"
#include "platform/db/dataset/KvDataSet.h"

class KvCommand;

namespace KvDescribe {

// The statement's columns and parameter types (macros substituted first).
KvStatementInfo describe(KvCommand& command);
// Field defs of the columns: required when NOT NULL without a default.
QList<KvFieldDef> fieldDefs(const KvStatementInfo& info);
// Origin, pfInKey and AutoGenerateValue (arAutoInc for identity and serial,
// arDefault for another default) of the dataset's fields named like the columns.
// Returns the one table all the originating columns come from ("schema.table"),
// empty when there are several or none.
QString applyToFields(KvDataSet& dataSet, const KvStatementInfo& info);

}  // namespace KvDescribe
