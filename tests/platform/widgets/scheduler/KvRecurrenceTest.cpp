// Recurrence rules: what libical expands for the dates shown, the rule
// texts written, and the intersection rule.

#include "support/KvQStringPrinter.h"
#include "platform/widgets/scheduler/KvRecurrence.h"
#include "platform/widgets/scheduler/KvSchedulerStorage.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {
// Makes a local time, so its meaning depends on the time zone set by the test. The hour defaults
// to 10:00, also for the window limits in the tables below.
QDateTime at(int y, int m, int d, int h = 10, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// Writes each occurrence as index:start, for example "3:2026-01-23 10:00". The ends are left out,
// so these comparisons say nothing about length.
QStringList starts(const QList<KvRecurrence::Occurrence>& list) {
  QStringList out;
  for (const auto& o : list) out << QStringLiteral("%1:%2").arg(o.index).arg(o.start.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  return out;
}
}  // namespace

// Sets the time zone for the whole process, expands the rules in it, and puts the old zone back at
// the end for the tests that follow.
TEST(KvRecurrence, ExpandsEachKindForTheDatesShown) {
  // Polish time, so the last weekend of October 2026 changes the clocks.
  const QByteArray tz = qgetenv("TZ");
  qputenv("TZ", "Europe/Warsaw");
  // The C library keeps the zone it has read, so it is told to read TZ again after each change.
  tzset();
  // The window limits what is returned but not how it is counted. The Fridays from 2 January are
  // the 2nd, 9th, 16th, 23rd and 30th, so a window from the 20th starts with index 3.
  const struct {
    const char* rule;
    QDateTime first;
    QDateTime from, to;
    QStringList expected;
  } cases[] = {
      {"FREQ=DAILY;COUNT=3", at(2026, 12, 30), at(2026, 12, 1), at(2027, 2, 1),
       {"0:2026-12-30 10:00", "1:2026-12-31 10:00", "2:2027-01-01 10:00"}},
      {"FREQ=WEEKLY;BYDAY=MO,WE", at(2026, 12, 14), at(2026, 12, 14), at(2026, 12, 24),
       {"0:2026-12-14 10:00", "1:2026-12-16 10:00", "2:2026-12-21 10:00", "3:2026-12-23 10:00"}},
      // Only the days shown, with their index in the whole series.
      {"FREQ=WEEKLY;BYDAY=FR", at(2026, 1, 2), at(2026, 1, 20), at(2026, 2, 1), {"3:2026-01-23 10:00", "4:2026-01-30 10:00"}},
      {"FREQ=MONTHLY;UNTIL=20270415T235959", at(2027, 1, 15), at(2026, 1, 1), at(2028, 1, 1),
       {"0:2027-01-15 10:00", "1:2027-02-15 10:00", "2:2027-03-15 10:00", "3:2027-04-15 10:00"}},
      {"FREQ=YEARLY;INTERVAL=2;COUNT=3", at(2026, 5, 3), at(2020, 1, 1), at(2040, 1, 1),
       {"0:2026-05-03 10:00", "1:2028-05-03 10:00", "2:2030-05-03 10:00"}},
      {"RRULE:FREQ=DAILY;INTERVAL=3;COUNT=2", at(2026, 12, 1, 9, 30), at(2026, 12, 1), at(2026, 12, 31),
       {"0:2026-12-01 09:30", "1:2026-12-04 09:30"}},
      // Across the weekend the clocks go back, the wall-clock time stays.
      {"FREQ=DAILY;COUNT=3", at(2026, 10, 24, 10), at(2026, 10, 1), at(2026, 11, 1),
       {"0:2026-10-24 10:00", "1:2026-10-25 10:00", "2:2026-10-26 10:00"}},
      // Texts that are no rule.
      {"", at(2026, 1, 1), at(2026, 1, 1), at(2027, 1, 1), {}},
      {"<Recurrence binary=\"AAEC\"/>", at(2026, 1, 1), at(2026, 1, 1), at(2027, 1, 1), {}},
      {"FREQ=BIWEEKLY", at(2026, 1, 1), at(2026, 1, 1), at(2027, 1, 1), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // The length is given in seconds. A text that is no rule gives an empty list.
    const auto got = KvRecurrence::expand(QString::fromLatin1(c.rule), c.first, 3600, c.from, c.to);
    EXPECT_EQ(starts(got), c.expected);
  }
  // A daily rule without end over a year: one per day.
  EXPECT_EQ(KvRecurrence::expand(QStringLiteral("FREQ=DAILY"), at(2026, 1, 1), 1800, at(2026, 1, 1, 0), at(2027, 1, 1, 0)).size(), 365);
  // Each occurrence keeps its hour's length over the change.
  const auto october = KvRecurrence::expand(QStringLiteral("FREQ=DAILY;COUNT=3"), at(2026, 10, 24, 1), 3600, at(2026, 10, 1), at(2026, 11, 1));
  // Stops the test before the list is indexed.
  ASSERT_EQ(october.size(), 3);
  // Index 1 is 25 October, the day of the change; 01:00 comes before the clocks go back and stays
  // 01:00.
  EXPECT_EQ(october[1].start.time(), QTime(1, 0));
  // A null value means that TZ was not set at all, so it is removed again rather than set to an
  // empty text.
  if (tz.isNull()) qunsetenv("TZ");
  else qputenv("TZ", tz);
  tzset();
}

// Each pair is checked in both directions, so writing and parsing have to agree on one form of the
// text.
TEST(KvRecurrence, RuleTextsRoundTrip) {
  // The values are kind, interval, weekday bits, count and last day. Monday is bit 0, so 1 | 4 |
  // 64 is Monday, Wednesday and Sunday. An interval of 1, a count of 0 and a null date are left
  // out of the text. The last day is written with 23:59:59, which keeps its own occurrence in the
  // series.
  const struct {
    KvRecurrenceRule rule;
    const char* text;
  } cases[] = {
      {{KvRecurrenceRule::Daily, 1, 0, 0, {}}, "FREQ=DAILY"},
      {{KvRecurrenceRule::Weekly, 2, 1 | 4 | 64, 5, {}}, "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,SU;COUNT=5"},
      {{KvRecurrenceRule::Monthly, 1, 0, 0, QDate(2027, 6, 30)}, "FREQ=MONTHLY;UNTIL=20270630T235959"},
      {{KvRecurrenceRule::Yearly, 1, 0, 10, {}}, "FREQ=YEARLY;COUNT=10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rule.toRRule(), QString::fromLatin1(c.text));
    EXPECT_EQ(KvRecurrenceRule::fromRRule(QString::fromLatin1(c.text)), c.rule) << c.text;
  }
  // An unreadable text raises no error but gives a value that says it is no rule.
  EXPECT_FALSE(KvRecurrenceRule::fromRRule(QStringLiteral("co tydzień")).isRule());
  EXPECT_EQ(KvRecurrenceRule().toRRule(), QString());
}

// An end is not part of its event: 8 to 9 and 9 to 10 share only the moment 9:00 and do not
// overlap. The table has this from both sides, and one event lying wholly within the other.
TEST(KvSchedulerIntersection, TouchingEndsDoNotOverlap) {
  const struct {
    int a0, a1, b0, b1;
    bool overlap;
  } cases[] = {{8, 9, 9, 10, false}, {8, 10, 9, 11, true}, {9, 10, 8, 12, true}, {8, 9, 10, 11, false}, {10, 11, 8, 10, false}};
  for (const auto& c : cases)
    EXPECT_EQ(kvSchedulerOverlaps(at(2026, 1, 1, c.a0), at(2026, 1, 1, c.a1), at(2026, 1, 1, c.b0), at(2026, 1, 1, c.b1)),
              c.overlap)
        << c.a0 << "-" << c.a1 << " " << c.b0 << "-" << c.b1;
}
