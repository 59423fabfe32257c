#include "platform/widgets/layout/KvTabBar.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QStyle>

namespace {
constexpr int kPadX = 8;
constexpr int kPadY = 4;
constexpr int kIcon = 16;
constexpr int kClose = 12;
}  // namespace

KvTabBar::KvTabBar(QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int KvTabBar::addTab(const QString &text, const QIcon &icon) {
  insertTab(count(), text, icon);
  return count() - 1;
}

void KvTabBar::insertTab(int index, const QString &text, const QIcon &icon) {
  index = qBound(0, index, count());
  m_tabs.insert(index, Tab{text, icon, true, true});
  if (m_current >= index) ++m_current;
  relayoutTabs();
  if (m_current < 0 && m_tabs[index].visible) {
    m_current = index;
    emit currentChanged(m_current);
  }
}

void KvTabBar::removeTab(int index) {
  if (index < 0 || index >= count()) return;
  m_tabs.removeAt(index);
  if (m_current == index) {
    m_current = -1;
    const int n = step(index - 1, 1);
    if (n >= 0) m_current = n;
    relayoutTabs();
    emit currentChanged(m_current);
    return;
  }
  if (m_current > index) --m_current;
  relayoutTabs();
}

void KvTabBar::clear() {
  m_tabs.clear();
  m_current = -1;
  m_hover = -1;
  relayoutTabs();
}

QString KvTabBar::tabText(int index) const { return index >= 0 && index < count() ? m_tabs[index].text : QString(); }

void KvTabBar::setTabText(int index, const QString &text) {
  if (index < 0 || index >= count() || m_tabs[index].text == text) return;
  m_tabs[index].text = text;
  relayoutTabs();
}

void KvTabBar::setTabIcon(int index, const QIcon &icon) {
  if (index < 0 || index >= count()) return;
  m_tabs[index].icon = icon;
  relayoutTabs();
}

bool KvTabBar::isTabVisible(int index) const { return index >= 0 && index < count() && m_tabs[index].visible; }

void KvTabBar::setTabVisible(int index, bool visible) {
  if (index < 0 || index >= count() || m_tabs[index].visible == visible) return;
  m_tabs[index].visible = visible;
  if (!visible && m_current == index) {
    // The current tab goes away: the nearest visible one takes over, without asking.
    int n = step(index, 1);
    if (n < 0) n = step(index, -1);
    m_current = n;
    relayoutTabs();
    emit currentChanged(m_current);
    return;
  }
  if (visible && m_current < 0) {
    m_current = index;
    relayoutTabs();
    emit currentChanged(m_current);
    return;
  }
  relayoutTabs();
}

bool KvTabBar::isTabEnabled(int index) const { return index >= 0 && index < count() && m_tabs[index].enabled; }

void KvTabBar::setTabEnabled(int index, bool enabled) {
  if (index < 0 || index >= count()) return;
  m_tabs[index].enabled = enabled;
  update();
}

bool KvTabBar::setCurrentIndex(int index, bool askVeto) {
  if (index < 0 || index >= count() || !m_tabs[index].visible) return false;
  if (index == m_current) return true;
  if (askVeto && m_veto && !m_veto(index)) return false;
  m_current = index;
  update();
  emit currentChanged(index);
  return true;
}

bool KvTabBar::requestIndex(int index) {
  if (index < 0 || !m_tabs[index].enabled) return false;
  return setCurrentIndex(index, true);
}

void KvTabBar::setPosition(KvTabPosition p) {
  m_position = p;
  setSizePolicy(horizontal() ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed)
                             : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
  relayoutTabs();
}

void KvTabBar::setMultiLine(bool on) {
  m_multiLine = on;
  relayoutTabs();
}

void KvTabBar::setRaggedRight(bool on) {
  m_raggedRight = on;
  relayoutTabs();
}

void KvTabBar::setTabSize(int width, int height) {
  m_tabWidth = qMax(0, width);
  m_tabHeight = qMax(0, height);
  relayoutTabs();
}

void KvTabBar::setCaptionAlignment(KvTextAlign a) {
  m_captionAlign = a;
  update();
}

void KvTabBar::setCloseButtonMode(KvCloseButtonMode m) {
  m_closeMode = m;
  if (m == KvCloseButtonMode::ActiveAndHoverTabs) setMouseTracking(true);
  relayoutTabs();
}

bool KvTabBar::hasCloseButton(int index) const {
  switch (m_closeMode) {
  case KvCloseButtonMode::None: return false;
  case KvCloseButtonMode::EveryTab: return true;
  case KvCloseButtonMode::ActiveTab: return index == m_current;
  case KvCloseButtonMode::ActiveAndHoverTabs: return index == m_current || index == m_hover;
  }
  return false;
}

QSize KvTabBar::naturalTabSize(int index) const {
  const Tab &t = m_tabs[index];
  const QFontMetrics fm = fontMetrics();
  int w = fm.horizontalAdvance(QString(t.text).remove(QLatin1Char('&'))) + 2 * kPadX + 2;
  if (!t.icon.isNull()) w += kIcon + 4;
  if (m_closeMode != KvCloseButtonMode::None) w += kClose + 4;
  int h = qMax(fm.height(), t.icon.isNull() ? 0 : kIcon) + 2 * kPadY;
  if (m_tabWidth > 0) w = m_tabWidth;
  if (m_tabHeight > 0) h = m_tabHeight;
  return {w, h};
}

int KvTabBar::layoutTabs(int extent, QList<QRect> *rects) const {
  QList<QRect> rs(count());
  if (horizontal()) {
    QList<QList<int>> rows(1);
    int x = 0, rowH = 0;
    for (int i = 0; i < count(); ++i) {
      if (!m_tabs[i].visible) continue;
      const QSize s = naturalTabSize(i);
      if (m_multiLine && x > 0 && x + s.width() > extent) {
        rows.append(QList<int>());
        x = 0;
      }
      rs[i] = QRect(x, 0, s.width(), s.height());
      rowH = qMax(rowH, s.height());
      rows.last().append(i);
      x += s.width();
    }
    for (int r = 0; r < rows.size(); ++r) {
      const QList<int> &row = rows[r];
      if (row.isEmpty()) continue;
      const int used = rs[row.last()].right() + 1;
      const bool stretch = m_multiLine && rows.size() > 1 && !m_raggedRight;
      const bool shrink = !m_multiLine && used > extent && extent > 0;
      int xx = 0;
      for (int k = 0; k < row.size(); ++k) {
        int w = rs[row[k]].width();
        if (stretch || shrink) {
          const int total = used;
          w = k == row.size() - 1 ? extent - xx : qMax(shrink ? 24 : w, w * extent / qMax(1, total));
        }
        // Top tabs grow rows upwards from the page; bottom tabs downwards.
        const int y = (m_position == KvTabPosition::Top ? rows.size() - 1 - r : r) * rowH;
        rs[row[k]] = QRect(xx, y, w, rowH);
        xx += w;
      }
    }
    if (rects) *rects = rs;
    return int(rows.size());
  }
  int y = 0, colW = 0;
  for (int i = 0; i < count(); ++i)
    if (m_tabs[i].visible) colW = qMax(colW, naturalTabSize(i).width());
  for (int i = 0; i < count(); ++i) {
    if (!m_tabs[i].visible) continue;
    const QSize s = naturalTabSize(i);
    rs[i] = QRect(0, y, colW, s.height());
    y += s.height();
  }
  if (rects) *rects = rs;
  return 1;
}

void KvTabBar::relayoutTabs() {
  m_rows = layoutTabs(horizontal() ? width() : height(), &m_rects);
  updateGeometry();
  update();
}

int KvTabBar::rowCount() const { return m_rows; }

QRect KvTabBar::tabRect(int index) const {
  return index >= 0 && index < m_rects.size() && m_tabs[index].visible ? m_rects[index] : QRect();
}

int KvTabBar::tabAt(const QPoint &pos) const {
  for (int i = 0; i < m_rects.size(); ++i)
    if (m_tabs[i].visible && m_rects[i].contains(pos)) return i;
  return -1;
}

QRect KvTabBar::closeRect(int index) const {
  const QRect r = tabRect(index);
  return QRect(r.right() - kClose - 4, r.center().y() - kClose / 2, kClose, kClose);
}

QSize KvTabBar::sizeHint() const {
  QList<QRect> rs;
  int rows = layoutTabs(horizontal() ? QWIDGETSIZE_MAX : 0, &rs);
  Q_UNUSED(rows);
  QRect all;
  for (const QRect &r : rs) all |= r;
  if (all.isEmpty()) all = QRect(0, 0, 10, fontMetrics().height() + 2 * kPadY);
  return all.size() + QSize(0, 2);
}

QSize KvTabBar::minimumSizeHint() const {
  if (horizontal()) return {24, sizeHint().height()};
  return sizeHint();
}

bool KvTabBar::hasHeightForWidth() const { return horizontal() && m_multiLine; }

int KvTabBar::heightForWidth(int w) const {
  QList<QRect> rs;
  layoutTabs(w, &rs);
  int h = 0;
  for (const QRect &r : rs) h = qMax(h, r.bottom() + 1);
  return h + 2;
}

void KvTabBar::resizeEvent(QResizeEvent *) {
  m_rows = layoutTabs(horizontal() ? width() : height(), &m_rects);
  if (hasHeightForWidth()) updateGeometry();
}

void KvTabBar::changeEvent(QEvent *e) {
  if (e->type() == QEvent::FontChange) relayoutTabs();
  QWidget::changeEvent(e);
}

void KvTabBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QPalette &pal = palette();
  const QColor line = pal.color(QPalette::Mid);
  for (int i = 0; i < count(); ++i) {
    if (!m_tabs[i].visible) continue;
    QRect r = m_rects[i].adjusted(0, 0, -1, -1);
    const bool cur = i == m_current;
    QColor bg = cur ? pal.color(QPalette::Base) : pal.color(QPalette::Button);
    if (!cur && m_hotTrack && i == m_hover) bg = bg.lighter(108);
    p.fillRect(r, bg);
    p.setPen(line);
    p.drawRect(r);
    if (cur) {
      // The current tab opens onto the page.
      p.setPen(bg);
      switch (m_position) {
      case KvTabPosition::Top: p.drawLine(r.bottomLeft() + QPoint(1, 0), r.bottomRight() - QPoint(1, 0)); break;
      case KvTabPosition::Bottom: p.drawLine(r.topLeft() + QPoint(1, 0), r.topRight() - QPoint(1, 0)); break;
      case KvTabPosition::Left: p.drawLine(r.topRight() + QPoint(0, 1), r.bottomRight() - QPoint(0, 1)); break;
      case KvTabPosition::Right: p.drawLine(r.topLeft() + QPoint(0, 1), r.bottomLeft() - QPoint(0, 1)); break;
      }
    }
    QRect tr = r.adjusted(kPadX, 0, -kPadX, 0);
    if (hasCloseButton(i)) {
      const QRect cr = closeRect(i);
      tr.setRight(cr.left() - 2);
      p.setPen(pal.color(QPalette::WindowText));
      p.drawLine(cr.topLeft() + QPoint(2, 2), cr.bottomRight() - QPoint(2, 2));
      p.drawLine(cr.topRight() + QPoint(-2, 2), cr.bottomLeft() + QPoint(2, -2));
    }
    if (!m_tabs[i].icon.isNull()) {
      const QRect ir(tr.left(), r.center().y() - kIcon / 2, kIcon, kIcon);
      m_tabs[i].icon.paint(&p, ir, Qt::AlignCenter, m_tabs[i].enabled ? QIcon::Normal : QIcon::Disabled);
      tr.setLeft(ir.right() + 4);
    }
    int al = Qt::AlignVCenter | Qt::TextShowMnemonic;
    al |= m_captionAlign == KvTextAlign::Left ? Qt::AlignLeft : m_captionAlign == KvTextAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
    const QString text = fontMetrics().elidedText(m_tabs[i].text, Qt::ElideRight, qMax(0, tr.width()), Qt::TextShowMnemonic);
    style()->drawItemText(&p, tr, al, pal, m_tabs[i].enabled && isEnabled(), text, QPalette::WindowText);
  }
  if (hasFocus() && m_current >= 0) {
    p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
    p.drawRect(m_rects[m_current].adjusted(2, 2, -3, -3));
  }
}

void KvTabBar::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  const int i = tabAt(e->position().toPoint());
  if (i < 0) return;
  if (hasCloseButton(i) && closeRect(i).contains(e->position().toPoint())) {
    emit closeRequested(i);
    return;
  }
  requestIndex(i);
}

void KvTabBar::mouseMoveEvent(QMouseEvent *e) {
  const int i = tabAt(e->position().toPoint());
  if (i != m_hover) {
    m_hover = i;
    update();
  }
}

void KvTabBar::leaveEvent(QEvent *) {
  if (m_hover >= 0) {
    m_hover = -1;
    update();
  }
}

int KvTabBar::step(int from, int dir) const {
  for (int i = from + dir; i >= 0 && i < count(); i += dir)
    if (m_tabs[i].visible && m_tabs[i].enabled) return i;
  return -1;
}

void KvTabBar::keyPressEvent(QKeyEvent *e) {
  int target = -1;
  switch (e->key()) {
  case Qt::Key_Left:
  case Qt::Key_Up: target = step(m_current, -1); break;
  case Qt::Key_Right:
  case Qt::Key_Down: target = step(m_current, 1); break;
  case Qt::Key_Home: target = step(-1, 1); break;
  case Qt::Key_End: target = step(count(), -1); break;
  default: QWidget::keyPressEvent(e); return;
  }
  if (target >= 0) requestIndex(target);
  e->accept();
}

void KvTabBar::wheelEvent(QWheelEvent *e) {
  const int d = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
  if (d == 0) return;
  const int target = step(m_current, d > 0 ? -1 : 1);
  if (target >= 0) requestIndex(target);
  e->accept();
}
