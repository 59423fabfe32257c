#pragma once
// Value types the expression engine knows. A field's type is given by the
// field resolver; a result type is known at compile time where the
// expression fixes it (Unknown when only the evaluation tells).

#include <QtCore/QString>

enum class KvExprType : unsigned char {
  Null,      // no value (Null and Unassigned alike)
  Boolean,
  Integer,   // 64-bit integer
  Decimal,   // exact decimal (numeric, money)
  Float,     // binary floating point
  String,
  Date,
  Time,
  DateTime,
  Unknown    // decided by the value at evaluation
};

// Polish name of a type, for messages.
QString kvExprTypeName(KvExprType type);

inline bool kvExprIsNumeric(KvExprType t) {
  return t == KvExprType::Integer || t == KvExprType::Decimal || t == KvExprType::Float;
}
inline bool kvExprIsTemporal(KvExprType t) {
  return t == KvExprType::Date || t == KvExprType::Time || t == KvExprType::DateTime;
}
