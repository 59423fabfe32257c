#pragma once
// A value while an expression is evaluated: a small tagged union, cheap to
// copy (strings are implicitly shared). Dates are Julian day numbers, times
// milliseconds since midnight, date-times milliseconds since the start of
// Julian day 0, so that all three compare as plain integers.

#include "platform/base/KvDecimal.h"
#include "platform/db/expr/KvExprType.h"

#include <QtCore/QString>

// A number the engine reads from text or a float: a decimal only when its
// digits fit the mantissa; a longer one is read as a float, as before.
inline std::optional<KvDecimal> kvExprDecimal(std::optional<KvDecimal> d) {
  if (d && d->isBig()) return std::nullopt;
  return d;
}

struct KvExprValue {
  static constexpr qint64 MSecsPerDay = 86400000;
  // Julian days of 0001-01-01 and 9999-12-31: the range date arithmetic keeps to.
  static constexpr qint64 MinDay = 1721426;
  static constexpr qint64 MaxDay = 5373484;

  KvExprType type = KvExprType::Null;
  union {
    bool b;
    qint64 i;        // Integer; Date (Julian day); Time (ms of day); DateTime (ms)
    double f;
  };
  KvDecimal d;  // Decimal (outside the union: a long value shares its text)
  QString s;

  KvExprValue() : i(0) {}

  static KvExprValue null() { return {}; }
  static KvExprValue boolean(bool v) { KvExprValue r; r.type = KvExprType::Boolean; r.b = v; return r; }
  static KvExprValue integer(qint64 v) { KvExprValue r; r.type = KvExprType::Integer; r.i = v; return r; }
  static KvExprValue decimal(const KvDecimal &v) { KvExprValue r; r.type = KvExprType::Decimal; r.d = v; return r; }
  static KvExprValue floating(double v) { KvExprValue r; r.type = KvExprType::Float; r.f = v; return r; }
  static KvExprValue string(const QString &v) { KvExprValue r; r.type = KvExprType::String; r.s = v; return r; }
  static KvExprValue date(qint64 julianDay) { KvExprValue r; r.type = KvExprType::Date; r.i = julianDay; return r; }
  static KvExprValue time(qint64 msecOfDay) { KvExprValue r; r.type = KvExprType::Time; r.i = msecOfDay; return r; }
  static KvExprValue dateTime(qint64 msecs) { KvExprValue r; r.type = KvExprType::DateTime; r.i = msecs; return r; }

  bool isNull() const { return type == KvExprType::Null; }
};
