/*
 * Keeps a cached list of events in step with a data set and writes changes back through it.
 * reload() rebuilds the cache when the row version or the row store differs; items() picks what
 * falls in a time window, expanding patterns on the way. Writes check canWrite(), fill the fields
 * and post with writing_ set, which keeps the data link's callbacks quiet, and then send one
 * changed(). An item's event number is an index into the cache, so it holds until the next
 * rebuild.
 */
#include "platform/widgets/scheduler/KvSchedulerStorage.h"

#include "platform/base/KvColor.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/scheduler/KvRecurrence.h"
#include "platform/widgets/scheduler/KvSchedulerHolidays.h"

#include <algorithm>

namespace {

// The order must match FieldNames(): one index serves for the storage name, the entry in names_
// and the field. fCount equals the size of names_.
enum F {
  fActualFinish, fActualStart, fCaption, fEventType, fFinish, fID, fLabelColor, fLocation, fMessage, fOptions,
  fParentID, fRecurrenceIndex, fRecurrenceInfo, fReminderDate, fReminderMinutesBeforeStart,
  fReminderResourcesData, fResourceID, fStart, fState, fTaskCompleteField, fTaskIndexField, fTaskLinksField,
  fTaskStatusField, fCount
};

QDateTime toDateTime(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
  return v.toDateTime();
}

// Ids are compared as text, so a number 7 matches a string "7". A null id matches nothing, not
// even another null.
bool sameId(const QVariant& a, const QVariant& b) {
  return a.isValid() && !a.isNull() && b.isValid() && !b.isNull() && a.toString() == b.toString();
}

// Clears the flag on leaving the scope, exceptions included. It does not restore an earlier value,
// so scopes on one flag must not nest.
struct FlagScope {
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
  bool& flag;
};

}  // namespace

bool kvSchedulerOverlaps(const QDateTime& aStart, const QDateTime& aFinish, const QDateTime& bStart,
                         const QDateTime& bFinish) {
  // Both tests are strict: 9:00-10:00 and 10:00-11:00 do not overlap, nor does an empty range at
  // the other's start.
  return aStart < bFinish && bStart < aFinish;
}

KvSchedulerStorage::KvSchedulerStorage(QObject* parent) : QObject(parent) { setVisualControl(false); }

KvSchedulerStorage::~KvSchedulerStorage() { KvDataLink::setDataSource(nullptr); }

const QStringList& KvSchedulerStorage::FieldNames() {
  static const QStringList names = {
      "ActualFinish", "ActualStart", "Caption", "EventType", "Finish", "ID", "LabelColor", "Location",
      "Message", "Options", "ParentID", "RecurrenceIndex", "RecurrenceInfo", "ReminderDate",
      "ReminderMinutesBeforeStart", "ReminderResourcesData", "ResourceID", "Start", "State",
      "TaskCompleteField", "TaskIndexField", "TaskLinksField", "TaskStatusField"};
  return names;
}

void KvSchedulerStorage::setFieldName(const QString& storageField, const QString& dataField) {
  const int i = int(FieldNames().indexOf(storageField));
  if (i < 0 || names_[i] == dataField) return;
  names_[i] = dataField;
  // The row version does not tell of a new mapping, so the cache is marked stale here.
  version_ = ~0ull;
  notify();
}

QString KvSchedulerStorage::fieldName(const QString& storageField) const {
  const int i = int(FieldNames().indexOf(storageField));
  return i < 0 ? QString() : names_[i];
}

// Keeps the pointer, not a copy: the object must outlive its use here, and later edits in it send
// no changed().
void KvSchedulerStorage::setHolidays(const KvSchedulerHolidays* holidays) {
  holidays_ = holidays;
  emit changed();
}

// The first match in a visible location wins. A holiday without text gives one space, which tells
// it from no holiday.
QString KvSchedulerStorage::holiday(const QDate& day) const {
  if (!holidays_) return {};
  for (const KvHolidayLocation& l : holidays_->Locations()) {
    if (!l.visible) continue;
    for (const KvHoliday& h : l.holidays)
      if (h.date == day) return h.text.isEmpty() ? QStringLiteral(" ") : h.text;
  }
  return {};
}

KvField* KvSchedulerStorage::field(int index) const {
  KvDataSet* ds = dataSet();
  if (!ds || !ds->active() || names_[index].isEmpty()) return nullptr;
  return ds->findField(names_[index]);
}

void KvSchedulerStorage::notify() { emit changed(); }

void KvSchedulerStorage::activeChanged() {
  version_ = ~0ull;
  if (!writing_) notify();
}

void KvSchedulerStorage::dataSetChanged() {
  if (!writing_) notify();
}

void KvSchedulerStorage::recordChanged(KvField*) {
  if (!writing_) notify();
}

const QList<KvSchedulerEvent>& KvSchedulerStorage::events() const {
  reload();
  return events_;
}

void KvSchedulerStorage::reload() const {
  KvDataSet* ds = dataSet();
  if (!ds || !ds->active() || !field(fStart) || !field(fFinish)) {
    events_.clear();
    version_ = ~0ull;
    return;
  }
  // Another row store could carry the same version number, so the address of the store is compared
  // as well.
  if (version_ == ds->rowsVersion() && rowsOf_ == ds->sharedRows().get()) return;
  ds->fetchAll();
  // Read after the fetch, so that rows just fetched do not make the new cache look stale.
  version_ = ds->rowsVersion();
  rowsOf_ = ds->sharedRows().get();
  events_.clear();
  KvField* f[fCount];
  for (int i = 0; i < fCount; ++i) f[i] = field(i);
  auto val = [&](int row, int i) { return f[i] ? ds->rowValue(row, f[i]) : QVariant(); };
  events_.reserve(int(ds->view().size()));
  for (int row : ds->view()) {
    KvSchedulerEvent e;
    e.row = row;
    e.id = val(row, fID);
    e.start = toDateTime(val(row, fStart));
    e.finish = toDateTime(val(row, fFinish));
    // Rows without a start are left out, so an index in events_ can differ from the place in the
    // view.
    if (!e.start.isValid()) continue;
    // A missing or earlier finish becomes the start, which keeps durations from going negative.
    if (!e.finish.isValid() || e.finish < e.start) e.finish = e.start;
    e.caption = val(row, fCaption).toString();
    e.location = val(row, fLocation).toString();
    e.message = val(row, fMessage).toString();
    const QVariant color = val(row, fLabelColor);
    if (!color.isNull() && color.isValid()) e.labelColor = kvColorToQColor(static_cast<TColor>(color.toLongLong()));
    const QVariant state = val(row, fState);
    if (!state.isNull() && state.isValid()) e.state = qBound(0, state.toInt(), 3);
    e.options = val(row, fOptions).toInt();
    e.type = qBound(0, val(row, fEventType).toInt(), 4);
    e.parentId = val(row, fParentID);
    const QVariant index = val(row, fRecurrenceIndex);
    e.recurrenceIndex = index.isNull() || !index.isValid() ? -1 : index.toInt();
    e.recurrenceInfo = val(row, fRecurrenceInfo).toString();
    e.resourceId = val(row, fResourceID);
    e.taskComplete = qBound(0, val(row, fTaskCompleteField).toInt(), 100);
    e.taskIndex = val(row, fTaskIndexField).toInt();
    e.taskStatus = val(row, fTaskStatusField).toInt();
    for (const QString& part : val(row, fTaskLinksField).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
      e.taskLinks << part.trimmed();
    events_.append(e);
  }
}

QList<KvSchedulerItem> KvSchedulerStorage::items(const QDateTime& from, const QDateTime& to) const {
  const QList<KvSchedulerEvent>& all = events();
  QList<KvSchedulerItem> out;
  // Occurrences stored on their own rows, by pattern id and index.
  QHash<QString, QSet<int>> exceptions;
  // Such a row takes the place of the generated occurrence. If a changed row has ParentID 7 and
  // index 2, the expansion of pattern 7 leaves out index 2, and the row itself is added below at
  // its own times.
  for (const KvSchedulerEvent& e : all)
    if ((e.type == KvSchedulerEvent::DeletedOccurrence || e.type == KvSchedulerEvent::ChangedOccurrence) &&
        e.recurrenceIndex >= 0 && e.parentId.isValid() && !e.parentId.isNull())
      exceptions[e.parentId.toString()].insert(e.recurrenceIndex);
  for (int i = 0; i < all.size(); ++i) {
    const KvSchedulerEvent& e = all[i];
    if (e.type == KvSchedulerEvent::DeletedOccurrence) continue;
    const qint64 duration = e.start.secsTo(e.finish);
    if (e.type == KvSchedulerEvent::Pattern && KvRecurrenceRule::fromRRule(e.recurrenceInfo).isRule()) {
      const QSet<int> skip = exceptions.value(e.id.toString());
      for (const KvRecurrence::Occurrence& o : KvRecurrence::expand(e.recurrenceInfo, e.start, duration, from, to)) {
        if (skip.contains(o.index)) continue;
        out.append(KvSchedulerItem{i, o.start, o.start.addSecs(duration), o.index});
      }
      continue;
    }
    // A single event, a stored occurrence, or a pattern whose rule cannot be read (shown once).
    const QDateTime end = e.finish > e.start ? e.finish : e.start.addSecs(1);
    // An event without length is tested as one second long; otherwise one at 9:00 would be missed
    // in a window starting at 9:00. The item keeps its real finish.
    if (kvSchedulerOverlaps(e.start, end, from, to)) out.append(KvSchedulerItem{i, e.start, e.finish, -1});
  }
  std::stable_sort(out.begin(), out.end(), [](const KvSchedulerItem& a, const KvSchedulerItem& b) {
    return a.start < b.start || (a.start == b.start && a.finish > b.finish);
  });
  return out;
}

QSet<QDate> KvSchedulerStorage::busyDays(const QDate& from, const QDate& to) const {
  QSet<QDate> days;
  for (const KvSchedulerItem& it : items(QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0)))) {
    // A finish at midnight does not touch the new day: 22:00 on the 10th to 0:00 on the 11th marks
    // just the 10th. Without length, an event at midnight keeps its day.
    const QDate last = it.finish > it.start && it.finish.time() == QTime(0, 0) ? it.finish.date().addDays(-1) : it.finish.date();
    for (QDate d = qMax(it.start.date(), from); d <= qMin(last, to); d = d.addDays(1)) days.insert(d);
  }
  return days;
}

bool KvSchedulerStorage::canWrite() const {
  KvDataSet* ds = dataSet();
  return ds && ds->canModify() && field(fStart) && field(fFinish) && !readOnly();
}

// Needs a data set. Turns the store row into its place in the view and moves the cursor there;
// record numbers start at 1. False when the view lacks the row or the cursor landed elsewhere.
bool KvSchedulerStorage::locateRow(int row) {
  KvDataSet* ds = dataSet();
  const std::vector<int>& view = ds->view();
  const auto it = std::find(view.begin(), view.end(), row);
  if (it == view.end()) return false;
  ds->setRecNo(int(it - view.begin()) + 1);
  return ds->activeRow() == row;
}

// The record must already be in edit or insert state, and the caller posts. Fields that are
// unmapped or cannot be modified are skipped.
void KvSchedulerStorage::writeValues(const KvSchedulerEvent& e) {
  auto put = [this](int i, const QVariant& v) {
    if (KvField* f = field(i); f && f->canModify()) f->setValue(v);
  };
  put(fStart, e.start);
  put(fFinish, e.finish);
  put(fCaption, e.caption);
  put(fLocation, e.location);
  put(fMessage, e.message);
  put(fLabelColor, e.labelColor.isValid() ? QVariant(qlonglong(kvColorFromQColor(e.labelColor))) : QVariant());
  put(fState, e.state);
  put(fOptions, e.options);
  put(fEventType, e.type);
  put(fParentID, e.parentId);
  put(fRecurrenceIndex, e.recurrenceIndex >= 0 ? QVariant(e.recurrenceIndex) : QVariant());
  // A recurrence text that is no rule is never rewritten.
  if (e.type != KvSchedulerEvent::Pattern || KvRecurrenceRule::fromRRule(e.recurrenceInfo).isRule() ||
      e.recurrenceInfo.isEmpty()) {
    if (KvField* f = field(fRecurrenceInfo); f && f->canModify() && f->asString() != e.recurrenceInfo)
      f->setValue(e.recurrenceInfo.isEmpty() ? QVariant() : QVariant(e.recurrenceInfo));
  }
  // Compared first, so a null that reads as 0 is not overwritten with 0.
  if (KvField* f = field(fTaskCompleteField); f && f->canModify() && f->value().toInt() != e.taskComplete)
    f->setValue(e.taskComplete);
}

bool KvSchedulerStorage::createEvent(const KvSchedulerEvent& values) {
  if (!canWrite()) return false;
  KvDataSet* ds = dataSet();
  {
    FlagScope scope(writing_);
    ds->append();
    try {
      writeValues(values);
      ds->post();
    } catch (...) {
      // The insert state may already be over when the exception arrives, so it is checked before
      // cancelling. The caller gets the exception, and no changed() is sent.
      if (ds->state() == dsInsert) ds->cancel();
      throw;
    }
  }
  notify();
  return true;
}

bool KvSchedulerStorage::updateEvent(int event, const KvSchedulerEvent& values) {
  // events() refreshes the cache, so events_ can be used directly below. The index decides the
  // row; values.row is ignored.
  if (!canWrite() || event < 0 || event >= events().size()) return false;
  KvDataSet* ds = dataSet();
  {
    FlagScope scope(writing_);
    if (!locateRow(events_[event].row)) return false;
    ds->edit();
    try {
      writeValues(values);
      ds->post();
    } catch (...) {
      if (ds->state() == dsEdit) ds->cancel();
      throw;
    }
  }
  notify();
  return true;
}

bool KvSchedulerStorage::moveItem(const KvSchedulerItem& item, const QDateTime& start, const QDateTime& finish,
                                  bool series) {
  if (item.event < 0 || item.event >= events().size()) return false;
  KvSchedulerEvent e = events_[item.event];
  if (!item.isOccurrence()) {
    e.start = start;
    e.finish = finish;
    return updateEvent(item.event, e);
  }
  if (series) {
    // The pattern moves by the distance the occurrence was dragged. If it starts on the 1st at
    // 9:00 and the occurrence of the 15th at 9:00 goes to the 16th at 10:00-11:30, the shift is 25
    // hours: the pattern now starts on the 2nd at 10:00 and lasts 90 minutes.
    const qint64 shift = item.start.secsTo(start);
    const qint64 duration = start.secsTo(finish);
    e.start = e.start.addSecs(shift);
    e.finish = e.start.addSecs(duration);
    return updateEvent(item.event, e);
  }
  // One occurrence: a changed occurrence of the pattern.
  KvSchedulerEvent changedOne = e;
  // The pattern's row stays untouched. The new row starts as a copy of its values, is tied to it
  // by id and index, and carries no rule.
  changedOne.type = KvSchedulerEvent::ChangedOccurrence;
  changedOne.parentId = e.id;
  changedOne.recurrenceIndex = item.recurrenceIndex;
  changedOne.recurrenceInfo.clear();
  changedOne.start = start;
  changedOne.finish = finish;
  return createEvent(changedOne);
}

bool KvSchedulerStorage::deleteItem(const KvSchedulerItem& item, bool series) {
  if (!canWrite() || item.event < 0 || item.event >= events().size()) return false;
  const KvSchedulerEvent e = events_[item.event];
  if (item.isOccurrence() && !series) {
    KvSchedulerEvent gone = e;
    gone.type = KvSchedulerEvent::DeletedOccurrence;
    gone.parentId = e.id;
    gone.recurrenceIndex = item.recurrenceIndex;
    gone.recurrenceInfo.clear();
    // The row needs a valid start, or reload() would pass over it and the occurrence would show
    // again.
    gone.start = item.start;
    gone.finish = item.finish;
    return createEvent(gone);
  }
  // The rows to delete: the event, and for a pattern its stored occurrences.
  QList<int> rows{e.row};
  // sameId() matches no nulls, so a pattern without an id takes no other rows with it.
  if (e.type == KvSchedulerEvent::Pattern)
    for (const KvSchedulerEvent& o : events_)
      if (o.row != e.row && sameId(o.parentId, e.id)) rows << o.row;
  KvDataSet* ds = dataSet();
  {
    FlagScope scope(writing_);
    // A deletion shifts places in the view, so each row is looked up again at its turn; one not
    // found is passed over.
    for (int row : rows)
      if (locateRow(row)) ds->deleteRecord();
  }
  notify();
  return true;
}
