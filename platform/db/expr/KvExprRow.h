#pragma once
// What the expression engine needs of the data it runs over. The dataset
// layer implements these over its own row storage, so values are read in
// place, one field at a time, only when the expression asks for them.

#include "platform/db/expr/KvExprType.h"
#include "platform/db/expr/KvExprValue.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

// One row. Field indexes are those the resolver gave at compile time.
class KvExprRow {
public:
  virtual ~KvExprRow() = default;
  // Null (or a typed null, or an invalid QVariant) for a Null field.
  virtual QVariant value(int fieldIndex) const = 0;
  // The value as the engine holds it; `declared` is the type the resolver
  // gave. The default converts value(); storage that can hand out values
  // without building a QVariant overrides it.
  virtual KvExprValue exprValue(int fieldIndex, KvExprType declared) const;
};

// Names to indexes, consulted once when an expression is compiled.
class KvExprFieldResolver {
public:
  virtual ~KvExprFieldResolver() = default;
  // -1 when there is no field of that name. Callers decide the letter case
  // rule (datasets compare field names case-insensitively).
  virtual int fieldIndex(const QString &name) const = 0;
  // A field of a named data set (DS.Field, DS."Field"); -1 when there is
  // none. Only resolvers that know data sets answer.
  virtual int qualifiedFieldIndex(const QString &qualifier, const QString &name) const {
    (void)qualifier;
    (void)name;
    return -1;
  }
  // Declared type of the field; Unknown lets the value decide.
  virtual KvExprType fieldType(int fieldIndex) const {
    (void)fieldIndex;
    return KvExprType::Unknown;
  }
};

// An ordered set of rows, for aggregates (a whole dataset or one group).
class KvExprRowRange {
public:
  virtual ~KvExprRowRange() = default;
  virtual int rowCount() const = 0;
  virtual const KvExprRow &row(int index) const = 0;
};
