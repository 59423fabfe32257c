#include "platform/base/KvLocalDateTime.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include <unistd.h>  // environ

namespace {

constexpr qint64 kMsPerDay = 86400000;
// A day is checked at this spacing: the zone data holds no two changes of the
// offset this close together that would cancel out.
constexpr qint64 kMsPerCheck = 3 * 3600000;
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr int kNoOffset = std::numeric_limits<int>::min();

qint64 floorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// QDateTime(date, time) in local time; a wall time the zone skips keeps its date and time.
QDateTime slowLocal(qint64 wall) {
  const qint64 day = floorDiv(wall, kMsPerDay);
  const QDate date = QDate::fromJulianDay(day + kUnixEpochJulianDay);
  const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(wall - day * kMsPerDay));
  QDateTime dt(date, time);
  if (!dt.isValid()) return QDateTime(date, time, Qt::UTC);
  return dt;
}

// The local zone's offset from UTC in seconds at an instant.
int offsetAt(qint64 utcMs) {
  const auto t = static_cast<time_t>(floorDiv(utcMs, 1000));
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return kNoOffset;
  return static_cast<int>(tm.tm_gmtoff);
}

// The one offset the zone keeps over the whole wall day `day` (days since
// 1970-01-01), or kNoOffset when the offset changes during it.
int dayOffset(qint64 day) {
  const qint64 start = day * kMsPerDay;
  const int first = offsetAt(start);
  if (first == kNoOffset) return kNoOffset;
  const int off = offsetAt(start - first * 1000LL);
  if (off == kNoOffset) return kNoOffset;
  const qint64 from = start - off * 1000LL;
  for (qint64 t = from; t <= from + kMsPerDay; t += kMsPerCheck)
    if (offsetAt(t) != off) return kNoOffset;
  return off;
}

struct DayEntry {
  qint64 day = std::numeric_limits<qint64>::min();
  int offset = kNoOffset;
  bool checked = false;
};

class ZoneCache {
 public:
  QDateTime build(qint64 wall) {
    followZone();
    const qint64 day = floorDiv(wall, kMsPerDay);
    DayEntry& e = m_days[static_cast<std::size_t>(day) & (m_days.size() - 1)];
    if (e.day != day) {
      // A day seen once is built the slow way: checking it costs more than one value.
      e = DayEntry{day, kNoOffset, false};
      return slowLocal(wall);
    }
    if (!e.checked) {
      e.offset = dayOffset(day);
      e.checked = true;
    }
    if (e.offset == kNoOffset) return slowLocal(wall);
    return QDateTime::fromMSecsSinceEpoch(wall - e.offset * 1000LL, Qt::OffsetFromUTC, e.offset);
  }

 private:
  // Forgets every day when TZ changed since the last value. The environment
  // is searched again only when its entries moved (setenv and unsetenv put a
  // new entry in place or shift the array): the array, its last entry and
  // the TZ entry are the ones seen the last time.
  void followZone() {
    char** env = environ;
    if (m_known && env && env == m_env && env[m_count] == nullptr && (m_count == 0 || env[m_count - 1] == m_last) &&
        (m_slot < 0 || env[m_slot] == m_slotText))
      return;
    m_env = env;
    m_count = 0;
    m_slot = -1;
    for (; env && env[m_count]; ++m_count)
      if (std::strncmp(env[m_count], "TZ=", 3) == 0) m_slot = m_count;
    m_last = m_count > 0 ? env[m_count - 1] : nullptr;
    m_slotText = m_slot >= 0 ? env[m_slot] : nullptr;
    const char* tz = m_slot >= 0 ? m_slotText + 3 : nullptr;
    if (m_known && (tz != nullptr) == m_tzSet && (!tz || m_tz == tz)) return;
    m_known = true;
    m_tzSet = tz != nullptr;
    m_tz = tz ? tz : "";
    m_days.fill(DayEntry{});
    tzset();
  }

  char** m_env = nullptr;
  std::ptrdiff_t m_count = 0;
  std::ptrdiff_t m_slot = -1;
  const char* m_last = nullptr;
  const char* m_slotText = nullptr;
  bool m_known = false;
  bool m_tzSet = false;
  std::string m_tz;
  std::array<DayEntry, 512> m_days{};
};

}  // namespace

QDateTime kvLocalDateTime(qint64 wallMsecs) {
  static thread_local ZoneCache cache;
  return cache.build(wallMsecs);
}
