#pragma once
// Recurrence of scheduler events: an iCalendar RRULE ("FREQ=WEEKLY;BYDAY=MO")
// read, written and expanded by libical. Times are wall-clock times without
// a zone, so an event at 10:00 stays at 10:00 across a change of daylight
// saving time.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

struct KvRecurrenceRule {
  enum Frequency { None, Daily, Weekly, Monthly, Yearly };
  Frequency frequency = None;
  int interval = 1;
  int weekDays = 0;  // weekly: bit 0 Monday ... bit 6 Sunday (none: the start's day)
  int count = 0;     // 0: no count
  QDate until;       // invalid: no end date

  bool isRule() const { return frequency != None; }
  // The RRULE text ("FREQ=DAILY;INTERVAL=2;COUNT=5"); empty for None.
  QString toRRule() const;
  // Frequency None for a text that is no rule libical reads.
  static KvRecurrenceRule fromRRule(const QString& text);
  bool operator==(const KvRecurrenceRule&) const = default;
};

namespace KvRecurrence {

struct Occurrence {
  int index;  // 0 for the pattern's own start
  QDateTime start;
};

// The occurrences of the rule for a pattern that starts at `first` and lasts
// `durationSecs`, that overlap [from, to). A text that is no rule gives
// nothing. At most `limit` occurrences are looked at.
QList<Occurrence> expand(const QString& rrule, const QDateTime& first, qint64 durationSecs, const QDateTime& from,
                         const QDateTime& to, int limit = 200000);

}  // namespace KvRecurrence
