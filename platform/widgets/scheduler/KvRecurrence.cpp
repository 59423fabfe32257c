/*
 * Turns recurrence rules into RRULE text and back, and into dated occurrences, with libical doing
 * the parsing and the calendar arithmetic. One helper first frees the text of its optional prefix.
 * Expansion uses the rule parser only as a gate and then walks libical's own iterator over the
 * full text, so parts of a rule that the struct cannot hold still take effect.
 */
#include "platform/widgets/scheduler/KvRecurrence.h"

#include <libical/ical.h>

namespace {

// The index is the bit number in weekDays, so Monday must stay first.
const char* const kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

icaltimetype toIcal(const QDateTime& t) {
  icaltimetype r = icaltime_null_time();
  r.year = t.date().year();
  r.month = t.date().month();
  r.day = t.date().day();
  r.hour = t.time().hour();
  r.minute = t.time().minute();
  r.second = t.time().second();
  r.is_date = 0;
  return r;
}

QDateTime fromIcal(const icaltimetype& t) { return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)); }

QString stripped(const QString& text) {
  QString s = text.trimmed();
  if (s.startsWith(QLatin1String("RRULE:"), Qt::CaseInsensitive)) s = s.mid(6);
  return s;
}

}  // namespace

QString KvRecurrenceRule::toRRule() const {
  static const char* const freq[] = {"", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
  if (frequency == None) return {};
  QString s = QStringLiteral("FREQ=") + QLatin1String(freq[frequency]);
  if (interval > 1) s += QStringLiteral(";INTERVAL=%1").arg(interval);
  // A mask of 5 has bits 0 and 2 set and gives ";BYDAY=MO,WE".
  if (frequency == Weekly && weekDays) {
    QStringList days;
    for (int i = 0; i < 7; ++i)
      if (weekDays & (1 << i)) days << QLatin1String(kDays[i]);
    s += QStringLiteral(";BYDAY=") + days.join(QLatin1Char(','));
  }
  // COUNT goes first because a rule may carry COUNT or UNTIL but not both. UNTIL names the last
  // second of its day, so occurrences on that day still belong to the series.
  if (count > 0) s += QStringLiteral(";COUNT=%1").arg(count);
  else if (until.isValid()) s += QStringLiteral(";UNTIL=") + until.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("T235959");
  return s;
}

KvRecurrenceRule KvRecurrenceRule::fromRRule(const QString& text) {
  KvRecurrenceRule r;
  const QString s = stripped(text);
  if (!s.startsWith(QLatin1String("FREQ="), Qt::CaseInsensitive) && !s.contains(QLatin1String(";FREQ="), Qt::CaseInsensitive))
    return r;
  icalerror_clear_errno();
  const icalrecurrencetype rec = icalrecurrencetype_from_string(s.toLatin1().constData());
  icalerror_clear_errno();
  switch (rec.freq) {
    case ICAL_DAILY_RECURRENCE: r.frequency = Daily; break;
    case ICAL_WEEKLY_RECURRENCE: r.frequency = Weekly; break;
    case ICAL_MONTHLY_RECURRENCE: r.frequency = Monthly; break;
    case ICAL_YEARLY_RECURRENCE: r.frequency = Yearly; break;
    default: return r;
  }
  r.interval = qMax<int>(1, rec.interval);
  for (int i = 0; i < ICAL_BY_DAY_SIZE && rec.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    // Only the weekday is kept, so "2MO" and "MO" both set bit 0. Sunday, 1, gives (1 + 5) % 7 =
    // 6.
    const icalrecurrencetype_weekday d = icalrecurrencetype_day_day_of_week(rec.by_day[i]);
    // libical counts Sunday as 1.
    const int monday0 = (static_cast<int>(d) + 5) % 7;
    if (d != ICAL_NO_WEEKDAY) r.weekDays |= 1 << monday0;
  }
  r.count = rec.count;
  if (!icaltime_is_null_time(rec.until)) r.until = QDate(rec.until.year, rec.until.month, rec.until.day);
  return r;
}

QList<KvRecurrence::Occurrence> KvRecurrence::expand(const QString& rrule, const QDateTime& first, qint64 durationSecs,
                                                      const QDateTime& from, const QDateTime& to, int limit) {
  QList<Occurrence> out;
  const QString s = stripped(rrule);
  if (KvRecurrenceRule::fromRRule(s).frequency == KvRecurrenceRule::None || !first.isValid()) return out;
  icalerror_clear_errno();
  const icalrecurrencetype rec = icalrecurrencetype_from_string(s.toLatin1().constData());
  icalrecur_iterator* it = icalrecur_iterator_new(rec, toIcal(first));
  icalerror_clear_errno();
  if (!it) return out;
  const QDateTime lastStart = to;
  int index = 0;
  // The index also counts occurrences before `from`, so an occurrence has the same number whatever
  // window is asked for.
  for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && index < limit;
       t = icalrecur_iterator_next(it), ++index) {
    const QDateTime start = fromIcal(t);
    // Starts come in ascending order, so nothing later can fit.
    if (start >= lastStart) break;
    // The minimum of one second lets an event of no length that starts exactly at `from` count as
    // inside.
    if (start.addSecs(qMax<qint64>(durationSecs, 1)) > from) out.append(Occurrence{index, start});
  }
  icalrecur_iterator_free(it);
  return out;
}
