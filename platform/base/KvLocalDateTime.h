#pragma once
// Date-times of the local zone built from wall times, without asking the C
// library for every value.
//
// A wall time becomes a QDateTime that shows that date and time, is that
// instant and carries the local zone's offset at it (offsetFromUtc). Where
// the zone keeps one offset for the whole day around the value, the date-time
// is built from a cached offset (Qt::OffsetFromUTC, or Qt::UTC when the
// offset is zero); building a Qt::LocalTime value costs calls into the C
// library each time, which made reading date-times the largest part of
// reading a fetched row. Days that hold a change of the offset (the spring
// gap, the autumn fold) and days seen only once are built as before:
// QDateTime(date, time) in local time, and a wall time the zone skips keeps
// its date and time as UTC.
//
// The cache belongs to the thread. It sees a change of TZ (it compares the
// variable's text, and then calls tzset); a change of the file TZ names while
// the program runs is not seen, as with the C library.

#include <QtCore/QDateTime>

// `wallMsecs`: milliseconds from 1970-01-01 00:00 to the wall time, both read
// on the local clock.
QDateTime kvLocalDateTime(qint64 wallMsecs);
