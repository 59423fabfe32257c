#pragma once
// Operators on engine values: comparison with the conversions mixed operands
// need (text against a date field reads the text as a date), and arithmetic
// that keeps decimals exact. Operands are never Null here; callers handle Null.

#include "platform/db/expr/KvExprValue.h"

#include <Qt>

// -1, 0, 1. Raises when the two values cannot be compared.
int kvExprCompare(const KvExprValue &a, const KvExprValue &b, Qt::CaseSensitivity cs);

enum class KvExprArith : unsigned char { Add, Subtract, Multiply, Divide };
KvExprValue kvExprArithmetic(KvExprArith op, const KvExprValue &a, const KvExprValue &b);
KvExprValue kvExprNegate(const KvExprValue &a);
