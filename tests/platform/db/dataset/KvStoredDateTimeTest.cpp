// Date-times read from the store are local wall times: every value keeps its
// date and time, across a change of the zone's offset, in the hour the clock
// skips and in the hour it repeats; where the wall time exists once, the
// instant and the offset are the ones QDateTime(date, time) gives, whether
// the value was built the slow way (a day seen once, a day with a change of
// the offset) or from the cached offset of its day.

#include "platform/db/dataset/KvRowStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Sets TZ for one test (the C library reads it again at tzset) and puts the old one back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ZoneScope() {
    if (m_hadOld) qputenv("TZ", m_old);
    else qunsetenv("TZ");
    tzset();
  }

 private:
  QByteArray m_old;
  bool m_hadOld;
};

qint64 stored(int y, int mo, int d, int h, int mi) {
  return KvRowStore::toStoredDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

TEST(KvStoredDateTime, WallTimesSurviveOffsetChangesGapsAndFolds) {
  if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Warsaw"))) GTEST_SKIP() << "no zone data";
  ZoneScope zone(":Europe/Warsaw");
  const struct {
    int y, mo, d, h, mi;
    bool once;  // the wall time exists exactly once
  } cases[] = {
      {2024, 1, 15, 12, 0, true},   {2024, 7, 15, 12, 0, true},   // winter, then summer: the offset changes
      {2024, 1, 15, 12, 1, true},   {2024, 3, 31, 1, 59, true},   // before the spring gap
      {2024, 3, 31, 2, 30, false},  {2024, 3, 31, 3, 0, true},    // in the gap, after it
      {2024, 10, 27, 2, 30, false}, {2024, 10, 27, 3, 30, true},  // the repeated hour, after it
      {1969, 12, 31, 23, 59, true}, {2024, 2, 29, 23, 59, true},  // before 1970; a leap day
  };
  for (int pass = 0; pass < 3; ++pass) {  // first sight of each day, then from its cached offset
    for (const auto& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1-%2-%3 %4:%5").arg(c.y).arg(c.mo).arg(c.d).arg(c.h).arg(c.mi).toStdString());
      const QDateTime got = KvRowStore::fromStoredDateTime(stored(c.y, c.mo, c.d, c.h, c.mi));
      EXPECT_TRUE(got.isValid());
      EXPECT_EQ(got.date(), QDate(c.y, c.mo, c.d));
      EXPECT_EQ(got.time(), QTime(c.h, c.mi));
      if (c.once) {
        const QDateTime local(QDate(c.y, c.mo, c.d), QTime(c.h, c.mi));
        EXPECT_EQ(got.toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
        EXPECT_EQ(got.offsetFromUtc(), local.offsetFromUtc());
        EXPECT_EQ(got, local);
        EXPECT_EQ(got.toLocalTime().time(), QTime(c.h, c.mi));
      }
    }
  }
}

// Every minute of a winter day, a summer day and the two days the clock
// changes, read twice: the same values as QDateTime(date, time).
TEST(KvStoredDateTime, EveryMinuteOfTheChangeDaysMatchesLocalTime) {
  if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Warsaw"))) GTEST_SKIP() << "no zone data";
  ZoneScope zone(":Europe/Warsaw");
  for (const QDate day : {QDate(2024, 1, 15), QDate(2024, 3, 31), QDate(2024, 7, 15), QDate(2024, 10, 27)}) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int minute = 0; minute < 24 * 60; ++minute) {
        const QTime t(minute / 60, minute % 60);
        const QDateTime got = KvRowStore::fromStoredDateTime(stored(day.year(), day.month(), day.day(), t.hour(), t.minute()));
        ASSERT_EQ(got.date(), day) << t.toString().toStdString();
        ASSERT_EQ(got.time(), t) << day.toString().toStdString();
        const QDateTime local(day, t);
        // The hour the clock repeats may be either of its instants; the skipped one has none.
        if (local.isValid() && !(day == QDate(2024, 10, 27) && t.hour() == 2))
          ASSERT_EQ(got.toMSecsSinceEpoch(), local.toMSecsSinceEpoch()) << day.toString().toStdString() << " " << t.toString().toStdString();
      }
    }
  }
}

// The cached offsets follow a change of TZ.
TEST(KvStoredDateTime, AChangeOfTheZoneIsSeen) {
  if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Warsaw"))) GTEST_SKIP() << "no zone data";
  const qint64 summerNoon = stored(2024, 7, 15, 12, 0);
  {
    ZoneScope zone(":Europe/Warsaw");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(KvRowStore::fromStoredDateTime(summerNoon).offsetFromUtc(), 7200);
  }
  {
    ZoneScope zone(":America/New_York");
    for (int i = 0; i < 3; ++i) {
      const QDateTime got = KvRowStore::fromStoredDateTime(summerNoon);
      EXPECT_EQ(got.offsetFromUtc(), -4 * 3600);
      EXPECT_EQ(got.time(), QTime(12, 0));
    }
  }
  {
    ZoneScope zone("UTC0");
    EXPECT_EQ(KvRowStore::fromStoredDateTime(summerNoon).offsetFromUtc(), 0);
    EXPECT_EQ(KvRowStore::fromStoredDateTime(summerNoon).offsetFromUtc(), 0);
  }
}

}  // namespace
