/*
 * Shows the events of a storage in six layouts and lets the user create, move, resize, edit and
 * delete them. The composite joins the storage, the month navigator and the view: days picked in
 * the navigator go to the view, which rounds them to its layout and hands the result back. The
 * view caches the rectangles of the shown items; a change of storage, range, scroll or size marks
 * that cache stale, and the next paint or hit test rebuilds it. Mouse, keyboard and menu act on
 * one selected item or one free slot, and write to the storage only after the permission checks.
 * The storage then reports the change, which closes the circle.
 */
#include "platform/widgets/scheduler/KvScheduler.h"

#include "platform/base/KvUiService.h"
#include "platform/widgets/scheduler/KvDateNavigator.h"
#include "platform/widgets/scheduler/KvSchedulerDialogs.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <algorithm>

using KvSchedulerUi::ViewType;

namespace {

const QColor kDefaultLabel(205, 222, 245);
const QColor kHolidayFill(255, 214, 214);
const QColor kTodayFill(255, 228, 160);
const QColor kGridLine(200, 200, 200);
const QColor kWorkFill(255, 255, 255);
const QColor kOffFill(245, 245, 240);
// The step of a drag in the Day and TimeGrid views, and the length of a new timed event.
constexpr int kSnapMinutes = 30;
// Pixels for one hour, so a day in the TimeGrid view is 24 * 40 = 960 pixels wide.
constexpr int kTimeGridHour = 40;
constexpr int kMaxDays = 14;

QColor stateColor(int state) {
  switch (state) {
    case KvSchedulerEvent::Free: return QColor(255, 255, 255);
    case KvSchedulerEvent::Tentative: return QColor(150, 190, 240);
    case KvSchedulerEvent::Away: return QColor(130, 60, 160);
    default: return QColor(40, 90, 200);
  }
}

// Day names are Polish whatever the system locale is.
QString dayCaption(const QDate& d) {
  return QLocale(QLocale::Polish).toString(d, QStringLiteral("ddd d MMM"));
}

// Lanes for overlapping ranges: the lane of each and how many lanes the
// cluster it belongs to needs.
void assignLanes(const QList<std::pair<QDateTime, QDateTime>>& r, QList<int>& lane, QList<int>& lanes) {
  // The ranges must come in order of their start, because a cluster is closed as soon as one
  // starts at or after the end of all before it. For 9:00-11:00, 9:30-10:00 and 10:00-10:30 the
  // lanes are 0, 1 and 1, and each of the three gets a lane count of 2.
  const int n = int(r.size());
  lane = QList<int>(n, 0);
  lanes = QList<int>(n, 1);
  int clusterStart = 0;
  QDateTime clusterEnd;
  QList<QDateTime> laneEnds;
  // The number of lanes is known only when the cluster ends, so it is written back to all its
  // members then. That gives them equal widths.
  auto close = [&](int end) {
    for (int k = clusterStart; k < end; ++k) lanes[k] = int(laneEnds.size());
  };
  for (int i = 0; i < n; ++i) {
    if (i > 0 && r[i].first >= clusterEnd) {
      close(i);
      clusterStart = i;
      laneEnds.clear();
    }
    // The lowest lane that is free at this start is reused. An end equal to the start counts as
    // free, so events that follow each other directly share a lane.
    int l = 0;
    while (l < laneEnds.size() && laneEnds[l] > r[i].first) ++l;
    if (l == laneEnds.size()) laneEnds.append(r[i].second);
    else laneEnds[l] = r[i].second;
    lane[i] = l;
    // The cluster lasts until its latest finish, which need not be that of the last range: a long
    // event keeps later short ones in its cluster.
    if (i == clusterStart || r[i].second > clusterEnd) clusterEnd = r[i].second;
  }
  close(n);
}

}  // namespace

// ---- the composite ------------------------------------------------------------

KvScheduler::KvScheduler(QWidget* parent)
    : QWidget(parent), storage_(new KvSchedulerStorage(this)), navigator_(new KvDateNavigator(this)),
      view_(new KvSchedulerView(storage_, this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(navigator_);
  layout->addWidget(view_, 1);
  navigator_->setStorage(storage_);
  // Cached rectangles hold items that refer to events by index, so they must not outlive a change
  // of the storage. The navigator repaints too, for its bold days.
  connect(storage_, &KvSchedulerStorage::changed, this, [this] {
    view_->layoutValid_ = false;
    view_->update();
    navigator_->update();
  });
  connect(navigator_, &KvDateNavigator::datesSelected, this, [this](const QDate& a, const QDate& b) { selectDays(a, b); });
  // Runs after the wiring, so that the view and the navigator start on the same range.
  selectDays(QDate::currentDate(), QDate::currentDate());
}

KvScheduler::~KvScheduler() = default;

void KvScheduler::setViewType(ViewType type) { view_->setViewType(type); }
ViewType KvScheduler::viewType() const { return view_->viewType(); }
void KvScheduler::setNavigatorVisible(bool visible) { navigator_->setVisible(visible); }
// isHidden() rather than isVisible(), which would be false as long as the window itself has not
// been shown.
bool KvScheduler::navigatorVisible() const { return !navigator_->isHidden(); }
void KvScheduler::setOperations(const KvSchedulerUi::Operations& operations) { view_->setOperations(operations); }
const KvSchedulerUi::Operations& KvScheduler::operations() const { return view_->operations(); }
void KvScheduler::setGanttScales(const KvSchedulerUi::GanttScales& scales) { view_->setGanttScales(scales); }
const KvSchedulerUi::GanttScales& KvScheduler::ganttScales() const { return view_->ganttScales(); }

// The view goes first because it may widen or cut the range. In the Week view a click on a
// Wednesday comes back as Monday to Sunday, and that is what the navigator fills.
void KvScheduler::selectDays(const QDate& from, const QDate& to) {
  view_->selectDays(from, to);
  navigator_->setSelection(view_->firstDay(), view_->lastDay());
}

QDate KvScheduler::firstDay() const { return view_->firstDay(); }
QDate KvScheduler::lastDay() const { return view_->lastDay(); }
void KvScheduler::goToToday() { selectDays(QDate::currentDate(), QDate::currentDate()); }

QMenu* KvScheduler::createMenuAt(const QPoint& viewPos) {
  KvSchedulerView* v = view_;
  auto* menu = new QMenu(this);
  const KvSchedulerItem item = v->itemAt(viewPos);
  const QDateTime at = v->timeAt(viewPos);
  // Opening and deleting work on the selection, so the item under the pointer has to become the
  // selected one before the menu is used.
  if (item.event >= 0) v->selectItem(item);
  const KvSchedulerUi::Operations& o = v->operations();
  // The time is captured by value, since the action runs after this method has returned. Where the
  // point has no time, the new event starts at 8:00 on the first day.
  QAction* a = menu->addAction(QStringLiteral("Nowy termin"), this, [v, at] { v->createAt(at.isValid() ? at : QDateTime(v->firstDay(), QTime(8, 0))); });
  a->setEnabled(v->mayWrite() && o.creating);
  a = menu->addAction(QStringLiteral("Otwórz"), this, [v] { v->openSelected(); });
  // The dialog can also be opened just for viewing, so this does not depend on editing alone.
  a->setEnabled(item.event >= 0 && (o.dialogShowing || (o.dialogEditing && !o.readOnly)));
  a = menu->addAction(QStringLiteral("Usuń"), this, [v] { v->deleteSelected(); });
  a->setEnabled(item.event >= 0 && v->mayWrite() && o.deleting);
  menu->addSeparator();
  menu->addAction(QStringLiteral("Dzisiaj"), this, [this] { goToToday(); });
  return menu;
}

// ---- the view: range and geometry ------------------------------------------------------

KvSchedulerView::KvSchedulerView(KvSchedulerStorage* storage, QWidget* parent) : QWidget(parent), storage_(storage) {
  setFocusPolicy(Qt::StrongFocus);
  // Move events therefore arrive only while a button is held, which is all that dragging needs.
  setMouseTracking(false);
  setAutoFillBackground(false);
  first_ = last_ = QDate::currentDate();
}

void KvSchedulerView::setViewType(ViewType type) {
  type_ = type;
  // The grid opens at 8:00; scroll_ counts minutes from the start of the range.
  if (type == ViewType::TimeGrid) scroll_ = 8 * 60;
  // Each view type has its own rule for the range, so the current days are fitted again to the new
  // type.
  selectDays(first_, last_);
}

// The days may come in either order. Day and TimeGrid keep both ends up to a limit; the other
// types take only the earlier day and work out the end themselves.
void KvSchedulerView::selectDays(const QDate& from, const QDate& to) {
  QDate a = qMin(from, to), b = qMax(from, to);
  switch (type_) {
    case ViewType::Day:
    case ViewType::TimeGrid:
      // With kMaxDays at 14, a range from the 1st to the 20th is cut to the 1st to the 14th.
      if (a.daysTo(b) >= kMaxDays) b = a.addDays(kMaxDays - 1);
      break;
    case ViewType::Week:
      // dayOfWeek() is 1 for Monday, so a Wednesday goes back 1 - 3 = -2 days.
      a = a.addDays(1 - a.dayOfWeek());
      b = a.addDays(6);
      break;
    case ViewType::Weeks:
      // Six full weeks from the Monday on or before the 1st hold any month. For March 2024, which
      // starts on a Friday, this gives 26 February to 7 April.
      a = QDate(a.year(), a.month(), 1);
      a = a.addDays(1 - a.dayOfWeek());
      b = a.addDays(41);
      break;
    case ViewType::Year:
      a = QDate(a.year(), 1, 1);
      b = QDate(a.year(), 12, 31);
      break;
    case ViewType::Gantt:
      a = QDate(a.year(), a.month(), 1);
      // As many days as it takes to fill the width, rounded up, and at least one. A width of 1000
      // with units of 24 gives 1023 / 24 = 42 days.
      b = a.addDays(qMax(1, (width() + gantt_.minorUnitWidth - 1) / qMax(1, gantt_.minorUnitWidth)) - 1);
      break;
  }
  first_ = a;
  last_ = b;
  layoutValid_ = false;
  update();
  emit rangeChanged();
}

QDateTime KvSchedulerView::rangeStart() const { return QDateTime(first_, QTime(0, 0)); }
// Midnight after the last day, so the range is half open and includes the whole last day.
QDateTime KvSchedulerView::rangeEnd() const { return QDateTime(last_.addDays(1), QTime(0, 0)); }

int KvSchedulerView::columnCount() const { return int(first_.daysTo(last_)) + 1; }

void KvSchedulerView::resizeEvent(QResizeEvent*) {
  // The number of Gantt days depends on the width. first_ is already the first of a month here, so
  // the start stays and only the end moves.
  if (type_ == ViewType::Gantt) selectDays(first_, last_);
  layoutValid_ = false;
}

void KvSchedulerView::setScrollMinutes(int minutes) {
  // The minutes that fit below the header and the all-day row, at kSlot pixels for each half hour.
  // They limit scrolling so that the day ends at the bottom edge; when everything fits, the limit
  // is 0.
  const int visible = (height() - kHeader - kAllDayRow) * 30 / kSlot;
  scroll_ = qBound(0, minutes, qMax(0, 24 * 60 - visible));
  layoutValid_ = false;
  update();
}

// Does not check that the day is in the range: a day outside it gets a column to the side of the
// visible ones.
QRect KvSchedulerView::dayColumn(const QDate& day) const {
  const int n = columnCount();
  const int i = int(first_.daysTo(day));
  const int w = qMax(1, (width() - kRuler) / n);
  return QRect(kRuler + i * w, kHeader, w, height() - kHeader);
}

QDateTime KvSchedulerView::ganttStart() const { return rangeStart(); }

QRect KvSchedulerView::dayRect(const QDate& day) const {
  // Days outside the range have no rectangle, so hit tests on them fail.
  if (day < first_ || day > last_) return {};
  const int i = int(first_.daysTo(day));
  switch (type_) {
    case ViewType::Day: {
      const QRect c = dayColumn(day);
      // Only the header cell. The whole column is given by dayColumn().
      return QRect(c.left(), 0, c.width(), kHeader);
    }
    case ViewType::Week: {
      const int w = width() / 7;
      return QRect(i * w, 0, w, height());
    }
    case ViewType::Weeks: {
      const int w = width() / 7, h = qMax(1, height() / 6);
      // Seven cells to a row: day 10, counted from 0, is in column 3 of row 1.
      return QRect((i % 7) * w, (i / 7) * h, w, h);
    }
    case ViewType::Year: {
      const int label = 60, w = qMax(1, (width() - label) / 31), h = qMax(1, (height() - kHeader) / 12);
      // One row for each month and one column for each day of the month, right of the month names.
      return QRect(label + (day.day() - 1) * w, kHeader + (day.month() - 1) * h, w, h);
    }
    case ViewType::TimeGrid:
      // scroll_ is in minutes and is turned into pixels here: 480 minutes shift the grid 480 * 40
      // / 60 = 320 pixels to the left.
      return QRect(i * 24 * kTimeGridHour - scroll_ * kTimeGridHour / 60, 0, 24 * kTimeGridHour, kHeader);
    case ViewType::Gantt:
      return QRect(i * gantt_.minorUnitWidth, kHeader, gantt_.minorUnitWidth, kHeader);
  }
  return {};
}

// The counterpart of pointOf(). An invalid result means that the point has no time, and the
// callers test for that.
QDateTime KvSchedulerView::timeAt(const QPoint& p) const {
  switch (type_) {
    case ViewType::Day: {
      if (p.x() < kRuler) return {};
      const QRect c = dayColumn(first_);
      const int col = (p.x() - kRuler) / qMax(1, c.width());
      if (col >= columnCount()) return {};
      const int top = kHeader + kAllDayRow;
      // The header and the all-day row stand for the day itself, at midnight.
      if (p.y() < top) return QDateTime(first_.addDays(col), QTime(0, 0));
      // With scroll_ at 480, a point two slots below the top gives 480 + 60 = 540 minutes, or
      // 9:00. The bound keeps a point below the grid at 23:59 of the same day.
      const int minutes = qBound(0, scroll_ + (p.y() - top) * 30 / kSlot, 24 * 60 - 1);
      return QDateTime(first_.addDays(col), QTime(0, 0)).addSecs(qint64(minutes) * 60);
    }
    case ViewType::Week:
    case ViewType::Weeks:
    case ViewType::Year:
      // Cells need not cover the whole widget. In the Year view the place of a 30 February belongs
      // to no day and gives an invalid time.
      for (QDate d = first_; d <= last_; d = d.addDays(1))
        if (dayRect(d).contains(p)) return QDateTime(d, QTime(0, 0));
      return {};
    case ViewType::TimeGrid: {
      // With scroll_ at 480, x = 100 adds 100 * 60 / 40 = 150 minutes and gives 10:30 on the first
      // day.
      const qint64 minutes = scroll_ + qint64(p.x()) * 60 / kTimeGridHour;
      const QDateTime t = rangeStart().addSecs(minutes * 60);
      return t < rangeEnd() ? t : QDateTime();
    }
    case ViewType::Gantt: {
      // With units of 24 pixels one pixel is an hour, so x = 36 is noon of the second day.
      const qint64 secs = qint64(p.x()) * 86400 / qMax(1, gantt_.minorUnitWidth);
      return ganttStart().addSecs(secs);
    }
  }
  return {};
}

// The point may lie outside the widget when the time is scrolled away; layoutItems() relies on
// that to drop what cannot be seen. In TimeGrid and Gantt, y is the middle of the first lane or
// row.
QPoint KvSchedulerView::pointOf(const QDateTime& t) const {
  switch (type_) {
    case ViewType::Day: {
      const QRect c = dayColumn(t.date());
      const int minutes = t.time().hour() * 60 + t.time().minute();
      return QPoint(c.left() + c.width() / 2, kHeader + kAllDayRow + (minutes - scroll_) * kSlot / 30);
    }
    case ViewType::Week:
    case ViewType::Weeks:
    case ViewType::Year:
      return dayRect(t.date()).center();
    case ViewType::TimeGrid:
      return QPoint(int((rangeStart().secsTo(t) / 60 - scroll_) * kTimeGridHour / 60), kHeader + kGanttRow / 2);
    case ViewType::Gantt:
      return QPoint(int(ganttStart().secsTo(t) * gantt_.minorUnitWidth / 86400), 2 * kHeader + kGanttRow / 2);
  }
  return {};
}

void KvSchedulerView::layoutItems() const {
  // Painting and hit tests all come through here, so they work on the same rectangles. Whatever
  // affects the geometry must clear layoutValid_, or both keep using the old ones.
  if (layoutValid_) return;
  layoutValid_ = true;
  shown_.clear();
  const QList<KvSchedulerItem> items = storage_->items(rangeStart(), rangeEnd());
  const auto& events = storage_->events();
  switch (type_) {
    case ViewType::Day: {
      QList<KvSchedulerItem> allDay;
      QHash<QDate, QList<KvSchedulerItem>> perDay;
      for (const KvSchedulerItem& it : items) {
        const KvSchedulerEvent& e = events[it.event];
        // All-day events and those of 24 hours or more go to the row on top; the rest is split
        // over the days touched. One from 22:00 to 0:00 gets no part on the second day, while an
        // event of no length at midnight keeps its place.
        if (e.allDay() || it.start.secsTo(it.finish) >= 86400) allDay << it;
        else
          for (QDate d = qMax(it.start.date(), first_); d <= qMin(it.finish.date(), last_); d = d.addDays(1))
            if (QDateTime(d, QTime(0, 0)) < it.finish || it.start == it.finish) perDay[d] << it;
      }
      for (int row = 0; row < allDay.size(); ++row) {
        const KvSchedulerItem& it = allDay[row];
        const QDate a = qMax(it.start.date(), first_);
        // A finish at midnight belongs to the day before: from the 3rd at 0:00 to the 5th at 0:00
        // covers the 3rd and the 4th.
        const QDate b = qMin(it.finish.time() == QTime(0, 0) && it.finish.date() > it.start.date() ? it.finish.date().addDays(-1)
                                                                                                   : it.finish.date(), last_);
        const QRect ca = dayColumn(a), cb = dayColumn(b);
        // Stacked in the all-day row, one line each (the row shows the first).
        const int h = kAllDayRow / qMax(1, int(allDay.size()));
        // The lines share the height of the row and get thinner with each event, but not below 4
        // pixels.
        shown_ << Shown{it, QRect(ca.left() + 2, kHeader + row * h + 1, cb.right() - ca.left() - 3, qMax(4, h - 2))};
      }
      const int top = kHeader + kAllDayRow;
      // The hash gives the days in no fixed order, which does no harm because each day is laid out
      // in its own column.
      for (auto dit = perDay.cbegin(); dit != perDay.cend(); ++dit) {
        const QDate d = dit.key();
        const QRect col = dayColumn(d);
        QList<std::pair<QDateTime, QDateTime>> ranges;
        for (const KvSchedulerItem& it : dit.value()) {
          // Each part is cut to its day and then counted as at least 30 minutes, so that lanes
          // match what is drawn. Events at 10:00-10:05 and 10:10-10:15 thus overlap and stand side
          // by side.
          const QDateTime s = qMax(it.start, QDateTime(d, QTime(0, 0)));
          const QDateTime f = qMin(it.finish, QDateTime(d.addDays(1), QTime(0, 0)));
          ranges << std::pair{s, qMax(f, s.addSecs(30 * 60))};
        }
        QList<int> lane, lanes;
        assignLanes(ranges, lane, lanes);
        for (int k = 0; k < dit.value().size(); ++k) {
          const int m0 = int(QDateTime(d, QTime(0, 0)).secsTo(ranges[k].first) / 60);
          const int m1 = int(QDateTime(d, QTime(0, 0)).secsTo(ranges[k].second) / 60);
          const int y0 = top + (m0 - scroll_) * kSlot / 30, y1 = top + (m1 - scroll_) * kSlot / 30;
          if (y1 < top || y0 > height()) continue;  // scrolled away
          // A strip at the right of the column stays uncovered, so the time beside an event can
          // still be clicked.
          const int w = (col.width() - 8) / lanes[k];
          shown_ << Shown{dit.value()[k], QRect(col.left() + 2 + lane[k] * w, y0 + 1, w - 1, qMax(6, y1 - y0 - 2))};
        }
      }
      break;
    }
    case ViewType::Week:
    case ViewType::Weeks:
    case ViewType::Year: {
      QHash<QDate, int> used;
      for (const KvSchedulerItem& it : items) {
        // The same midnight rule as for all-day events; the first test keeps an event of no length
        // at midnight on its own day.
        const QDate last = it.finish > it.start && it.finish.time() == QTime(0, 0) ? it.finish.date().addDays(-1) : it.finish.date();
        for (QDate d = qMax(it.start.date(), first_); d <= qMin(last, last_); d = d.addDays(1)) {
          const QRect box = dayRect(d);
          // The number of events already met on this day is the line of the next one. In the Year
          // view only the first event marks the day.
          const int n = used[d]++;
          if (type_ == ViewType::Year) {
            if (n == 0) shown_ << Shown{it, box.adjusted(1, 1, -1, -1)};
            continue;
          }
          const int headerH = type_ == ViewType::Week ? kHeader : 16;
          const QRect line(box.left() + 2, box.top() + headerH + 2 + n * kLine, box.width() - 4, kLine - 2);
          // Lines that would pass the bottom of the cell are left out, so such events cannot be
          // hit there either.
          if (line.bottom() <= box.bottom()) shown_ << Shown{it, line};
        }
      }
      break;
    }
    case ViewType::TimeGrid: {
      QList<std::pair<QDateTime, QDateTime>> ranges;
      // The minimum of 30 minutes applies here too, for the lanes as well as for the width.
      for (const KvSchedulerItem& it : items) ranges << std::pair{it.start, qMax(it.finish, it.start.addSecs(30 * 60))};
      QList<int> lane, lanes;
      assignLanes(ranges, lane, lanes);
      for (int k = 0; k < items.size(); ++k) {
        const int x0 = pointOf(ranges[k].first).x(), x1 = pointOf(ranges[k].second).x();
        if (x1 < 0 || x0 > width()) continue;
        shown_ << Shown{items[k], QRect(x0 + 1, kHeader + 2 + lane[k] * kGanttRow, qMax(4, x1 - x0 - 2), kGanttRow - 4)};
      }
      break;
    }
    case ViewType::Gantt: {
      QList<KvSchedulerItem> ordered = items;
      // Tasks go by their index and then by start. The sort is stable, so items equal in both keep
      // the order in which the storage gave them.
      std::stable_sort(ordered.begin(), ordered.end(), [&events](const KvSchedulerItem& a, const KvSchedulerItem& b) {
        const int ta = events[a.event].taskIndex, tb = events[b.event].taskIndex;
        return ta < tb || (ta == tb && a.start < b.start);
      });
      for (int row = 0; row < ordered.size(); ++row) {
        const int x0 = pointOf(ordered[row].start).x(), x1 = pointOf(ordered[row].finish).x();
        const int y = 2 * kHeader + row * kGanttRow;
        // Each item has a row of its own and rows only go down, so the rest is out of sight too.
        // Tasks left out here also get no link lines.
        if (y > height()) break;
        shown_ << Shown{ordered[row], QRect(x0, y + 4, qMax(4, x1 - x0), kGanttRow - 8)};
      }
      break;
    }
  }
}

QList<KvSchedulerView::Shown> KvSchedulerView::shownItems() const {
  layoutItems();
  return shown_;
}

KvSchedulerItem KvSchedulerView::itemAt(const QPoint& p) const {
  layoutItems();
  // Later items are painted over earlier ones, so the search runs backwards to find the one on
  // top.
  for (int i = int(shown_.size()) - 1; i >= 0; --i)
    if (shown_[i].rect.contains(p)) return shown_[i].item;
  return {};
}

QRect KvSchedulerView::itemRect(const KvSchedulerItem& item) const {
  layoutItems();
  // An event that spans several cells has a rectangle in each; the first one laid out is returned.
  for (const Shown& s : shown_)
    if (s.item == item) return s.rect;
  return {};
}

void KvSchedulerView::selectItem(const KvSchedulerItem& item) {
  selected_ = item;
  // An item and a free slot are not selected together: keyPressEvent() starts a new event only
  // when no item is selected.
  if (item.event >= 0) slot_ = QDateTime();
  update();
}

// ---- painting ------------------------------------------------------------------------

void KvSchedulerView::paintItem(QPainter& p, const KvSchedulerEvent& e, const KvSchedulerItem& it, const QRect& r) const {
  p.fillRect(r, e.labelColor.isValid() ? e.labelColor : kDefaultLabel);
  if (type_ == ViewType::Gantt) {
    // The completed part, darker.
    const int done = r.width() * e.taskComplete / 100;
    if (done > 0) p.fillRect(QRect(r.left(), r.top() + r.height() / 3, done, r.height() / 3), QColor(40, 90, 200));
  } else {
    // The stripe at the left shows the state; the text starts 8 pixels in to stay clear of it.
    p.fillRect(QRect(r.left(), r.top(), 5, r.height()), stateColor(e.state));
  }
  p.setPen(it == selected_ ? QPen(Qt::black, 2) : QPen(QColor(120, 140, 170)));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  QString text = e.caption;
  if (!e.location.isEmpty()) text += QStringLiteral(" (") + e.location + QLatin1Char(')');
  if (type_ == ViewType::Year) return;
  p.setPen(Qt::black);
  if (type_ == ViewType::Gantt) {
    // The caption stands to the right of the bar, so a short task can still be read.
    p.drawText(QRect(r.right() + 4, r.top() - 4, 400, r.height() + 8), Qt::AlignVCenter | Qt::AlignLeft, text);
    return;
  }
  if ((type_ == ViewType::Week || type_ == ViewType::Weeks) && !e.allDay())
    text = it.start.time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + text;
  p.drawText(r.adjusted(8, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

void KvSchedulerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kWorkFill);
  const QDate today = QDate::currentDate();
  p.setPen(kGridLine);
  QFont small = font();
  auto headerFill = [&](const QDate& d) {
    // A holiday takes precedence over today. The frame drawn at the end still marks today in that
    // case.
    if (!storage_->holiday(d).isEmpty()) return kHolidayFill;
    if (d == today) return kTodayFill;
    return QColor(235, 235, 235);
  };
  auto headerText = [&](const QDate& d, const QString& base) {
    const QString h = storage_->holiday(d).trimmed();
    return h.isEmpty() ? base : base + QStringLiteral(" - ") + h;
  };
  switch (type_) {
    case ViewType::Day: {
      const int top = kHeader + kAllDayRow;
      // Lines fall on half hours counted from midnight. With scroll_ at 495 the loop starts at
      // 480, which lies above the grid and is passed over, and 510 is the first one drawn.
      for (int m = scroll_ - scroll_ % 30; m < 24 * 60; m += 30) {
        const int y = top + (m - scroll_) * kSlot / 30;
        if (y > height()) break;
        if (y < top) continue;
        const bool work = m >= 8 * 60 && m < 17 * 60;
        p.fillRect(QRect(kRuler, y, width() - kRuler, kSlot), work ? kWorkFill : kOffFill);
        p.setPen(kGridLine);
        p.drawLine(kRuler, y, width(), y);
        if (m % 60 == 0) {
          p.setPen(Qt::black);
          p.drawText(QRect(0, y, kRuler - 4, kSlot), Qt::AlignRight | Qt::AlignTop, QStringLiteral("%1:00").arg(m / 60));
        }
      }
      for (QDate d = first_; d <= last_; d = d.addDays(1)) {
        const QRect h = dayRect(d);
        p.fillRect(h, headerFill(d));
        p.setPen(Qt::black);
        p.drawText(h, Qt::AlignCenter, headerText(d, dayCaption(d)));
        p.setPen(kGridLine);
        p.drawLine(h.left(), 0, h.left(), height());
      }
      // Painted after the slots and the day lines, so that it covers them; the all-day events come
      // on top of it later.
      p.fillRect(QRect(kRuler, kHeader, width() - kRuler, kAllDayRow), QColor(225, 232, 240));
      break;
    }
    case ViewType::Week:
    case ViewType::Weeks:
    case ViewType::Year: {
      if (type_ == ViewType::Year)
        for (int m = 1; m <= 12; ++m) {
          const QRect r = dayRect(QDate(first_.year(), m, 1));
          p.setPen(Qt::black);
          p.drawText(QRect(0, r.top(), 58, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QLocale(QLocale::Polish).standaloneMonthName(m, QLocale::ShortFormat));
        }
      for (QDate d = first_; d <= last_; d = d.addDays(1)) {
        const QRect box = dayRect(d);
        // The heights for Week and Weeks must match headerH in layoutItems(), or the events would
        // cover the day text.
        const int headerH = type_ == ViewType::Week ? kHeader : type_ == ViewType::Weeks ? 16 : box.height();
        p.fillRect(QRect(box.left(), box.top(), box.width(), headerH), headerFill(d));
        // first_ is at most six days before the 1st, so a week later is always in the month shown.
        // Days of the neighbouring months are greyed by comparing with it.
        if (type_ == ViewType::Weeks && d.month() != first_.addDays(7).month())
          p.fillRect(QRect(box.left(), box.top() + headerH, box.width(), box.height() - headerH), kOffFill);
        p.setPen(kGridLine);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (type_ != ViewType::Year) {
          p.setPen(Qt::black);
          p.drawText(QRect(box.left() + 2, box.top(), box.width() - 4, headerH), Qt::AlignVCenter | Qt::AlignLeft,
                     headerText(d, type_ == ViewType::Week ? dayCaption(d) : QString::number(d.day())));
        }
      }
      break;
    }
    case ViewType::TimeGrid: {
      for (QDate d = first_; d <= last_; d = d.addDays(1))
        for (int h = 0; h < 24; ++h) {
          const int x = pointOf(QDateTime(d, QTime(h, 0))).x();
          // Only hours that reach into the widget are drawn, as most of a range of several days is
          // off screen.
          if (x + kTimeGridHour < 0 || x > width()) continue;
          p.fillRect(QRect(x, 0, kTimeGridHour, kHeader), headerFill(d));
          p.setPen(kGridLine);
          p.drawLine(x, 0, x, height());
          p.setPen(Qt::black);
          p.drawText(QRect(x + 2, 0, kTimeGridHour - 2, kHeader), Qt::AlignVCenter, QStringLiteral("%1:00").arg(h));
        }
      break;
    }
    case ViewType::Gantt: {
      // Major scale: months; minor scale: days.
      for (QDate d = first_; d <= last_; d = d.addDays(1)) {
        const QRect day = dayRect(d);
        p.fillRect(day, headerFill(d));
        p.setPen(kGridLine);
        p.drawLine(day.left(), kHeader, day.left(), height());
        p.setPen(Qt::black);
        p.drawText(day, Qt::AlignCenter, QString::number(d.day()));
        // The month is named at its first day and also at the left edge.
        if (d.day() == 1 || d == first_) {
          const int x = day.left();
          p.drawText(QRect(x + 2, 0, 300, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
                     QLocale(QLocale::Polish).standaloneMonthName(d.month()) + QLatin1Char(' ') + QString::number(d.year()));
          if (gantt_.majorSeparatorWidth > 0) p.fillRect(QRect(x, 0, gantt_.majorSeparatorWidth, height()), kGridLine);
        }
      }
      break;
    }
  }
  // Items of the shown range only.
  layoutItems();
  const auto& events = storage_->events();
  // Counts only items that meet the widget, not everything that was laid out.
  paintedItems_ = 0;
  for (const Shown& s : shown_) {
    if (!s.rect.intersects(rect())) continue;
    paintItem(p, events[s.item.event], s.item, s.rect);
    ++paintedItems_;
  }
  if (type_ == ViewType::Gantt) {
    // Links: from the end of a task to the start of the task it names.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    // Ids are compared as text, so a number and its text form match. A link whose target is not
    // laid out draws nothing.
    for (const Shown& s : shown_)
      for (const QVariant& id : events[s.item.event].taskLinks)
        for (const Shown& t : shown_)
          if (events[t.item.event].id.toString() == id.toString()) {
            const QPoint a(s.rect.right(), s.rect.center().y()), b(t.rect.left(), t.rect.center().y());
            // The line leaves the bar 6 pixels to the right, runs to the height of the target and
            // then to its left edge, where two short strokes make the arrow head.
            QPainterPath path(a);
            path.lineTo(a.x() + 6, a.y());
            path.lineTo(a.x() + 6, b.y());
            path.lineTo(b);
            p.drawPath(path);
            p.drawLine(b, b + QPoint(-4, -3));
            p.drawLine(b, b + QPoint(-4, 3));
          }
  }
  if (slot_.isValid() && type_ == ViewType::Day) {
    const QPoint a = pointOf(slot_);
    const QRect c = dayColumn(slot_.date());
    // Half transparent, so the grid below stays visible.
    p.fillRect(QRect(c.left(), a.y(), c.width(), kSlot), QColor(60, 120, 220, 60));
  }
  // Today marked.
  if (today >= first_ && today <= last_) {
    // Drawn last, so nothing covers the frame. In the Day view it surrounds only the header cell.
    const QRect t = dayRect(today);
    p.setPen(QPen(QColor(220, 90, 0), 2));
    p.drawRect(t.adjusted(1, 1, -1, -1));
  }
}

// ---- operations --------------------------------------------------------------------

bool KvSchedulerView::mayWrite() const { return !ops_.readOnly && storage_->canWrite(); }

bool KvSchedulerView::overlapsOthers(const KvSchedulerItem& item, const QDateTime& start, const QDateTime& finish) const {
  // With intersection allowed, nothing counts as a conflict.
  if (ops_.intersection) return false;
  // The item itself is no conflict, nor is any other entry of the same event when it does not
  // recur. For an occurrence, the others of its series do count. An empty item, as for a new
  // event, excludes nothing.
  for (const KvSchedulerItem& o : storage_->items(start, finish))
    if (!(o == item) && !(o.event == item.event && item.event >= 0 && !item.isOccurrence()) &&
        kvSchedulerOverlaps(start, finish, o.start, o.finish))
      return true;
  return false;
}

bool KvSchedulerView::moveTo(const KvSchedulerItem& item, const QDateTime& start, const QDateTime& finish) {
  // The checks are repeated here, so the result does not depend on the caller having made them. A
  // refusal is silent; only an exception from the storage is shown to the user.
  if (!mayWrite() || item.event < 0 || finish < start) return false;
  if (overlapsOthers(item, start, finish)) return false;
  try {
    return storage_->moveItem(item, start, finish, false);
  } catch (const std::exception& e) {
    KvUiService::instance().messageDialog(QString::fromUtf8(e.what()), mtError, kvButtons({mbOK}), mbOK);
    return false;
  }
}

bool KvSchedulerView::editDialog(KvSchedulerEvent& e, bool readOnly, bool isNew) {
  KvSchedulerEventDialog dialog(this);
  dialog.setEvent(e);
  dialog.setReadOnly(readOnly);
  // Recurrence is offered for new, simple and pattern events; other types cannot be given a rule.
  dialog.setRecurrenceAllowed(ops_.recurrence && !readOnly && (isNew || e.type == KvSchedulerEvent::Simple ||
                                                              e.type == KvSchedulerEvent::Pattern));
  // The event is written back only after an accepted, writable dialog, so on false the caller's
  // copy is unchanged.
  if (dialog.run() != QDialog::Accepted || readOnly) return false;
  e = dialog.event();
  return true;
}

bool KvSchedulerView::createAt(const QDateTime& start, const QString& caption) {
  if (!mayWrite() || !ops_.creating || !start.isValid()) return false;
  KvSchedulerEvent e;
  e.start = start;
  const bool timed = type_ == ViewType::Day || type_ == ViewType::TimeGrid;
  // In Day and TimeGrid a click names a time, so the event lasts 30 minutes. In the other views it
  // becomes an all-day event of one day.
  e.finish = timed ? start.addSecs(kSnapMinutes * 60) : start.addDays(1);
  e.setAllDay(!timed);
  e.caption = caption;
  // A caption passed in, as when the user types on a slot, skips the dialog.
  if (caption.isEmpty() && ops_.dialogEditing && !editDialog(e, false, true)) return false;
  // Events with a recurrence are not checked for overlaps.
  if (e.recurrenceInfo.isEmpty() && overlapsOthers(KvSchedulerItem{}, e.start, e.finish)) return false;
  try {
    if (!storage_->createEvent(e)) return false;
  } catch (const std::exception& ex) {
    KvUiService::instance().messageDialog(QString::fromUtf8(ex.what()), mtError, kvButtons({mbOK}), mbOK);
    return false;
  }
  // Select what was made.
  for (const KvSchedulerItem& it : storage_->items(e.start, e.finish.addSecs(1)))
    if (it.start == e.start && storage_->eventOf(it).caption == e.caption) selectItem(it);
  return true;
}

bool KvSchedulerView::deleteSelected() {
  if (!mayWrite() || !ops_.deleting || selected_.event < 0) return false;
  // No is the default in both questions, so a hasty Enter does not delete a series.
  if (KvUiService::instance().messageDialog(QStringLiteral("Czy usunąć termin?"), mtConfirmation,
                                            kvButtons({mbYes, mbNo}), mbNo) != mrYes)
    return false;
  bool series = false;
  if (selected_.isOccurrence()) {
    const TModalResult r = KvUiService::instance().messageDialog(QStringLiteral("Usunąć całą serię terminów?"), mtConfirmation,
                                                                 kvButtons({mbYes, mbNo, mbCancel}), mbNo);
    if (r == mrCancel) return false;
    // Yes deletes the series, No only this occurrence, and Cancel leaves everything as it is.
    series = r == mrYes;
  }
  try {
    const bool done = storage_->deleteItem(selected_, series);
    // The selection refers to an event by index, which may mean another event after a deletion.
    selected_ = KvSchedulerItem{};
    return done;
  } catch (const std::exception& ex) {
    KvUiService::instance().messageDialog(QString::fromUtf8(ex.what()), mtError, kvButtons({mbOK}), mbOK);
    return false;
  }
}

bool KvSchedulerView::openSelected() {
  if (selected_.event < 0) return false;
  // Without the right to edit, the dialog still opens for reading if dialogShowing permits it.
  const bool editable = mayWrite() && ops_.dialogEditing;
  if (!editable && !ops_.dialogShowing) return false;
  KvSchedulerEvent e = storage_->eventOf(selected_);
  const bool occurrence = selected_.isOccurrence();
  if (occurrence) {
    // For an occurrence the dialog shows the dates of the one selected instead of those stored
    // with the event.
    e.start = selected_.start;
    e.finish = selected_.finish;
  }
  if (!editDialog(e, !editable, false)) return false;
  try {
    if (occurrence && e.recurrenceInfo == storage_->eventOf(selected_).recurrenceInfo)
      return storage_->moveItem(selected_, e.start, e.finish, false);
    if (overlapsOthers(selected_, e.start, e.finish) && e.recurrenceInfo.isEmpty()) return false;
    // A pattern whose rule was removed in the dialog becomes a simple event.
    if (e.recurrenceInfo.isEmpty() && e.type == KvSchedulerEvent::Pattern) e.type = KvSchedulerEvent::Simple;
    return storage_->updateEvent(selected_.event, e);
  } catch (const std::exception& ex) {
    KvUiService::instance().messageDialog(QString::fromUtf8(ex.what()), mtError, kvButtons({mbOK}), mbOK);
    return false;
  }
}

bool KvSchedulerView::editInPlace() {
  if (!mayWrite() || !ops_.inplaceEditing || selected_.event < 0) return false;
  const QRect r = itemRect(selected_);
  if (r.isEmpty()) return false;
  auto* editor = new QLineEdit(this);
  // keyPressEvent() finds the editor by this name, so the two must agree.
  editor->setObjectName(QStringLiteral("inplaceEditor"));
  // Leaves the 5-pixel state stripe visible and keeps the editor inside the widget.
  editor->setGeometry(r.adjusted(6, 0, 0, 0).intersected(rect()));
  editor->setText(storage_->eventOf(selected_).caption);
  editor->show();
  editor->setFocus();
  // A copy, because the selection may change while the editor is open.
  const KvSchedulerItem item = selected_;
  connect(editor, &QLineEdit::returnPressed, this, [this, editor, item] {
    KvSchedulerEvent e = storage_->eventOf(item);
    e.caption = editor->text();
    editor->deleteLater();
    setFocus();
    try {
      storage_->updateEvent(item.event, e);
    } catch (const std::exception& ex) {
      KvUiService::instance().messageDialog(QString::fromUtf8(ex.what()), mtError, kvButtons({mbOK}), mbOK);
    }
  });
  // Only Enter stores the text. When the editor loses the focus it just goes away, and deleting it
  // later is harmless after Enter has asked for the same.
  connect(editor, &QLineEdit::editingFinished, editor, [editor] { editor->deleteLater(); });
  return true;
}

// ---- input -----------------------------------------------------------------------

void KvSchedulerView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  const QPoint pos = event->position().toPoint();
  const KvSchedulerItem item = itemAt(pos);
  if (item.event >= 0) {
    selectItem(item);
    if (event->button() == Qt::LeftButton && mayWrite() && (ops_.moving || ops_.sizing)) {
      const QRect r = itemRect(item);
      // The lower edge in the Day view, or the right edge in TimeGrid and Gantt, takes hold of the
      // finish. The other views can only move items.
      const bool edge = type_ == ViewType::Day ? pos.y() >= r.bottom() - 4
                                               : (type_ == ViewType::Gantt || type_ == ViewType::TimeGrid) && pos.x() >= r.right() - 4;
      dragSizing_ = edge && ops_.sizing;
      if (dragSizing_ || ops_.moving) {
        // A set dragItem_ only prepares a drag; dragging_ follows when the pointer has moved far
        // enough.
        dragItem_ = item;
        dragFrom_ = pos;
        dragStart_ = item.start;
        dragFinish_ = item.finish;
      }
    }
  } else {
    selected_ = KvSchedulerItem{};
    QDateTime t = timeAt(pos);
    // Down to the half hour: 10:47 becomes 10:30.
    if (t.isValid() && type_ == ViewType::Day) t = t.addSecs(-qint64(t.time().minute() % 30) * 60 - t.time().second());
    slot_ = t;
    update();
  }
}

void KvSchedulerView::mouseMoveEvent(QMouseEvent* event) {
  if (dragItem_.event < 0) return;
  const QPoint pos = event->position().toPoint();
  // Under 4 pixels it is still a click, so a small shake of the hand moves nothing.
  if (!dragging_ && (pos - dragFrom_).manhattanLength() < 4) return;
  dragging_ = true;
  const QDateTime a = timeAt(dragFrom_), b = timeAt(pos);
  // Over a place without a time, the last valid result of the drag is kept.
  if (!a.isValid() || !b.isValid()) return;
  // Gantt has its own step; views that show whole days move by whole days.
  const int snap = type_ == ViewType::Gantt ? gantt_.timeStep : (type_ == ViewType::Day || type_ == ViewType::TimeGrid) ? kSnapMinutes : 24 * 60;
  qint64 delta = a.secsTo(b) / 60;
  // Rounds to the nearest step, alike in both directions because division cuts towards zero. With
  // a step of 30, 44 gives 30, 45 gives 60 and -44 gives -30.
  delta = (delta >= 0 ? (delta + snap / 2) : (delta - snap / 2)) / snap * snap;
  if (dragSizing_) {
    dragStart_ = dragItem_.start;
    // Always counted from the original item, so steps do not add up. The finish stays at least one
    // step after the start.
    dragFinish_ = qMax(dragItem_.finish.addSecs(delta * 60), dragItem_.start.addSecs(qint64(snap) * 60));
  } else {
    dragStart_ = dragItem_.start.addSecs(delta * 60);
    dragFinish_ = dragItem_.finish.addSecs(delta * 60);
  }
}

void KvSchedulerView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragItem_.event >= 0 && dragging_) {
    // Takes in the final position, which may differ from that of the last move event.
    mouseMoveEvent(event);
    const KvSchedulerItem item = dragItem_;
    // The drag is ended before moveTo(), which can open a message box and with it let further
    // events in.
    dragItem_ = KvSchedulerItem{};
    dragging_ = false;
    // A drag that returns to its starting point writes nothing.
    if (dragStart_ != item.start || dragFinish_ != item.finish) moveTo(item, dragStart_, dragFinish_);
    return;
  }
  dragItem_ = KvSchedulerItem{};
  dragging_ = false;
}

void KvSchedulerView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const KvSchedulerItem item = itemAt(pos);
  if (item.event >= 0) {
    selectItem(item);
    openSelected();
    return;
  }
  QDateTime t = timeAt(pos);
  if (t.isValid() && type_ == ViewType::Day) t = t.addSecs(-qint64(t.time().minute() % 30) * 60 - t.time().second());
  // createAt() refuses an invalid time, so a double click outside the times does nothing.
  createAt(t);
}

void KvSchedulerView::keyPressEvent(QKeyEvent* event) {
  // Keys the in-place editor leaves (its Enter) are its own.
  if (findChild<QLineEdit*>(QStringLiteral("inplaceEditor"))) return;
  switch (event->key()) {
    case Qt::Key_Delete:
      deleteSelected();
      return;
    case Qt::Key_F2:
      editInPlace();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      openSelected();
      return;
    default:
      break;
  }
  // Typing on a free slot makes an event with the text and edits it in place.
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint() && selected_.event < 0 && slot_.isValid() && ops_.inplaceEditing &&
      mayWrite() && ops_.creating) {
    // A copy, because createAt() takes its start by reference and selecting the new event clears
    // slot_.
    const QDateTime at = slot_;
    if (createAt(at, text) && editInPlace())
      if (auto* e = findChild<QLineEdit*>(QStringLiteral("inplaceEditor"))) e->end(false);
    return;
  }
  QWidget::keyPressEvent(event);
}

void KvSchedulerView::wheelEvent(QWheelEvent* event) {
  // A notch of the wheel is 120 units and turning it up is positive, hence the minus signs: up
  // goes to earlier times.
  const int steps = event->angleDelta().y() / 120;
  if (type_ == ViewType::Day) setScrollMinutes(scroll_ - steps * 60);
  else if (type_ == ViewType::TimeGrid) {
    scroll_ = qMax(0, scroll_ - steps * 120);
    layoutValid_ = false;
    update();
  } else {
    const int days = type_ == ViewType::Year ? 365 : type_ == ViewType::Weeks ? 28 : 7;
    selectDays(first_.addDays(-steps * days), first_.addDays(-steps * days));
  }
  event->accept();
}

void KvSchedulerView::contextMenuEvent(QContextMenuEvent* event) {
  auto* owner = qobject_cast<KvScheduler*>(parentWidget());
  // The menu belongs to the composite, so a view placed elsewhere has none.
  if (!owner) return;
  QMenu* menu = owner->createMenuAt(event->pos());
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}
