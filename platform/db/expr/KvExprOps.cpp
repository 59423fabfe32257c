#include "platform/db/expr/KvExprOps.h"

#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/expr/KvExprError.h"

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = KvExprValue::MSecsPerDay;

template <typename T>
int cmp(const T &a, const T &b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

[[noreturn]] void incompatible(const KvExprValue &a, const KvExprValue &b) {
  throw EKvExprError(QStringLiteral("Nie można przeprowadzić konwersji typu (%1) na typ (%2)")
                         .arg(kvExprTypeName(b.type), kvExprTypeName(a.type)));
}

// The common numeric type of two numeric values.
KvExprType numericRank(KvExprType a, KvExprType b) {
  if (a == KvExprType::Float || b == KvExprType::Float) return KvExprType::Float;
  if (a == KvExprType::Decimal || b == KvExprType::Decimal) return KvExprType::Decimal;
  return KvExprType::Integer;
}

// Text operand beside a number: read as a number of the kind its text shows.
KvExprValue textAsNumber(const KvExprValue &text) {
  if (auto d = kvExprTryConvert(text, KvExprType::Decimal)) {
    if (d->d.scale() == 0) {
      if (auto i = d->d.toInt64()) return KvExprValue::integer(*i);
    }
    return *d;
  }
  return kvExprConvert(text, KvExprType::Float);
}

// Text beside a value of another type; beside a date, a text with a time of
// day keeps its time.
KvExprValue textAs(const KvExprValue &text, KvExprType type) {
  if (type == KvExprType::Date) {
    auto dt = kvExprTryConvert(text, KvExprType::DateTime);
    if (dt && dt->i % MSecsPerDay != 0) return *dt;
  }
  return kvExprConvert(text, type);
}

int compareNumbers(const KvExprValue &a, const KvExprValue &b) {
  switch (numericRank(a.type, b.type)) {
    case KvExprType::Integer: return cmp(a.i, b.i);
    case KvExprType::Decimal:
      return KvExprDecimal::compare(kvExprConvert(a, KvExprType::Decimal).d, kvExprConvert(b, KvExprType::Decimal).d);
    default: {
      const double x = kvExprConvert(a, KvExprType::Float).f, y = kvExprConvert(b, KvExprType::Float).f;
      return cmp(x, y);
    }
  }
}

qint64 asDateTime(const KvExprValue &v) {
  return v.type == KvExprType::Date ? v.i * MSecsPerDay : v.i;
}

}  // namespace

int kvExprCompare(const KvExprValue &a, const KvExprValue &b, Qt::CaseSensitivity cs) {
  if (a.type == b.type) {
    switch (a.type) {
      case KvExprType::String: {
        const int r = a.s.compare(b.s, cs);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
      }
      case KvExprType::Integer:
      case KvExprType::Date:
      case KvExprType::Time:
      case KvExprType::DateTime: return cmp(a.i, b.i);
      case KvExprType::Boolean: return cmp(int(a.b), int(b.b));
      case KvExprType::Decimal: return KvExprDecimal::compare(a.d, b.d);
      case KvExprType::Float: return cmp(a.f, b.f);
      default: incompatible(a, b);
    }
  }
  if (kvExprIsNumeric(a.type) && kvExprIsNumeric(b.type)) return compareNumbers(a, b);
  if (kvExprIsTemporal(a.type) && kvExprIsTemporal(b.type)) {
    if (a.type == KvExprType::Time || b.type == KvExprType::Time) incompatible(a, b);
    return cmp(asDateTime(a), asDateTime(b));
  }
  // Text beside a typed value is read as that type.
  if (a.type == KvExprType::String) {
    if (kvExprIsNumeric(b.type)) return compareNumbers(textAsNumber(a), b);
    return kvExprCompare(textAs(a, b.type), b, cs);
  }
  if (b.type == KvExprType::String) {
    if (kvExprIsNumeric(a.type)) return compareNumbers(a, textAsNumber(b));
    return kvExprCompare(a, textAs(b, a.type), cs);
  }
  if (a.type == KvExprType::Boolean) return kvExprCompare(a, kvExprConvert(b, KvExprType::Boolean), cs);
  if (b.type == KvExprType::Boolean) return kvExprCompare(kvExprConvert(a, KvExprType::Boolean), b, cs);
  incompatible(a, b);
}

KvExprValue kvExprNegate(const KvExprValue &a) {
  switch (a.type) {
    case KvExprType::Integer:
      if (a.i == std::numeric_limits<qint64>::min()) return KvExprValue::decimal(-KvExprDecimal(a.i));
      return KvExprValue::integer(-a.i);
    case KvExprType::Decimal: return KvExprValue::decimal(-a.d);
    case KvExprType::Float: return KvExprValue::floating(-a.f);
    case KvExprType::String: return kvExprNegate(textAsNumber(a));
    default:
      throw EKvExprError::evaluation(
          QStringLiteral("operator - nie dotyczy typu %1").arg(kvExprTypeName(a.type)));
  }
}

namespace {

KvExprValue numeric(KvExprArith op, const KvExprValue &a, const KvExprValue &b) {
  KvExprType rank = numericRank(a.type, b.type);
  if (rank == KvExprType::Integer) {
    qint64 r = 0;
    bool over = false;
    switch (op) {
      case KvExprArith::Add: over = __builtin_add_overflow(a.i, b.i, &r); break;
      case KvExprArith::Subtract: over = __builtin_sub_overflow(a.i, b.i, &r); break;
      case KvExprArith::Multiply: over = __builtin_mul_overflow(a.i, b.i, &r); break;
      case KvExprArith::Divide: over = true; break;  // exact quotient as a decimal
    }
    if (!over) return KvExprValue::integer(r);
    rank = KvExprType::Decimal;
  }
  if (rank == KvExprType::Decimal) {
    const KvExprDecimal x = kvExprConvert(a, KvExprType::Decimal).d, y = kvExprConvert(b, KvExprType::Decimal).d;
    switch (op) {
      case KvExprArith::Add: return KvExprValue::decimal(x + y);
      case KvExprArith::Subtract: return KvExprValue::decimal(x - y);
      case KvExprArith::Multiply: return KvExprValue::decimal(x * y);
      case KvExprArith::Divide: return KvExprValue::decimal(x / y);
    }
  }
  const double x = kvExprConvert(a, KvExprType::Float).f, y = kvExprConvert(b, KvExprType::Float).f;
  switch (op) {
    case KvExprArith::Add: return KvExprValue::floating(x + y);
    case KvExprArith::Subtract: return KvExprValue::floating(x - y);
    case KvExprArith::Multiply: return KvExprValue::floating(x * y);
    case KvExprArith::Divide:
      if (y == 0) throw EKvExprError::evaluation(QStringLiteral("dzielenie przez zero"));
      return KvExprValue::floating(x / y);
  }
  return {};
}

// Days as a number, in milliseconds (a fraction is part of a day).
qint64 daysToMSecs(const KvExprValue &n) {
  if (n.type == KvExprType::Integer) return n.i * MSecsPerDay;
  if (n.type == KvExprType::Decimal) {
    const KvExprDecimal ms = n.d * KvExprDecimal(MSecsPerDay);
    return *ms.toInt64();
  }
  return qint64(std::llround(kvExprConvert(n, KvExprType::Float).f * double(MSecsPerDay)));
}

KvExprValue temporal(KvExprArith op, const KvExprValue &a, const KvExprValue &b) {
  const bool at = kvExprIsTemporal(a.type), bt = kvExprIsTemporal(b.type);
  if (at && bt && op == KvExprArith::Subtract && a.type != KvExprType::Time && b.type != KvExprType::Time) {
    if (a.type == KvExprType::Date && b.type == KvExprType::Date) return KvExprValue::integer(a.i - b.i);
    const qint64 diff = asDateTime(a) - asDateTime(b);
    return KvExprValue::decimal(KvExprDecimal(diff) / KvExprDecimal(MSecsPerDay));
  }
  // date ± days, days + date
  const KvExprValue &t = at ? a : b;
  const KvExprValue &n = at ? b : a;
  const bool plus = op == KvExprArith::Add;
  if ((plus || (op == KvExprArith::Subtract && at)) && kvExprIsNumeric(n.type) && t.type != KvExprType::Time) {
    const qint64 delta = plus ? daysToMSecs(n) : -daysToMSecs(n);
    if (t.type == KvExprType::Date && delta % MSecsPerDay == 0) return KvExprValue::date(t.i + delta / MSecsPerDay);
    return KvExprValue::dateTime(asDateTime(t) + delta);
  }
  incompatible(a, b);
}

}  // namespace

KvExprValue kvExprArithmetic(KvExprArith op, const KvExprValue &a, const KvExprValue &b) {
  if (kvExprIsNumeric(a.type) && kvExprIsNumeric(b.type)) return numeric(op, a, b);
  if (op == KvExprArith::Add && a.type == KvExprType::String && b.type == KvExprType::String)
    return KvExprValue::string(a.s + b.s);
  if (kvExprIsTemporal(a.type) || kvExprIsTemporal(b.type)) {
    if (a.type == KvExprType::String) return temporal(op, kvExprConvert(a, b.type), b);
    if (b.type == KvExprType::String && kvExprIsTemporal(a.type) && op == KvExprArith::Subtract)
      return temporal(op, a, kvExprConvert(b, a.type));
    if (b.type == KvExprType::String) return temporal(op, a, textAsNumber(b));
    return temporal(op, a, b);
  }
  if (a.type == KvExprType::String && kvExprIsNumeric(b.type)) return numeric(op, textAsNumber(a), b);
  if (b.type == KvExprType::String && kvExprIsNumeric(a.type)) return numeric(op, a, textAsNumber(b));
  if (a.type == KvExprType::String && b.type == KvExprType::String)
    return numeric(op, textAsNumber(a), textAsNumber(b));
  static const char *const names[] = {"+", "-", "*", "/"};
  throw EKvExprError::evaluation(QStringLiteral("operator %1 nie dotyczy typów %2 i %3")
                                     .arg(QLatin1String(names[int(op)]), kvExprTypeName(a.type),
                                          kvExprTypeName(b.type)));
}
