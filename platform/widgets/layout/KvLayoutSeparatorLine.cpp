/*
 * Paints the separator line and the splitter handle, and turns mouse drags on the handle into
 * calls on its splitter item. A press leads to beginDrag(), moves to dragTo() and the release to
 * endDrag(). Orientation means the line's own direction in the separator, but the direction of the
 * siblings in the handle.
 */
#include "platform/widgets/layout/KvLayoutSeparatorLine.h"

#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

KvLayoutSeparatorLine::KvLayoutSeparatorLine(QWidget *parent) : QWidget(parent) {
  // Matches the initial horizontal orientation, for which setOrientation() would return early
  // without setting a policy.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KvLayoutSeparatorLine::setOrientation(Qt::Orientation o) {
  if (o == m_orientation) return;
  m_orientation = o;
  setSizePolicy(o == Qt::Horizontal ? QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed)
                                    : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));
  updateGeometry();
  update();
}

void KvLayoutSeparatorLine::setText(const QString &t) {
  if (t == m_text) return;
  m_text = t;
  updateGeometry();
  update();
}

QSize KvLayoutSeparatorLine::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  // With text 60 pixels wide and a font 14 high the hint is 76 by 16; without text it is 10 by 6.
  // A vertical line ignores the text.
  if (m_orientation == Qt::Horizontal)
    return {m_text.isEmpty() ? 10 : fm.horizontalAdvance(m_text) + 16, m_text.isEmpty() ? 6 : fm.height() + 2};
  return {6, 10};
}

void KvLayoutSeparatorLine::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::Mid));
  if (m_orientation == Qt::Vertical) {
    const int x = width() / 2;
    p.drawLine(x, 0, x, height());
    return;
  }
  const int y = height() / 2;
  int x0 = 0;
  if (!m_text.isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    const int tw = fontMetrics().horizontalAdvance(m_text);
    p.drawText(QRect(0, 0, tw + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    // The line starts after the caption: text 40 pixels wide puts its start at 46.
    x0 = tw + 6;
    p.setPen(palette().color(QPalette::Mid));
  }
  p.drawLine(x0, y, width(), y);
}

KvLayoutSplitterHandle::KvLayoutSplitterHandle(KvLayoutSplitterItem *item, QWidget *parent)
    : QWidget(parent), m_item(item) {
  setOrientation(Qt::Vertical);
  setCursor(Qt::SplitVCursor);
}

void KvLayoutSplitterHandle::setOrientation(Qt::Orientation main) {
  m_main = main;
  if (main == Qt::Vertical) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SplitVCursor);
  } else {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::SplitHCursor);
  }
  updateGeometry();
}

QSize KvLayoutSplitterHandle::sizeHint() const { return {6, 6}; }

void KvLayoutSplitterHandle::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::Mid));
  const QPoint c = rect().center();
  // Draws three dots at offsets -4, 0 and 4 from the centre, along the handle's length.
  for (int i = -2; i <= 2; i += 2) {
    if (m_main == Qt::Vertical) p.drawPoint(c.x() + i * 2, c.y());
    else p.drawPoint(c.x(), c.y() + i * 2);
  }
}

void KvLayoutSplitterHandle::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  // Global coordinates are needed because the handle itself moves as the sibling is resized, which
  // would shift local ones.
  m_pressPos = e->globalPosition().toPoint();
  m_dragging = true;
  m_item->beginDrag();
}

void KvLayoutSplitterHandle::mouseMoveEvent(QMouseEvent *e) {
  if (!m_dragging) return;
  const QPoint d = e->globalPosition().toPoint() - m_pressPos;
  // Passes the whole distance since the press, as dragTo() expects.
  m_item->dragTo(m_main == Qt::Vertical ? d.y() : d.x());
}

void KvLayoutSplitterHandle::mouseReleaseEvent(QMouseEvent *e) {
  // Releasing another button leaves a running drag going.
  if (!m_dragging || e->button() != Qt::LeftButton) return;
  m_dragging = false;
  m_item->endDrag();
}
