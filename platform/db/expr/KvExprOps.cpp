/*
 * Compares, negates and combines expression values of mixed types for the evaluator. Each entry
 * point looks at the two operand types, brings them to a common one and hands over to a helper for
 * numbers or for dates. Numbers widen from Integer through Decimal to Float, and text takes the
 * kind of value its neighbour calls for. Dates count whole days and date-times count milliseconds,
 * so mixed dates are compared and shifted in milliseconds. The functions keep no state, and
 * failures leave as EKvExprError, with decimal overflow and division by zero translated on the
 * way.
 */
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

// Names b's type as the source and a's as the target, so the order of the arguments shows in the
// message. Being noreturn, it may end a function that has to return a value.
[[noreturn]] void incompatible(const KvExprValue &a, const KvExprValue &b) {
  throw EKvExprError(QStringLiteral("Nie można przeprowadzić konwersji typu (%1) na typ (%2)")
                         .arg(kvExprTypeName(b.type), kvExprTypeName(a.type)));
}

// The common numeric type of two numeric values.
KvExprType numericRank(KvExprType a, KvExprType b) {
  // Float is tested first, so Decimal with Float gives Float. Both types must already be numeric,
  // as anything else would be ranked Integer.
  if (a == KvExprType::Float || b == KvExprType::Float) return KvExprType::Float;
  if (a == KvExprType::Decimal || b == KvExprType::Decimal) return KvExprType::Decimal;
  return KvExprType::Integer;
}

// Text operand beside a number: read as a number of the kind its text shows.
KvExprValue textAsNumber(const KvExprValue &text) {
  // Decimal is tried first to keep the digits exact: "12" becomes Integer 12 and "12.5" stays
  // Decimal. A whole number too large for 64 bits also stays Decimal, and text that is no decimal
  // is left to the Float conversion.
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
    // A text at noon leaves a remainder of half a day and is returned as a DateTime, so it
    // compares as later than the bare date. At midnight the remainder is 0 and the text is read as
    // a plain Date.
    auto dt = kvExprTryConvert(text, KvExprType::DateTime);
    if (dt && dt->i % MSecsPerDay != 0) return *dt;
  }
  return kvExprConvert(text, type);
}

int compareNumbers(const KvExprValue &a, const KvExprValue &b) {
  switch (numericRank(a.type, b.type)) {
    case KvExprType::Integer: return cmp(a.i, b.i);
    case KvExprType::Decimal:
      return KvDecimal::compare(kvExprConvert(a, KvExprType::Decimal).d, kvExprConvert(b, KvExprType::Decimal).d);
    default: {
      const double x = kvExprConvert(a, KvExprType::Float).f, y = kvExprConvert(b, KvExprType::Float).f;
      return cmp(x, y);
    }
  }
}

// Dates and date-times that arithmetic yields stay within 0001-01-01 ..
// 9999-12-31 23:59:59.999, as a SQL date does; beyond it the result is an
// error, as a database server reports "date out of range".
constexpr qint64 MinDay = KvExprValue::MinDay, MaxDay = KvExprValue::MaxDay;

[[noreturn]] void outOfRange() {
  throw EKvExprError::evaluation(QStringLiteral("data poza zakresem 0001-01-01..9999-12-31"));
}

// Gives a Date as the milliseconds of its midnight and returns other values unchanged. Callers
// must rule out Time first, since it carries no day.
qint64 asDateTime(const KvExprValue &v) {
  if (v.type != KvExprType::Date) return v.i;
  qint64 ms = 0;
  if (__builtin_mul_overflow(v.i, MSecsPerDay, &ms)) outOfRange();
  return ms;
}

}  // namespace

// Returns exactly -1, 0 or 1. Operands of different types are converted and compared again, and
// each conversion leads to a pair handled directly, so the recursion ends. Two Nulls have no order
// here and raise the incompatible error, so callers must deal with Null beforehand.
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
      case KvExprType::Decimal: return KvDecimal::compare(a.d, b.d);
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
    // The text keeps its own numeric kind instead of taking b's type: "1.5" beside Integer 1
    // becomes Decimal 1.5, and the two compare as decimals, giving 1.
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
      // The smallest 64-bit integer has no positive counterpart in the type, so negating it
      // directly would be undefined. It becomes Decimal 9223372036854775808 instead.
      if (a.i == std::numeric_limits<qint64>::min()) return KvExprValue::decimal(-KvDecimal(a.i));
      return KvExprValue::integer(-a.i);
    case KvExprType::Decimal:
      try {
        return KvExprValue::decimal(-a.d);
      } catch (const EKvDecimalOverflow &e) {
        throw EKvExprError::evaluation(e.message());
      }
    case KvExprType::Float: return KvExprValue::floating(-a.f);
    // textAsNumber returns a numeric value, so this recursion goes one level deep.
    case KvExprType::String: return kvExprNegate(textAsNumber(a));
    default:
      throw EKvExprError::evaluation(
          QStringLiteral("operator - nie dotyczy typu %1").arg(kvExprTypeName(a.type)));
  }
}

namespace {

// Decimal arithmetic with the engine's errors: out of range and division by zero.
template <class F>
KvExprValue exactDecimal(F f) {
  // The operation arrives as a callable so that it runs inside this try; computed by the caller,
  // its exceptions would escape untranslated.
  try {
    return KvExprValue::decimal(f());
  } catch (const EKvDivByZero &) {
    throw EKvExprError::evaluation(QStringLiteral("dzielenie przez zero"));
  } catch (const EKvDecimalOverflow &e) {
    throw EKvExprError::evaluation(e.message());
  }
}

KvExprValue numeric(KvExprArith op, const KvExprValue &a, const KvExprValue &b) {
  KvExprType rank = numericRank(a.type, b.type);
  if (rank == KvExprType::Integer) {
    qint64 r = 0;
    bool over = false;
    switch (op) {
      case KvExprArith::Add: over = __builtin_add_overflow(a.i, b.i, &r); break;
      case KvExprArith::Subtract: over = __builtin_sub_overflow(a.i, b.i, &r); break;
      case KvExprArith::Multiply: over = __builtin_mul_overflow(a.i, b.i, &r); break;
      // Division is treated like an overflow to reach the decimal branch: 7 / 2 gives 3.5, not 3,
      // and 6 / 2 gives a Decimal too. A zero divisor is then caught in exactDecimal.
      case KvExprArith::Divide: over = true; break;  // exact quotient as a decimal
    }
    if (!over) return KvExprValue::integer(r);
    // An overflowing result is computed again from the operands, as r holds only the wrapped
    // value: 9223372036854775807 + 1 becomes Decimal 9223372036854775808.
    rank = KvExprType::Decimal;
  }
  if (rank == KvExprType::Decimal) {
    // Decimal operands are used in place: a sum over rows copies no value.
    KvDecimal cx, cy;
    if (a.type != KvExprType::Decimal) cx = kvExprConvert(a, KvExprType::Decimal).d;
    if (b.type != KvExprType::Decimal) cy = kvExprConvert(b, KvExprType::Decimal).d;
    const KvDecimal &x = a.type == KvExprType::Decimal ? a.d : cx, &y = b.type == KvExprType::Decimal ? b.d : cy;
    switch (op) {
      case KvExprArith::Add: return exactDecimal([&] { return x + y; });
      case KvExprArith::Subtract: return exactDecimal([&] { return x - y; });
      case KvExprArith::Multiply: return exactDecimal([&] { return x * y; });
      case KvExprArith::Divide: return exactDecimal([&] { return x / y; });
    }
  }
  const double x = kvExprConvert(a, KvExprType::Float).f, y = kvExprConvert(b, KvExprType::Float).f;
  switch (op) {
    case KvExprArith::Add: return KvExprValue::floating(x + y);
    case KvExprArith::Subtract: return KvExprValue::floating(x - y);
    case KvExprArith::Multiply: return KvExprValue::floating(x * y);
    case KvExprArith::Divide:
      // Floating-point division by zero would quietly give infinity or NaN, so it is checked to
      // fail as the decimal branch does.
      if (y == 0) throw EKvExprError::evaluation(QStringLiteral("dzielenie przez zero"));
      return KvExprValue::floating(x / y);
  }
  return {};
}

// Days as a number, in milliseconds (a fraction is part of a day). A span
// longer than the whole date range cannot give a valid date.
qint64 daysToMSecs(const KvExprValue &n) {
  constexpr qint64 maxSpan = MaxDay - MinDay + 1;
  switch (n.type) {
    case KvExprType::Integer:
      // Checked before multiplying, so the product always fits in 64 bits and temporal() can
      // negate it without overflow.
      if (n.i > maxSpan || n.i < -maxSpan) outOfRange();
      return n.i * MSecsPerDay;
    case KvExprType::Decimal: {
      if (KvDecimal::compare(n.d, maxSpan) > 0 || KvDecimal::compare(n.d, -maxSpan) < 0) outOfRange();
      try {
        return *(n.d * KvDecimal(MSecsPerDay)).toInt64();
      } catch (const EKvDecimalOverflow &) {
        // Too many digits after the point to scale exactly; they are far
        // below a millisecond.
        return qint64(n.d.toDouble() * double(MSecsPerDay));
      }
    }
    default: {
      const double f = kvExprConvert(n, KvExprType::Float).f;
      // NaN fails every comparison and would pass the range test alone, hence the separate
      // isfinite check before rounding.
      if (!std::isfinite(f) || std::fabs(f) > double(maxSpan)) outOfRange();
      return qint64(std::llround(f * double(MSecsPerDay)));
    }
  }
}

KvExprValue checkedDate(qint64 day) {
  if (day < MinDay || day > MaxDay) outOfRange();
  return KvExprValue::date(day);
}

KvExprValue checkedDateTime(qint64 ms) {
  // The upper bound is exclusive: the last millisecond of MaxDay passes and the midnight after it
  // does not.
  if (ms < MinDay * MSecsPerDay || ms >= (MaxDay + 1) * MSecsPerDay) outOfRange();
  return KvExprValue::dateTime(ms);
}

// Handles two cases: the difference of two dates, and a date moved by a number of days. What
// remains, such as a Time operand, date + date or number - date, ends in the incompatible error.
KvExprValue temporal(KvExprArith op, const KvExprValue &a, const KvExprValue &b) {
  const bool at = kvExprIsTemporal(a.type), bt = kvExprIsTemporal(b.type);
  if (at && bt && op == KvExprArith::Subtract && a.type != KvExprType::Time && b.type != KvExprType::Time) {
    qint64 diff = 0;
    if (a.type == KvExprType::Date && b.type == KvExprType::Date) {
      if (__builtin_sub_overflow(a.i, b.i, &diff)) outOfRange();
      return KvExprValue::integer(diff);
    }
    if (__builtin_sub_overflow(asDateTime(a), asDateTime(b), &diff)) outOfRange();
    // The difference is in days with a fraction: 36 hours are 129600000 / 86400000 = 1.5. Two
    // plain Dates return above with an Integer.
    return KvExprValue::decimal(KvDecimal(diff) / KvDecimal(MSecsPerDay));
  }
  // date ± days, days + date
  const KvExprValue &t = at ? a : b;
  const KvExprValue &n = at ? b : a;
  const bool plus = op == KvExprArith::Add;
  if ((plus || (op == KvExprArith::Subtract && at)) && kvExprIsNumeric(n.type) && t.type != KvExprType::Time) {
    const qint64 delta = plus ? daysToMSecs(n) : -daysToMSecs(n);
    qint64 r = 0;
    // A Date moved by whole days stays a Date, while a part of a day turns it into a DateTime:
    // adding 2 keeps the type, adding 0.5 gives noon of the same day.
    if (t.type == KvExprType::Date && delta % MSecsPerDay == 0) {
      if (__builtin_add_overflow(t.i, delta / MSecsPerDay, &r)) outOfRange();
      return checkedDate(r);
    }
    if (__builtin_add_overflow(asDateTime(t), delta, &r)) outOfRange();
    return checkedDateTime(r);
  }
  incompatible(a, b);
}

}  // namespace

// The order of the tests decides what text means. Null is not treated as unknown here, so callers
// must handle it first.
KvExprValue kvExprArithmetic(KvExprArith op, const KvExprValue &a, const KvExprValue &b) {
  if (kvExprIsNumeric(a.type) && kvExprIsNumeric(b.type)) return numeric(op, a, b);
  // Must come before the numeric reading of two texts below: "1" + "2" gives "12", while "3" - "1"
  // gives 2.
  if (op == KvExprArith::Add && a.type == KvExprType::String && b.type == KvExprType::String)
    return KvExprValue::string(a.s + b.s);
  if (kvExprIsTemporal(a.type) || kvExprIsTemporal(b.type)) {
    if (a.type == KvExprType::String) return temporal(op, kvExprConvert(a, b.type), b);
    // Text subtracted from a date is read as another date and yields a difference; text added to a
    // date is read as a number of days on the next line.
    if (b.type == KvExprType::String && kvExprIsTemporal(a.type) && op == KvExprArith::Subtract)
      return temporal(op, a, kvExprConvert(b, a.type));
    if (b.type == KvExprType::String) return temporal(op, a, textAsNumber(b));
    return temporal(op, a, b);
  }
  if (a.type == KvExprType::String && kvExprIsNumeric(b.type)) return numeric(op, textAsNumber(a), b);
  if (b.type == KvExprType::String && kvExprIsNumeric(a.type)) return numeric(op, a, textAsNumber(b));
  if (a.type == KvExprType::String && b.type == KvExprType::String)
    return numeric(op, textAsNumber(a), textAsNumber(b));
  // Indexed by the operator's numeric value, so the order must match the KvExprArith enumerators.
  static const char *const names[] = {"+", "-", "*", "/"};
  throw EKvExprError::evaluation(QStringLiteral("operator %1 nie dotyczy typów %2 i %3")
                                     .arg(QLatin1String(names[int(op)]), kvExprTypeName(a.type),
                                          kvExprTypeName(b.type)));
}
