/*
 * Draws a column of month calendars, as many as fit the height, and lets the user pick a day or
 * drag over a range. All geometry starts from first_, the first day of the top month: dayRect()
 * turns a date into a cell for painting and dateAt() turns a point back into a date for the mouse.
 * Mouse moves change the selection through setSelection(), and datesSelected is emitted on
 * release. The storage is optional and supplies busy days and holidays.
 */
#include "platform/widgets/scheduler/KvDateNavigator.h"

#include "platform/widgets/scheduler/KvSchedulerStorage.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {
const QColor kHolidayColor(200, 0, 0);
const QColor kSelectionColor(190, 215, 245);
const QColor kTodayColor(220, 90, 0);
}  // namespace

KvDateNavigator::KvDateNavigator(QWidget* parent) : QWidget(parent) {
  const QDate today = QDate::currentDate();
  first_ = QDate(today.year(), today.month(), 1);
  selFrom_ = selTo_ = today;
  setMinimumWidth(7 * kCell + 8);
}

void KvDateNavigator::setStorage(const KvSchedulerStorage* storage) {
  storage_ = storage;
  update();
}

void KvDateNavigator::setFirstMonth(const QDate& day) {
  first_ = QDate(day.year(), day.month(), 1);
  update();
}

void KvDateNavigator::setSelection(const QDate& from, const QDate& to) {
  selFrom_ = qMin(from, to);
  selTo_ = qMax(from, to);
  // Scrolls only when the start of the selection is out of view; the end may lie below the last
  // month shown. Dates from a mouse drag are visible ones, so the months don't shift under the
  // pointer.
  if (selFrom_ < first_ || selFrom_ > first_.addMonths(monthCount()).addDays(-1)) setFirstMonth(selFrom_);
  update();
}

QSize KvDateNavigator::sizeHint() const { return {7 * kCell + 8, kHeader + 7 * kCell + 8}; }

// The block height is a title, a row of weekday names, six weeks and a gap of 8. sizeHint() and
// monthRect() repeat the sum and have to agree with it.
int KvDateNavigator::monthCount() const { return qMax(1, height() / (kHeader + 7 * kCell + 8)); }

QRect KvDateNavigator::monthRect(int index) const {
  const int h = kHeader + 7 * kCell + 8;
  return QRect(4, index * h, 7 * kCell, h);
}

QDate KvDateNavigator::firstCell(int index) const {
  const QDate month = first_.addMonths(index);
  // dayOfWeek() is 1 for Monday: a month starting on Wednesday (3) goes back 2 days.
  return month.addDays(1 - month.dayOfWeek());  // the Monday on or before the first
}

QRect KvDateNavigator::dayRect(const QDate& day) const {
  for (int m = 0; m < monthCount(); ++m) {
    const QDate month = first_.addMonths(m);
    if (day.year() != month.year() || day.month() != month.month()) continue;
    // Days since the first cell give column and row: if the 1st is a Wednesday, the 15th has n =
    // 16, so row 2, column 2. The highest n is 6 + 30 = 36, in row 5, hence six weeks.
    const int n = int(firstCell(m).daysTo(day));
    const QRect r = monthRect(m);
    return QRect(r.left() + (n % 7) * kCell, r.top() + kHeader + kCell + (n / 7) * kCell, kCell, kCell);
  }
  return {};
}

// The inverse of dayRect(). Cells before the 1st and after the last day are painted empty, so they
// give an invalid date.
QDate KvDateNavigator::dateAt(const QPoint& p) const {
  for (int m = 0; m < monthCount(); ++m) {
    const QRect r = monthRect(m);
    const QRect days(r.left(), r.top() + kHeader + kCell, 7 * kCell, 6 * kCell);
    if (!days.contains(p)) continue;
    const int col = (p.x() - days.left()) / kCell, row = (p.y() - days.top()) / kCell;
    const QDate d = firstCell(m).addDays(row * 7 + col);
    const QDate month = first_.addMonths(m);
    if (d.month() != month.month()) return {};
    return d;
  }
  return {};
}

void KvDateNavigator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const QDate today = QDate::currentDate();
  const QDate lastShown = first_.addMonths(monthCount()).addDays(-1);
  // Asked once for the whole visible range, while holidays are asked day by day below.
  const QSet<QDate> busy = storage_ ? storage_->busyDays(first_, lastShown) : QSet<QDate>();
  static const char* const names[] = {"Pn", "Wt", "Śr", "Cz", "Pt", "So", "Nd"};
  QFont normal = font(), bold = font();
  bold.setBold(true);
  for (int m = 0; m < monthCount(); ++m) {
    const QDate month = first_.addMonths(m);
    const QRect r = monthRect(m);
    p.setFont(bold);
    p.setPen(palette().text().color());
    p.drawText(QRect(r.left(), r.top(), r.width(), kHeader), Qt::AlignCenter,
               QLocale(QLocale::Polish).standaloneMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year()));
    p.setFont(normal);
    for (int c = 0; c < 7; ++c)
      p.drawText(QRect(r.left() + c * kCell, r.top() + kHeader, kCell, kCell), Qt::AlignCenter, QString::fromUtf8(names[c]));
    for (QDate d = month; d.month() == month.month(); d = d.addDays(1)) {
      const QRect cell = dayRect(d);
      // The fill has to come before the number, which it would otherwise cover.
      if (d >= selFrom_ && d <= selTo_) p.fillRect(cell, kSelectionColor);
      const bool holiday = storage_ && !storage_->holiday(d).isEmpty();
      p.setFont(busy.contains(d) ? bold : normal);
      p.setPen(holiday || d.dayOfWeek() == 7 ? kHolidayColor : palette().text().color());
      p.drawText(cell, Qt::AlignCenter, QString::number(d.day()));
      if (d == today) {
        p.setPen(kTodayColor);
        // drawRect() draws its right and bottom lines one pixel outside the rectangle, so it is
        // shrunk to stay within the cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
      }
    }
  }
}

void KvDateNavigator::mousePressEvent(QMouseEvent* event) {
  // An invalid dragFrom_ means no drag is going on: a press beside the days keeps the selection,
  // and the move and release that follow are ignored.
  dragFrom_ = dateAt(event->position().toPoint());
  if (dragFrom_.isValid()) setSelection(dragFrom_, dragFrom_);
}

void KvDateNavigator::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_.isValid()) return;
  const QDate d = dateAt(event->position().toPoint());
  if (d.isValid()) setSelection(dragFrom_, d);
}

void KvDateNavigator::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragFrom_.isValid()) return;
  const QDate d = dateAt(event->position().toPoint());
  // A release outside the days keeps the last range reached, and the signal is still sent.
  if (d.isValid()) setSelection(dragFrom_, d);
  dragFrom_ = QDate();
  emit datesSelected(selFrom_, selTo_);
}
