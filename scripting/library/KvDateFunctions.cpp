/*
 * Computes with TDateTime values and registers these and some number and variant functions for
 * scripts. Distances, comparison and day steps run on linear time, where subtraction and addition
 * are valid for every date. Month and year steps, and the starts and ends of months and years, go
 * through calendar fields instead, since those periods vary in length. The handlers convert
 * arguments by position and wrap date results with dateValue.
 */
#include "scripting/library/KvDateFunctions.h"

#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/KvLibraryArgs.h"

#include <cmath>
#include <limits>

using namespace KvLibrary;

namespace {

qint64 distanceMs(TDateTime a, TDateTime b) {
  // A TDateTime before 30 December 1899 has a negative day but a fraction that still counts
  // forward: -1.25 is 06:00 on the 29th. Hence the conversion before subtracting. Rounding to
  // milliseconds absorbs floating-point noise: a distance of 0.9999999999 days becomes 86400000 ms
  // and counts as a full day.
  return std::llround(std::fabs(linearTime(a) - linearTime(b)) * kvMSecsPerDay);
}

// The last millisecond of the day, so the value still belongs to that date.
TDateTime endOfDay(const QDate& d) { return kvEncodeDateTime(d, QTime(23, 59, 59, 999)); }

}  // namespace

namespace KvDateFunctions {

// Counts full 24-hour spans, not calendar dates: from 23:00 to 01:00 the next day is 0, and 47
// hours are 1.
qint64 daysBetween(TDateTime a, TDateTime b) { return distanceMs(a, b) / qint64(kvMSecsPerDay); }
qint64 minutesBetween(TDateTime a, TDateTime b) { return distanceMs(a, b) / 60000; }

int compareDateTime(TDateTime a, TDateTime b) {
  const double d = linearTime(a) - linearTime(b);
  // The difference is not rounded as in distanceMs: 0.6 ms is equal here, though it would round to
  // 1 ms there.
  if (std::fabs(d) * kvMSecsPerDay < 1.0) return 0;
  return d < 0 ? -1 : 1;
}

TDateTime incDay(TDateTime value, qint64 days) { return fromLinearTime(linearTime(value) + double(days)); }

TDateTime incMonth(TDateTime value, qint64 months) {
  QDate d;
  QTime t;
  kvDecodeDateTime(value, &d, &t);
  // Counts months from zero so that division and remainder give year and month. January 2023 plus
  // 1 is 24277, which gives year 2023, remainder 1, so February. January 2024 minus 1 is 24287,
  // which gives 2023, remainder 11, so December.
  const qint64 total = qint64(d.year()) * 12 + (d.month() - 1) + months;
  const int year = int(total / 12);
  const int month = int(total % 12) + 1;
  // Without the clamp 31 January plus one month would be an invalid date; in 2023 it becomes 28
  // February. The step back then gives 28 January, so the two steps do not cancel out.
  const int day = std::min(d.day(), QDate(year, month, 1).daysInMonth());
  return kvEncodeDateTime(QDate(year, month, day), t);
}

TDateTime startOfTheMonth(TDateTime value) {
  const QDate d = kvDateOf(value);
  return kvEncodeDate(d.year(), d.month(), 1);
}

TDateTime endOfTheMonth(TDateTime value) {
  const QDate d = kvDateOf(value);
  // The month's length comes from the calendar, so any moment in February 2024 gives 29 February
  // 23:59:59.999.
  return endOfDay(QDate(d.year(), d.month(), d.daysInMonth()));
}

TDateTime startOfTheYear(TDateTime value) { return kvEncodeDate(kvDateOf(value).year(), 1, 1); }
TDateTime endOfTheYear(TDateTime value) { return endOfDay(QDate(kvDateOf(value).year(), 12, 31)); }

void install(KvScriptEngine& e) {
  const QString date = QStringLiteral("ctDate");
  const QString none;
  addFunction(e, QStringLiteral("function CompareDateTime(const A, B: TDateTime): TValueRelationship"), date,
              [](KvScriptCallArgs& a) -> QVariant { return compareDateTime(dateTime(a, 0), dateTime(a, 1)); });
  addFunction(e, QStringLiteral("function DaysBetween(const ANow: TDateTime; const AThen: TDateTime): Integer"),
              date, [](KvScriptCallArgs& a) -> QVariant { return daysBetween(dateTime(a, 0), dateTime(a, 1)); });
  addFunction(e, QStringLiteral("function EndOfTheMonth(const AValue: TDateTime): TDateTime"), date,
              [](KvScriptCallArgs& a) -> QVariant { return dateValue(endOfTheMonth(dateTime(a, 0))); });
  addFunction(e, QStringLiteral("function EndOfTheYear(const AValue: TDateTime): TDateTime"), date,
              [](KvScriptCallArgs& a) -> QVariant { return dateValue(endOfTheYear(dateTime(a, 0))); });
  addFunction(e, QStringLiteral("function IncDay(const AValue: TDateTime; const ANumberOfDays: Integer): TDateTime"),
              date, [](KvScriptCallArgs& a) -> QVariant { return dateValue(incDay(dateTime(a, 0), integer(a, 1))); });
  addFunction(e,
              QStringLiteral("function IncMonth(const DateTime: TDateTime; ANumberOfMonths: Integer): TDateTime"),
              date,
              [](KvScriptCallArgs& a) -> QVariant { return dateValue(incMonth(dateTime(a, 0), integer(a, 1))); });
  addFunction(e, QStringLiteral("function IncYear(const DateTime: TDateTime; ANumberOfYears: Integer): TDateTime"),
              date, [](KvScriptCallArgs& a) -> QVariant {
                // Twelve months per year reuse the day clamp: 29 February 2024 plus one year is 28
                // February 2025.
                return dateValue(incMonth(dateTime(a, 0), integer(a, 1) * 12));
              });
  addFunction(e, QStringLiteral("function MinutesBetween(const ANow, AThen: TDateTime): Int64"), none,
              [](KvScriptCallArgs& a) -> QVariant { return minutesBetween(dateTime(a, 0), dateTime(a, 1)); });
  addFunction(e, QStringLiteral("function MonthOf(const AValue: TDateTime): Word;"), date,
              [](KvScriptCallArgs& a) -> QVariant { return kvDateOf(dateTime(a, 0)).month(); });
  // Truncation towards zero drops the time on both sides of day zero: -1.25 becomes -1, midnight
  // of the same day. Rounding down would give -2, the day before.
  addFunction(e, QStringLiteral("function StartOfTheDay(const AValue: TDateTime): TDateTime"), date,
              [](KvScriptCallArgs& a) -> QVariant { return dateValue(std::trunc(dateTime(a, 0))); });
  addFunction(e, QStringLiteral("function StartOfTheMonth(const AValue: TDateTime): TDateTime"), date,
              [](KvScriptCallArgs& a) -> QVariant { return dateValue(startOfTheMonth(dateTime(a, 0))); });
  addFunction(e, QStringLiteral("function StartOfTheYear(const AValue: TDateTime): TDateTime"), date,
              [](KvScriptCallArgs& a) -> QVariant { return dateValue(startOfTheYear(dateTime(a, 0))); });
  // Rounds towards positive infinity: 2.1 gives 3 and -2.1 gives -2.
  addFunction(e, QStringLiteral("function Ceil(const X: Double): Integer"), QStringLiteral("ctMath"),
              [](KvScriptCallArgs& a) -> QVariant { return qint64(std::ceil(real(a, 0))); });
  addFunction(e, QStringLiteral("function VarAsType(const V: Variant; AVarType: TVarType): Variant"), none,
              [](KvScriptCallArgs& a) -> QVariant { return kvVarAsType(a.value(0), int(integer(a, 1))); });
  // Tests for an unassigned value, which is an invalid QVariant; Null is tested by VarIsNull.
  addFunction(e, QStringLiteral("function VarIsEmpty(const V: Variant): Boolean"), none,
              [](KvScriptCallArgs& a) -> QVariant { return !a.value(0).isValid(); });
  addFunction(e, QStringLiteral("function VarIsNull(const V: Variant): Boolean"), none,
              [](KvScriptCallArgs& a) -> QVariant { return kvIsNull(a.value(0)); });
  addFunction(e, QStringLiteral("function VarIsSoftNull(const V: Variant): Boolean"), none,
              [](KvScriptCallArgs& a) -> QVariant { return kvIsSoftNull(a.value(0)); });
  addFunction(e, QStringLiteral("function VarToDateTime(var V: Variant): TDateTime"), none,
              [](KvScriptCallArgs& a) -> QVariant { return dateValue(kvVarToDateTime(a.value(0))); });
  addFunction(e, QStringLiteral("function YearOf(const AValue: TDateTime): Word"), date,
              [](KvScriptCallArgs& a) -> QVariant { return kvDateOf(dateTime(a, 0)).year(); });
}

}  // namespace KvDateFunctions
