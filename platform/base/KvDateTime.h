#pragma once
// Delphi's TDateTime: a double counting days since 1899-12-30, the time of
// day as the fraction. Before that day the integer part is negative and the
// fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00.
// Values carry no time zone; the Qt forms use the date and time as they are.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTime>

using TDateTime = double;

constexpr double kvMSecsPerDay = 86400000.0;

// Throws EKvConvertError for an invalid date or time.
TDateTime kvEncodeDate(int year, int month, int day);
TDateTime kvEncodeTime(int hour, int minute, int second, int msec);
TDateTime kvEncodeDateTime(const QDate& date, const QTime& time);

TDateTime kvDateTimeFromQt(const QDateTime& dt);  // local date and time of dt
TDateTime kvDateFromQt(const QDate& d);
TDateTime kvTimeFromQt(const QTime& t);

// Decoding rounds to the millisecond; EKvConvertError for values outside
// the years 1..9999 or not finite.
void kvDecodeDateTime(TDateTime value, QDate* date, QTime* time);
QDate kvDateOf(TDateTime value);
QTime kvTimeOf(TDateTime value);
QDateTime kvDateTimeToQt(TDateTime value);  // Qt::LocalTime

// Day of week as Delphi counts it: 1 = Sunday .. 7 = Saturday.
int kvDayOfWeek(TDateTime value);
