/*
 * Builds the engine's exceptions and the printable names of its value types. Both factories go
 * through the constructor, which first stores the whole message as the detail, and then overwrite
 * that with the bare detail, so detail() returns text without the prefix.
 */
#include "platform/db/expr/KvExprError.h"

#include "platform/db/expr/KvExprType.h"

EKvExprError::EKvExprError(const QString &message, int position)
    : EKvError(message), m_detail(message), m_position(position) {}

EKvExprError EKvExprError::syntax(const QString &detail, int position) {
  // The stored offset stays 0-based while the message counts from 1, so offset 0 reads as position
  // 1. The detail is inserted last, so a '%1' inside it stays as text.
  EKvExprError e(QStringLiteral("Błąd składni w wyrażeniu na pozycji %1: %2").arg(position + 1).arg(detail), position);
  e.m_detail = detail;
  return e;
}

EKvExprError EKvExprError::evaluation(const QString &detail) {
  EKvExprError e(QStringLiteral("Błąd podczas obliczania wyrażenia.|%1").arg(detail));
  e.m_detail = detail;
  return e;
}

QString kvExprTypeName(KvExprType type) {
  switch (type) {
    case KvExprType::Null: return QStringLiteral("Null");
    case KvExprType::Boolean: return QStringLiteral("Boolean");
    case KvExprType::Integer: return QStringLiteral("Integer");
    case KvExprType::Decimal: return QStringLiteral("BCD");
    case KvExprType::Float: return QStringLiteral("Double");
    case KvExprType::String: return QStringLiteral("String");
    case KvExprType::Date: return QStringLiteral("Date");
    case KvExprType::Time: return QStringLiteral("Time");
    case KvExprType::DateTime: return QStringLiteral("DateTime");
    case KvExprType::Unknown: break;
  }
  return QStringLiteral("Variant");
}
