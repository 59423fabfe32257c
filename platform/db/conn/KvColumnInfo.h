#pragma once
// What the server says about a statement without running it: the parameter
// types and, per result column, name, type, size, precision and scale,
// nullability, origin table and column, key and default.

#include "platform/db/conn/KvDbTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>

struct KvColumnInfo {
  QString name;
  unsigned typeOid = 0;
  QString typeName;          // as the server writes it, e.g. "numeric(12,2)"
  TFieldType fieldType = ftUnknown;
  int size = 0;              // characters of a varchar/char, 0 when unbounded
  int precision = 0;         // digits of a numeric; fraction digits of a time value
  int scale = 0;             // fraction digits of a numeric
  bool nullable = true;      // false only for a table column declared NOT NULL
  QString originSchema;      // empty for a computed column
  QString originTable;
  QString originColumn;
  bool inPrimaryKey = false;
  QString defaultExpression;
  bool autoIncrement = false;  // identity or serial default
};

struct KvStatementInfo {
  QList<unsigned> paramTypes;  // server type per $n
  QList<TFieldType> paramFieldTypes;
  QList<KvColumnInfo> columns;
};

namespace KvPgTypes {
// The field type that a server type maps to.
TFieldType fieldTypeOf(unsigned oid);
// Size, precision and scale from a type modifier.
void applyModifier(KvColumnInfo& column, int modifier);
// A numeric of this type modifier reads as a Currency: precision <= 18 and
// scale <= 4, and at most 14 digits before the point, so that every value of
// the column fits the 64-bit four-place range (numeric(18,0) holds values
// a Currency cannot, and stays an exact decimal).
bool isCurrencyNumeric(int modifier);
}  // namespace KvPgTypes
