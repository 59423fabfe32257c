#pragma once
// Global functions on dates, numbers and variants.

#include "platform/base/KvDateTime.h"

class KvScriptEngine;

namespace KvDateFunctions {
void install(KvScriptEngine& engine);

// Whole days and minutes between two moments (never negative), on the
// millisecond-rounded distance along the time line.
qint64 daysBetween(TDateTime a, TDateTime b);
qint64 minutesBetween(TDateTime a, TDateTime b);
// -1, 0 or 1; moments less than a millisecond apart are equal.
int compareDateTime(TDateTime a, TDateTime b);
TDateTime incDay(TDateTime value, qint64 days);
// Day clamped to the new month's length; the time of day kept.
TDateTime incMonth(TDateTime value, qint64 months);
TDateTime startOfTheMonth(TDateTime value);
TDateTime endOfTheMonth(TDateTime value);
TDateTime startOfTheYear(TDateTime value);
TDateTime endOfTheYear(TDateTime value);
}  // namespace KvDateFunctions
