#pragma once
// Month calendars beside a scheduler: as many months as fit, one under
// another. Days with events are bold, holidays red, today framed and the
// selected days filled. A click selects a day, a drag a range of days.

#include <QtCore/QDate>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

class KvSchedulerStorage;

class KvDateNavigator : public QWidget {
  Q_OBJECT
 public:
  explicit KvDateNavigator(QWidget* parent = nullptr);
  void setStorage(const KvSchedulerStorage* storage);
  void setFirstMonth(const QDate& anyDayOfMonth);
  QDate firstMonth() const { return first_; }
  void setSelection(const QDate& from, const QDate& to);
  QDate selectionStart() const { return selFrom_; }
  QDate selectionEnd() const { return selTo_; }
  int monthCount() const;
  // The day shown at the point (invalid outside the days).
  QDate dateAt(const QPoint& p) const;
  // The rectangle of a day (empty when it is not shown).
  QRect dayRect(const QDate& day) const;
  QSize sizeHint() const override;

 signals:
  void datesSelected(const QDate& from, const QDate& to);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRect monthRect(int index) const;
  QDate firstCell(int index) const;

  const KvSchedulerStorage* storage_ = nullptr;
  QDate first_;
  QDate selFrom_, selTo_;
  QDate dragFrom_;
  static constexpr int kCell = 22;
  static constexpr int kHeader = 22;
};
