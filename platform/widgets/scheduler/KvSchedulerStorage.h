#pragma once
// The events of a scheduler, read from the rows of a data set and written
// back through it. Each of the 23 storage fields (Start, Finish, Caption ...)
// is mapped to a data-set field by name; an empty name leaves it unmapped,
// and without Start or Finish there are no events.
//
// Row values: LabelColor a TColor; State 0 free, 1 tentative, 2 busy, 3 away;
// Options bit 0 all day; EventType 0 simple, 1 pattern, 2 occurrence, 3 a
// deleted and 4 a changed occurrence of the pattern ParentID at
// RecurrenceIndex; RecurrenceInfo an iCalendar RRULE (a text that is no rule
// shows the pattern once and is never rewritten); TaskLinksField a
// comma-separated list of event ids. Reminder, actual and task fields are
// kept as they are.
//
// The rows are read without moving the data set's cursor; writing moves it
// to the row written and posts.

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>

class KvSchedulerHolidays;

struct KvSchedulerEvent {
  enum Type { Simple = 0, Pattern = 1, Occurrence = 2, DeletedOccurrence = 3, ChangedOccurrence = 4 };
  enum State { Free = 0, Tentative = 1, Busy = 2, Away = 3 };
  static constexpr int kAllDay = 1;

  int row = -1;  // store row of the data set (-1: not stored yet)
  QVariant id;
  QDateTime start, finish;
  QString caption, location, message;
  QColor labelColor;  // invalid: none
  int state = Busy;
  int options = 0;
  int type = Simple;
  QVariant parentId;
  int recurrenceIndex = -1;
  QString recurrenceInfo;
  QVariant resourceId;
  int taskComplete = 0, taskIndex = 0, taskStatus = 0;
  QVariantList taskLinks;

  bool allDay() const { return options & kAllDay; }
  void setAllDay(bool on) { options = on ? (options | kAllDay) : (options & ~kAllDay); }
};

// What the scheduler shows: an event, or one occurrence of a pattern.
struct KvSchedulerItem {
  int event = -1;  // index in events()
  QDateTime start, finish;
  int recurrenceIndex = -1;  // the occurrence of a pattern; -1 for a single event
  bool isOccurrence() const { return recurrenceIndex >= 0; }
  bool operator==(const KvSchedulerItem&) const = default;
};

class KvSchedulerStorage : public QObject, public KvDataLink {
  Q_OBJECT
 public:
  explicit KvSchedulerStorage(QObject* parent = nullptr);
  ~KvSchedulerStorage() override;

  // The 23 storage field names, in order.
  static const QStringList& FieldNames();
  // An unknown storage name raises nothing and does nothing.
  void setFieldName(const QString& storageField, const QString& dataField);
  QString fieldName(const QString& storageField) const;

  void setDataSource(KvDataSource* source) { KvDataLink::setDataSource(source); }
  void setHolidays(const KvSchedulerHolidays* holidays);
  const KvSchedulerHolidays* holidays() const { return holidays_; }
  // The holiday's name on the day (empty when it is none).
  QString holiday(const QDate& day) const;

  const QList<KvSchedulerEvent>& events() const;
  // Items overlapping [from, to): single events and the occurrences of
  // patterns (without their deleted occurrences), ordered by start.
  QList<KvSchedulerItem> items(const QDateTime& from, const QDateTime& to) const;
  // The days of [from, to] on which an item falls.
  QSet<QDate> busyDays(const QDate& from, const QDate& to) const;
  const KvSchedulerEvent& eventOf(const KvSchedulerItem& item) const { return events().at(item.event); }

  // Whether rows can be written now (a mapped Start and Finish, a data set
  // that can be modified).
  bool canWrite() const;
  // Appends an event; false when the data set refused.
  bool createEvent(const KvSchedulerEvent& values);
  // Writes every mapped field of the event's row.
  bool updateEvent(int event, const KvSchedulerEvent& values);
  // New times for an item: of the single event, of one occurrence (stored as
  // a changed occurrence) or of the whole series (the pattern moves by the
  // same distance).
  bool moveItem(const KvSchedulerItem& item, const QDateTime& start, const QDateTime& finish, bool series = false);
  // Deletes the single event, one occurrence (stored as a deleted
  // occurrence) or the series with its changed and deleted occurrences.
  bool deleteItem(const KvSchedulerItem& item, bool series = false);

 signals:
  void changed();

 protected:
  void activeChanged() override;
  void dataSetChanged() override;
  void recordChanged(KvField* field) override;

 private:
  KvField* field(int index) const;
  void reload() const;
  void notify();
  bool locateRow(int row);
  void writeValues(const KvSchedulerEvent& e);

  QString names_[23];
  const KvSchedulerHolidays* holidays_ = nullptr;
  mutable QList<KvSchedulerEvent> events_;
  mutable quint64 version_ = ~0ull;
  mutable const void* rowsOf_ = nullptr;
  bool writing_ = false;
};

// Whether two ranges overlap (touching ends do not).
bool kvSchedulerOverlaps(const QDateTime& aStart, const QDateTime& aFinish, const QDateTime& bStart,
                         const QDateTime& bFinish);
