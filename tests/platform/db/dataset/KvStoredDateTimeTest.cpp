// Date-times read from the store are local wall times: every value keeps its
// date and time, across a change of the zone's offset, in the hour the clock
// skips and in the hour it repeats; where the wall time exists once, the
// instant is the one QDateTime(date, time) gives.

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
  for (int pass = 0; pass < 2; ++pass) {  // the second pass starts with the offset of the last value
    for (const auto& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1-%2-%3 %4:%5").arg(c.y).arg(c.mo).arg(c.d).arg(c.h).arg(c.mi).toStdString());
      const QDateTime got = KvRowStore::fromStoredDateTime(stored(c.y, c.mo, c.d, c.h, c.mi));
      EXPECT_TRUE(got.isValid());
      EXPECT_EQ(got.date(), QDate(c.y, c.mo, c.d));
      EXPECT_EQ(got.time(), QTime(c.h, c.mi));
      if (c.once) {
        EXPECT_EQ(got.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(got.toMSecsSinceEpoch(), QDateTime(QDate(c.y, c.mo, c.d), QTime(c.h, c.mi)).toMSecsSinceEpoch());
      }
    }
  }
}

}  // namespace
