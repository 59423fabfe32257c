/*
 * Keeps a list of holiday locations and counts the holidays of the visible ones.
 */
#include "platform/widgets/scheduler/KvSchedulerHolidays.h"

// The reference holds only until the list next changes.
KvHolidayLocation& KvSchedulerHolidays::AddLocation(const QString& name) {
  locations_.append(KvHolidayLocation{name, false, {}});
  return locations_.last();
}

int KvSchedulerHolidays::HolidayCount() const {
  int n = 0;
  for (const KvHolidayLocation& l : locations_)
    if (l.visible) n += static_cast<int>(l.holidays.size());
  return n;
}
