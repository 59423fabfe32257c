#pragma once
// The one place where the engine meets variants and text conversions: turning
// a row's QVariant into an engine value and back, and reading numbers, dates
// and Booleans from text, on the platform's variant rules (KvVariant.h: Null
// and Unassigned, currency, the format settings' decimal separator and date
// format). Everything else in the engine goes through here.

#include "platform/db/expr/KvExprValue.h"

#include <QtCore/QVariant>

// A variant from a row or a caller. `hint` is the field's declared type
// (Unknown when none): a text value of a numeric or date field is read as such.
KvExprValue kvExprFromVariant(const QVariant &value, KvExprType hint = KvExprType::Unknown);
// Null becomes kvNull(); a decimal a KvDecimal (converts to QString and
// double through QVariant).
QVariant kvExprToVariant(const KvExprValue &value);

// Conversions with the system's messages on failure ("'x' nie jest
// prawidłową wartością daty." and the like) raised as evaluation errors.
KvExprValue kvExprConvert(const KvExprValue &value, KvExprType to);
// nullopt where the conversion does not apply (used to try without raising).
std::optional<KvExprValue> kvExprTryConvert(const KvExprValue &value, KvExprType to);

// Text of a value as string operations (||, LIKE, UPPER) see it.
QString kvExprToString(const KvExprValue &value);
