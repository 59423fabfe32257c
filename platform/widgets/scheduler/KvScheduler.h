#pragma once
// A scheduler: events of a KvSchedulerStorage in a calendar view - day
// (half-hour slots, an all-day area, opened at 8:00), week (seven day
// boxes), weeks (a month of weeks), year, time grid or Gantt (rows by task
// index, bars with their completion and links, months over days of 30 px) -
// beside an optional date navigator. Only the shown range is painted.
//
// The user creates (a double click or typing on a free slot), deletes (Del,
// "Czy usunąć termin?"), edits in the dialog "Termin" or in place (F2),
// moves and sizes by dragging, and sets a recurrence, each only when its
// operation is on and the scheduler is not read-only; without Intersection
// an event may not overlap another. The context menu offers "Nowy termin",
// "Otwórz", "Usuń" and "Dzisiaj".

#include "platform/widgets/scheduler/KvSchedulerStorage.h"
#include "platform/widgets/scheduler/KvSchedulerTypes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class KvDateNavigator;
class KvSchedulerView;
class QMenu;

class KvScheduler : public QWidget {
  Q_OBJECT
 public:
  explicit KvScheduler(QWidget* parent = nullptr);
  ~KvScheduler() override;

  KvSchedulerStorage* storage() const { return storage_; }
  KvDateNavigator* dateNavigator() const { return navigator_; }
  KvSchedulerView* view() const { return view_; }

  void setViewType(KvSchedulerUi::ViewType type);
  KvSchedulerUi::ViewType viewType() const;
  void setNavigatorVisible(bool visible);
  bool navigatorVisible() const;
  void setOperations(const KvSchedulerUi::Operations& operations);
  const KvSchedulerUi::Operations& operations() const;
  void setGanttScales(const KvSchedulerUi::GanttScales& scales);
  const KvSchedulerUi::GanttScales& ganttScales() const;

  // The days shown (the view's range).
  void selectDays(const QDate& from, const QDate& to);
  QDate firstDay() const;
  QDate lastDay() const;
  void goToToday();

  // The context menu at a point of the view (the caller owns it).
  QMenu* createMenuAt(const QPoint& viewPos);

 private:
  KvSchedulerStorage* storage_;
  KvDateNavigator* navigator_;
  KvSchedulerView* view_;
};

// The calendar area of a scheduler.
class KvSchedulerView : public QWidget {
  Q_OBJECT
 public:
  KvSchedulerView(KvSchedulerStorage* storage, QWidget* parent = nullptr);

  void setViewType(KvSchedulerUi::ViewType type);
  KvSchedulerUi::ViewType viewType() const { return type_; }
  void setOperations(const KvSchedulerUi::Operations& o) { ops_ = o; }
  const KvSchedulerUi::Operations& operations() const { return ops_; }
  void setGanttScales(const KvSchedulerUi::GanttScales& s) {
    gantt_ = s;
    update();
  }
  const KvSchedulerUi::GanttScales& ganttScales() const { return gantt_; }
  void selectDays(const QDate& from, const QDate& to);
  QDate firstDay() const { return first_; }
  QDate lastDay() const { return last_; }

  // The range the view shows now, and what it shows there with where.
  QDateTime rangeStart() const;
  QDateTime rangeEnd() const;
  struct Shown {
    KvSchedulerItem item;
    QRect rect;
  };
  QList<Shown> shownItems() const;
  // The item at a point (event -1 for none).
  KvSchedulerItem itemAt(const QPoint& p) const;
  QRect itemRect(const KvSchedulerItem& item) const;
  // The time at a point (invalid outside the days) and the point of a time.
  QDateTime timeAt(const QPoint& p) const;
  QPoint pointOf(const QDateTime& t) const;
  // The rectangle of a day's header or box (day, week, weeks and year views).
  QRect dayRect(const QDate& day) const;
  int slotHeight() const { return kSlot; }
  int scrollMinutes() const { return scroll_; }
  void setScrollMinutes(int minutes);
  KvSchedulerItem selectedItem() const { return selected_; }
  void selectItem(const KvSchedulerItem& item);
  // The free slot chosen (invalid when an item is chosen).
  QDateTime selectedSlot() const { return slot_; }

  // The operations, as the keys, the mouse and the menu start them.
  bool createAt(const QDateTime& start, const QString& caption = {});
  bool deleteSelected();
  bool openSelected();
  bool editInPlace();
  // Moves an item, keeping the intersection rule; false when refused.
  bool moveTo(const KvSchedulerItem& item, const QDateTime& start, const QDateTime& finish);
  bool mayWrite() const;
  int paintedItems() const { return paintedItems_; }

 signals:
  void rangeChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class KvScheduler;
  void layoutItems() const;
  void paintItem(QPainter& p, const KvSchedulerEvent& e, const KvSchedulerItem& it, const QRect& r) const;
  QRect dayColumn(const QDate& day) const;  // day view: the column of the slots
  int columnCount() const;
  QDateTime ganttStart() const;
  bool overlapsOthers(const KvSchedulerItem& item, const QDateTime& start, const QDateTime& finish) const;
  bool editDialog(KvSchedulerEvent& e, bool readOnly, bool isNew);

  KvSchedulerStorage* storage_;
  KvSchedulerUi::ViewType type_ = KvSchedulerUi::ViewType::Day;
  KvSchedulerUi::Operations ops_;
  KvSchedulerUi::GanttScales gantt_;
  QDate first_, last_;
  int scroll_ = 8 * 60;  // minutes at the top of the day view
  KvSchedulerItem selected_;
  QDateTime slot_;
  // Dragging.
  KvSchedulerItem dragItem_;
  QPoint dragFrom_;
  bool dragSizing_ = false;
  bool dragging_ = false;
  QDateTime dragStart_, dragFinish_;
  mutable QList<Shown> shown_;
  mutable bool layoutValid_ = false;
  mutable int paintedItems_ = 0;
  static constexpr int kHeader = 24;
  static constexpr int kRuler = 50;
  static constexpr int kSlot = 20;
  static constexpr int kAllDayRow = 22;
  static constexpr int kLine = 18;
  static constexpr int kGanttRow = 24;
};
