#pragma once
// The holidays the scheduler views show: locations, each with dated holidays.

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

struct KvHoliday {
  QDate date;
  QString text;
};

struct KvHolidayLocation {
  QString name;
  bool visible = false;
  QList<KvHoliday> holidays;
};

class KvSchedulerHolidays {
 public:
  QList<KvHolidayLocation>& Locations() { return locations_; }
  const QList<KvHolidayLocation>& Locations() const { return locations_; }
  KvHolidayLocation& AddLocation(const QString& name);
  void Clear() { locations_.clear(); }
  // Every holiday of the visible locations.
  int HolidayCount() const;

 private:
  QList<KvHolidayLocation> locations_;
};
