/*
 * Converts between Qt dates and times and a double that counts days. Encoding takes a Julian day
 * difference from kDay0 and adds the time as a fraction of 86,400,000 milliseconds. Decoding goes
 * through kvDecodeDateTime, which checks the range, splits the double and rounds to milliseconds;
 * the other decoders call it for the part they need.
 */
#include "platform/base/KvDateTime.h"

#include "platform/base/KvError.h"

#include <cmath>

namespace {

const qint64 kDay0 = QDate(1899, 12, 30).toJulianDay();

TDateTime combine(qint64 days, double frac) {
  // The fraction always counts forward from midnight of the day.
  return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

}  // namespace

TDateTime kvEncodeDate(int year, int month, int day) {
  const QDate d(year, month, day);
  // QDate accepts years outside 1..9999, so the range is checked apart from validity.
  if (!d.isValid() || year < 1 || year > 9999)
    throw EKvConvertError(QStringLiteral("Nieprawidłowy argument przy kodowaniu daty"));
  return static_cast<double>(d.toJulianDay() - kDay0);
}

TDateTime kvEncodeTime(int hour, int minute, int second, int msec) {
  if (!QTime::isValid(hour, minute, second, msec))
    throw EKvConvertError(QStringLiteral("Nieprawidłowy argument przy kodowaniu czasu"));
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kvMSecsPerDay;
}

TDateTime kvEncodeDateTime(const QDate& date, const QTime& time) {
  if (!date.isValid()) throw EKvConvertError(QStringLiteral("Nieprawidłowy argument przy kodowaniu daty"));
  // An invalid time counts as midnight here, while kvTimeFromQt throws for one.
  const double frac = time.isValid() ? time.msecsSinceStartOfDay() / kvMSecsPerDay : 0.0;
  return combine(date.toJulianDay() - kDay0, frac);
}

TDateTime kvDateTimeFromQt(const QDateTime& dt) { return kvEncodeDateTime(dt.date(), dt.time()); }
TDateTime kvDateFromQt(const QDate& d) { return kvEncodeDateTime(d, QTime(0, 0)); }
TDateTime kvTimeFromQt(const QTime& t) {
  if (!t.isValid()) throw EKvConvertError(QStringLiteral("Nieprawidłowy argument przy kodowaniu czasu"));
  return t.msecsSinceStartOfDay() / kvMSecsPerDay;
}

void kvDecodeDateTime(TDateTime value, QDate* date, QTime* time) {
  // 1..9999 years: the same range Delphi accepts.
  if (!std::isfinite(value) || value <= -693594.0 || value >= 2958466.0)
    throw EKvConvertError(QStringLiteral("Nieprawidłowa wartość daty i czasu: %1").arg(value));
  double ip = 0;
  // modf gives both parts the sign of the value, so fabs restores a forward-counting time: -1.25
  // becomes day -1 and 0.25, or 06:00.
  const double frac = std::fabs(std::modf(value, &ip));
  qint64 days = static_cast<qint64>(ip);
  qint64 ms = std::llround(frac * kvMSecsPerDay);
  if (ms >= static_cast<qint64>(kvMSecsPerDay)) {
    ms -= static_cast<qint64>(kvMSecsPerDay);
    days += value < 0 ? -1 : 1;
  }
  if (date) *date = QDate::fromJulianDay(days + kDay0);
  if (time) *time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDate kvDateOf(TDateTime value) {
  QDate d;
  kvDecodeDateTime(value, &d, nullptr);
  return d;
}

QTime kvTimeOf(TDateTime value) {
  QTime t;
  kvDecodeDateTime(value, nullptr, &t);
  return t;
}

QDateTime kvDateTimeToQt(TDateTime value) {
  QDate d;
  QTime t;
  kvDecodeDateTime(value, &d, &t);
  return QDateTime(d, t);
}

// Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
int kvDayOfWeek(TDateTime value) { return kvDateOf(value).dayOfWeek() % 7 + 1; }
