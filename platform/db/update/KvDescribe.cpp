/*
 * Turns the column descriptions of a prepared statement into dataset metadata. describe() obtains
 * them from the command, and the result then feeds either fieldDefs(), which builds new
 * definitions, or applyToFields(), which marks fields that already exist. Both write origins
 * through originOf(), in the dotted form that KvSqlGenerator later takes apart.
 */
#include "platform/db/update/KvDescribe.h"

#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"

namespace KvDescribe {

namespace {
QString originOf(const KvColumnInfo& c) {
  // An expression column has no table, and an empty origin is how it is recognised later.
  if (c.originTable.isEmpty()) return {};
  return c.originSchema + QLatin1Char('.') + c.originTable + QLatin1Char('.') + c.originColumn;
}
}  // namespace

KvStatementInfo describe(KvCommand& command) { return command.describe(); }

QList<KvFieldDef> fieldDefs(const KvStatementInfo& info) {
  QList<KvFieldDef> defs;
  for (const KvColumnInfo& c : info.columns) {
    KvFieldDef d;
    d.name = c.name;
    d.dataType = c.fieldType;
    d.serverType = c.typeOid;
    // For decimals the size holds the digits after the point: scale 2 and precision 12 give size
    // 2, precision 12.
    if (c.fieldType == ftFMTBcd || c.fieldType == ftBCD) {
      d.size = c.scale;
      d.precision = c.precision;
    } else {
      d.size = c.size;
      d.precision = c.precision;
    }
    d.origin = originOf(c);
    d.inKey = c.inPrimaryKey;
    d.autoIncrement = c.autoIncrement;
    d.required = !c.nullable && c.defaultExpression.isEmpty() && !c.autoIncrement;
    defs << d;
  }
  return defs;
}

QString applyToFields(KvDataSet& dataSet, const KvStatementInfo& info) {
  QString table;
  bool single = true;
  for (const KvColumnInfo& c : info.columns) {
    // Columns without a table do not count, so a query on one table plus expressions still yields
    // that table.
    if (!c.originTable.isEmpty()) {
      const QString t = c.originSchema + QLatin1Char('.') + c.originTable;
      if (table.isEmpty()) table = t;
      else if (t != table) single = false;
    }
    KvField* f = dataSet.findField(c.name);
    if (!f || f->fieldKind() != fkData) continue;
    f->setOrigin(originOf(c));
    if (c.inPrimaryKey) f->setProviderFlags(f->providerFlags() | pfInKey);
    if (c.autoIncrement) f->setAutoGenerateValue(arAutoInc);
    else if (!c.defaultExpression.isEmpty() && f->autoGenerateValue() == arNone) f->setAutoGenerateValue(arDefault);
  }
  return single ? table : QString();
}

}  // namespace KvDescribe
