/*
 * Builds engine values from QVariant fields, guided by their declared type.
 */
#include "platform/db/expr/KvExprRow.h"

#include "platform/db/expr/KvExprConvert.h"

KvExprValue KvExprRow::exprValue(int fieldIndex, KvExprType declared) const {
  return kvExprFromVariant(value(fieldIndex), declared);
}
