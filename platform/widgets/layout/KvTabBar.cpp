/*
 * Draws a strip of tabs along one side of a page and turns mouse, key and wheel input into changes
 * of the current tab. computeLayout works out the tab and button rectangles for a given length,
 * and relayoutTabs caches them for painting and hit tests. User input goes through requestIndex,
 * which refuses disabled tabs and asks the veto; setCurrentIndex makes the change and emits
 * currentChanged. A tab's index is its position in m_tabs, even when tabs are shown sorted, and
 * m_current is -1 while no tab is current. Changes that affect sizes need relayoutTabs; colour or
 * state changes only a repaint.
 */
#include "platform/widgets/layout/KvTabBar.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>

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

// An index out of range is clamped, so a large one appends. When no tab is current, the new one
// becomes current without asking the veto.
void KvTabBar::insertTab(int index, const QString &text, const QIcon &icon) {
  index = qBound(0, index, count());
  m_tabs.insert(index, Tab{text, icon, true, true, QColor()});
  // The current tab moves one place on and must keep its identity: with tab 1 current, an insert
  // at 0 makes it 2. No signal is due, as the same tab stays current.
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
  // The same tab stays current under a lower index, so nothing is emitted.
  if (m_current > index) --m_current;
  relayoutTabs();
}

// Unlike removeTab, this emits no currentChanged.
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
    // Looks after the hidden tab first, then before it. Hiding tab 2 of 0 to 2, step(2, 1) finds
    // nothing and step(2, -1) tries 1, then 0. Disabled tabs are passed over, so the result can be
    // -1 while visible tabs remain.
    if (n < 0) n = step(index, -1);
    m_current = n;
    relayoutTabs();
    emit currentChanged(m_current);
    return;
  }
  // With no current tab, the one that appears takes that role without a veto.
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

// Selecting the tab that is already current succeeds without asking the veto or emitting anything.
// A disabled tab is accepted here; only requestIndex turns it down.
bool KvTabBar::setCurrentIndex(int index, bool askVeto) {
  if (index < 0 || index >= count() || !m_tabs[index].visible) return false;
  if (index == m_current) return true;
  if (askVeto && m_veto && !m_veto(index)) return false;
  m_current = index;
  // The row of the current tab moves next to the page in this mode, so a new current tab shifts
  // whole rows and the cached rectangles are stale.
  if (m_scrollOpposite && m_multiLine) relayoutTabs();
  ensureCurrentShown();
  update();
  emit currentChanged(index);
  return true;
}

// The entry point for user input. The index must be below count(), because the enabled flag is
// read before setCurrentIndex checks the range.
bool KvTabBar::requestIndex(int index) {
  if (index < 0 || !m_tabs[index].enabled) return false;
  return setCurrentIndex(index, true);
}

void KvTabBar::setPosition(KvTabPosition p) {
  m_position = p;
  applySizePolicy();
  relayoutTabs();
}

void KvTabBar::applySizePolicy() {
  // Wrapping tabs may take more rows (columns) than the size hint tells: the layout may grow the bar.
  const QSizePolicy::Policy across = m_multiLine ? QSizePolicy::Minimum : QSizePolicy::Fixed;
  setSizePolicy(horizontal() ? QSizePolicy(QSizePolicy::Preferred, across) : QSizePolicy(across, QSizePolicy::Preferred));
}

void KvTabBar::setMultiLine(bool on) {
  m_multiLine = on;
  applySizePolicy();
  relayoutTabs();
}

void KvTabBar::setRaggedRight(bool on) {
  m_raggedRight = on;
  relayoutTabs();
}

// A size of 0 stands for the natural size; negative input is clamped to it.
void KvTabBar::setTabSize(int width, int height) {
  m_tabWidth = qMax(0, width);
  m_tabHeight = qMax(0, height);
  relayoutTabs();
}

void KvTabBar::setCaptionAlignment(KvTextAlign a) {
  m_captionAlign = a;
  update();
}

void KvTabBar::setRotate(bool on) {
  m_rotate = on;
  relayoutTabs();
}

void KvTabBar::setRotatedTabsMaxWidth(int w) {
  m_rotatedMax = qMax(0, w);
  relayoutTabs();
}

void KvTabBar::setScrollOpposite(bool on) {
  m_scrollOpposite = on;
  relayoutTabs();
}

void KvTabBar::setNavigatorPosition(KvTabNavigatorPosition p) {
  m_navPos = p;
  relayoutTabs();
}

void KvTabBar::setImageBorder(int b) {
  m_imageBorder = qMax(0, b);
  relayoutTabs();
}

void KvTabBar::setOptions(unsigned o) {
  m_options = o;
  relayoutTabs();
}

void KvTabBar::setTabColor(int index, const QColor &c) {
  if (index < 0 || index >= count()) return;
  m_tabs[index].color = c;
  update();
}

void KvTabBar::setCloseButtonMode(KvCloseButtonMode m) {
  m_closeMode = m;
  // Without tracking, Qt sends move events only while a button is held, and m_hover would not
  // follow the pointer.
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

// Returns visible tabs only, as indexes into m_tabs in the order they are shown. Callers must
// translate through this list whenever they deal in display positions, as m_first does.
QList<int> KvTabBar::displayOrder() const {
  QList<int> order;
  for (int i = 0; i < count(); ++i)
    if (m_tabs[i].visible) order.append(i);
  // The mnemonic marker is removed before comparing, so "&Zoom" sorts under Z. The stable sort
  // keeps tabs with equal captions in index order.
  if (m_options & KvTabOption::Sort)
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
      return QString::localeAwareCompare(QString(m_tabs[a].text).remove(QLatin1Char('&')),
                                         QString(m_tabs[b].text).remove(QLatin1Char('&'))) < 0;
    });
  return order;
}

// A caption 40 pixels wide with an icon, no image border and a close button mode gives 40 + 18 +
// 20 + 16 = 94 along the text. Fixed sizes then replace the natural ones, and the limit for
// rotated tabs is applied last, so it also caps a fixed width.
QSize KvTabBar::naturalTabSize(int index) const {
  const Tab &t = m_tabs[index];
  const QFontMetrics fm = fontMetrics();
  const int img = kIcon + 2 * m_imageBorder;
  // Along and across the caption's own direction.
  int along = fm.horizontalAdvance(QString(t.text).remove(QLatin1Char('&'))) + 2 * kPadX + 2;
  if (!t.icon.isNull()) along += img + 4;
  // Room for the cross is kept on every tab in every mode but None, so tabs do not change size
  // when the current or hovered tab changes.
  if (m_closeMode != KvCloseButtonMode::None) along += kClose + 4;
  const int across = qMax(fm.height(), t.icon.isNull() ? 0 : img) + 2 * kPadY;
  int w = verticalText() ? across : along;
  int h = verticalText() ? along : across;
  const bool sideRotated = !horizontal() && m_rotate;
  if (m_tabWidth > 0 && (!sideRotated || (m_options & KvTabOption::FixedTabWidthWhenRotated))) w = m_tabWidth;
  if (m_tabHeight > 0) h = m_tabHeight;
  if (sideRotated && m_rotatedMax > 0) w = qMin(w, m_rotatedMax);
  return {w, h};
}

// Size along the bar; thickness gives the size across it. The layout code works in these two and
// turns them into x and y only when it builds rectangles.
int KvTabBar::length(int index) const {
  const QSize s = naturalTabSize(index);
  return horizontal() ? s.width() : s.height();
}

int KvTabBar::thickness(int index) const {
  const QSize s = naturalTabSize(index);
  return horizontal() ? s.height() : s.width();
}

// Changes no member, so it can be run for trial lengths by the size hints and by
// ensureCurrentShown. The scroll position is read from m_first. Rectangles are stored by tab
// index, and a hidden tab keeps an empty one.
KvTabBar::Layout KvTabBar::computeLayout(int extent, int) const {
  Layout out;
  out.tabs = QList<QRect>(count());
  const QList<int> order = displayOrder();
  int thick = 0, total = 0;
  for (int i : order) {
    thick = qMax(thick, thickness(i));
    total += length(i);
  }
  // With no visible tab the bar still has the thickness of one line of text.
  if (thick == 0) thick = fontMetrics().height() + 2 * kPadY;
  // The size hint passes QWIDGETSIZE_MAX to ask for the natural length. Nothing overflows then,
  // and the length becomes the tabs plus the buttons.
  const bool open = extent >= QWIDGETSIZE_MAX / 2;
  const bool overflow = !m_multiLine && !open && extent > 0 && total > extent;
  const bool arrows = overflow && !(m_options & KvTabOption::NoArrows);
  QList<NavButton> navs;
  if (arrows) navs << NavButton::Prev << NavButton::Next;
  if ((m_options & KvTabOption::GoDialog) && (overflow || (m_options & KvTabOption::AlwaysShowGoDialogButton)))
    navs << NavButton::Go;
  if (m_options & KvTabOption::CloseButton) navs << NavButton::Close;
  // With tabs 26 thick, three buttons take 3 * 18 = 54. In a length of 300 with the buttons at the
  // end, tabs get 0 to 246; with them at the start, 54 to 300.
  const int navLen = thick > 0 ? qMin(thick, 18) : 18;
  const int navTotal = int(navs.size()) * navLen;
  const bool navAtStart = horizontal()
                              ? (m_navPos == KvTabNavigatorPosition::LeftTop || m_navPos == KvTabNavigatorPosition::LeftBottom)
                              : (m_navPos == KvTabNavigatorPosition::LeftTop || m_navPos == KvTabNavigatorPosition::RightTop);
  const int ext = open ? total + navTotal : extent;
  const int tabStart = navAtStart ? navTotal : 0;
  const int tabEnd = qMax(tabStart, ext - (navAtStart ? 0 : navTotal));
  const int avail = tabEnd - tabStart;

  // Main-axis position and length of each tab, and its row.
  QList<int> pos(count()), len(count()), row(count());
  QList<QList<int>> rows(1);
  if (m_multiLine) {
    int x = 0;
    for (int i : order) {
      const int l = length(i);
      // The test on x keeps a tab wider than the whole row from leaving an empty row before it.
      // With 100 available, lengths 60, 50 and 120 give three rows of one tab each.
      if (x > 0 && x + l > avail) {
        rows.append(QList<int>());
        x = 0;
      }
      rows.last().append(i);
      x += l;
    }
    const bool stretch = rows.size() > 1 && !m_raggedRight;
    for (const QList<int> &r : rows) {
      int used = 0;
      for (int i : r) used += length(i);
      int xx = 0;
      for (int k = 0; k < r.size(); ++k) {
        int l = length(r[k]);
        // Integer division loses pixels, so the last tab takes what is left: three tabs of 30 in
        // 100 become 33, 33 and 34.
        if (stretch) l = k == r.size() - 1 ? avail - xx : l * avail / qMax(1, used);
        pos[r[k]] = tabStart + xx;
        len[r[k]] = l;
        xx += l;
      }
    }
  } else {
    rows[0] = order;
    // Overflow without arrows squeezes the tabs in proportion to their natural length instead of
    // scrolling them.
    const bool shrink = overflow && !arrows;
    int first = arrows ? qBound(0, m_first, qMax(0, int(order.size()) - 1)) : 0;
    int xx = 0;
    // Tabs before the first shown one get positions ahead of the tab area. With lengths 50 and 60
    // and m_first at 1, the first lies at tabStart - 50 and the second at tabStart. Painting clips
    // them and tabAt rejects points outside the area.
    for (int k = 0; k < first; ++k) xx -= length(order[k]);
    for (int k = 0; k < order.size(); ++k) {
      const int i = order[k];
      int l = length(i);
      if (shrink) l = k == order.size() - 1 ? avail - xx : qMax(24, l * avail / qMax(1, total));
      pos[i] = tabStart + xx;
      len[i] = l;
      xx += l;
    }
  }
  const int n = int(rows.size());
  int curRow = 0;
  for (int r = 0; r < n; ++r)
    if (rows[r].contains(m_current)) curRow = r;
  for (int r = 0; r < n; ++r) {
    // The row nearest the page comes first; with scrollOpposite the current tab's row takes that place.
    const int k = m_scrollOpposite ? (r - curRow + n) % n : r;
    // k counts rows away from the page. With three rows and the middle one current, scrollOpposite
    // gives rows 0, 1, 2 the ranks 2, 0, 1. On a top or left bar the page lies at the far edge, so
    // rank 0 gets the largest offset, 2 * thick.
    const bool farFirst = m_position == KvTabPosition::Top || m_position == KvTabPosition::Left;
    const int cross = (farFirst ? n - 1 - k : k) * thick;
    for (int i : rows[r])
      out.tabs[i] = horizontal() ? QRect(pos[i], cross, len[i], thick) : QRect(cross, pos[i], thick, len[i]);
  }
  const int crossAll = n * thick;
  const int navBase = navAtStart ? 0 : tabEnd;
  // A button that is not in the list keeps an empty rectangle, which is how the painting, mouse
  // and scroll code tell that it is not shown.
  for (int j = 0; j < navs.size(); ++j) {
    const int m = navBase + j * navLen;
    out.nav[int(navs[j])] = horizontal() ? QRect(m, 0, navLen, thick) : QRect(0, m, thick, navLen);
  }
  out.tabArea = horizontal() ? QRect(tabStart, 0, avail, crossAll) : QRect(0, tabStart, crossAll, avail);
  out.rows = n;
  return out;
}

// The optional list gets the tab rectangles by index, with those of the visible buttons appended,
// so that size calculations cover both.
int KvTabBar::layoutTabs(int extent, QList<QRect> *rects) const {
  Layout l = computeLayout(extent);
  if (rects) {
    *rects = l.tabs;
    for (const QRect &r : l.nav)
      if (!r.isEmpty()) rects->append(r);
  }
  return l.rows;
}

// m_rects and m_rows are copies taken from m_layout and must be renewed together with it.
// updateGeometry makes the parent layout ask for the size hints again.
void KvTabBar::relayoutTabs() {
  m_layout = computeLayout(horizontal() ? width() : height());
  m_rects = m_layout.tabs;
  m_rows = m_layout.rows;
  updateGeometry();
  update();
}

int KvTabBar::rowCount() const { return m_rows; }

QRect KvTabBar::tabRect(int index) const {
  return index >= 0 && index < m_rects.size() && m_tabs[index].visible ? m_rects[index] : QRect();
}

int KvTabBar::tabAt(const QPoint &pos) const {
  // Scrolled tabs have rectangles that run under the buttons, so the area is tested first.
  if (!m_layout.tabArea.contains(pos)) return -1;
  for (int i = 0; i < m_rects.size(); ++i)
    if (m_tabs[i].visible && m_rects[i].contains(pos)) return i;
  return -1;
}

// The hit area of the cross that paintCaption draws. Both places work out the position for
// themselves, so a new size or offset has to go into each.
QRect KvTabBar::closeRect(int index) const {
  const QRect r = tabRect(index);
  if (!verticalText()) return QRect(r.right() - kClose - 4, r.center().y() - kClose / 2, kClose, kClose);
  // The caption's far end: the bottom when it reads downwards, else the top.
  const int x = r.center().x() - kClose / 2;
  if (m_options & KvTabOption::TopToBottomText) return QRect(x, r.bottom() - kClose - 4, kClose, kClose);
  return QRect(x, r.top() + 4, kClose, kClose);
}

QSize KvTabBar::sizeHint() const {
  QList<QRect> rs;
  // Side tabs that wrap take as many columns as the present height needs.
  layoutTabs(!horizontal() && m_multiLine && height() > 0 ? height() : QWIDGETSIZE_MAX, &rs);
  QRect all;
  for (const QRect &r : rs) all |= r;
  if (all.isEmpty()) all = QRect(0, 0, 10, fontMetrics().height() + 2 * kPadY);
  return all.size() + QSize(0, 2);
}

// Along its length the bar may shrink to 24, since overflowing tabs scroll, squeeze or wrap;
// across it the full hint is kept.
QSize KvTabBar::minimumSizeHint() const {
  if (horizontal()) return {24, sizeHint().height()};
  return {sizeHint().width(), 24};
}

// Qt offers no width for height, so wrapping side tabs rely on sizeHint reading the present height
// and on resizeEvent announcing a change.
bool KvTabBar::hasHeightForWidth() const { return horizontal() && m_multiLine; }

QRect KvTabBar::navButtonRect(NavButton b) const { return m_layout.nav[int(b)]; }

// Scrolls a single row just far enough to show the current tab, and does nothing unless the arrows
// are present. m_first is a display position, so the current index is translated to one first.
void KvTabBar::ensureCurrentShown() {
  if (m_multiLine || m_current < 0 || m_layout.nav[int(NavButton::Prev)].isEmpty()) return;
  const QList<int> order = displayOrder();
  const int k = int(order.indexOf(m_current));
  if (k < 0) return;
  const int before = m_first;
  if (k < m_first) m_first = k;
  auto endOf = [this](const Layout &l) {
    const QRect r = l.tabs[m_current];
    return horizontal() ? std::pair{r.right(), l.tabArea.right()} : std::pair{r.bottom(), l.tabArea.bottom()};
  };
  Layout l = computeLayout(horizontal() ? width() : height());
  // computeLayout reads m_first, so each step needs a fresh layout. The loop ends when the tab's
  // far edge fits, or when the tab is itself the first one shown and cannot move further.
  while (m_first < k && endOf(l).first > endOf(l).second) {
    ++m_first;
    l = computeLayout(horizontal() ? width() : height());
  }
  if (m_first != before) {
    m_layout = l;
    m_rects = l.tabs;
    update();
  }
}

void KvTabBar::showGoMenu() {
  QMenu menu(this);
  for (int i : displayOrder()) {
    QAction *a = menu.addAction(m_tabs[i].icon, m_tabs[i].text);
    a->setEnabled(m_tabs[i].enabled);
    a->setCheckable(true);
    a->setChecked(i == m_current);
    // The menu follows the display order, so the entry carries the tab's index rather than its row
    // in the menu.
    a->setData(i);
  }
  const QRect g = navButtonRect(NavButton::Go);
  int chosen = -1;
  connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction *a) { chosen = a->data().toInt(); });
  menu.exec(mapToGlobal(g.isEmpty() ? QPoint() : g.bottomLeft()));
  // The choice is acted on only after the menu has closed, so the veto and the listeners do not
  // run inside its event loop. Dismissing the menu leaves -1.
  if (chosen >= 0) requestIndex(chosen);
}

int KvTabBar::heightForWidth(int w) const {
  QList<QRect> rs;
  layoutTabs(w, &rs);
  int h = 0;
  for (const QRect &r : rs) h = qMax(h, r.bottom() + 1);
  // The same 2 extra pixels as in sizeHint; the two have to agree.
  return h + 2;
}

void KvTabBar::resizeEvent(QResizeEvent *) {
  m_layout = computeLayout(horizontal() ? width() : height());
  m_rects = m_layout.tabs;
  m_rows = m_layout.rows;
  ensureCurrentShown();
  // Only wrapping tabs need a different thickness when the length changes, so other bars do not
  // trigger another pass of the parent layout.
  if (hasHeightForWidth() || (!horizontal() && m_multiLine)) updateGeometry();
}

void KvTabBar::changeEvent(QEvent *e) {
  // Tab sizes come from the font metrics, so the cached rectangles no longer fit after a change of
  // font.
  if (e->type() == QEvent::FontChange) relayoutTabs();
  QWidget::changeEvent(e);
}

void KvTabBar::paintCaption(QPainter &p, int i, const QRect &r) {
  const QPalette &pal = palette();
  p.save();
  // Work in the caption's own frame: a horizontal box of the tab's caption length.
  QRect box = r;
  if (verticalText()) {
    const bool down = m_options & KvTabOption::TopToBottomText;
    p.translate(r.center() + QPointF(0.5, 0.5));
    p.rotate(down ? 90 : -90);
    // The origin is now the tab's centre and the sides are swapped: a tab 20 wide and 80 high
    // gives the box -40, -10, 80, 20. The code below can then treat both directions as horizontal
    // text.
    box = QRect(-r.height() / 2, -r.width() / 2, r.height(), r.width());
  }
  QRect tr = box.adjusted(kPadX, 0, -kPadX, 0);
  if (hasCloseButton(i)) {
    const QRect cr(box.right() - kClose - 4, box.center().y() - kClose / 2, kClose, kClose);
    // The text gives way to the cross and, below, to the icon; what does not fit is elided.
    tr.setRight(cr.left() - 2);
    p.setPen(pal.color(QPalette::WindowText));
    p.drawLine(cr.topLeft() + QPoint(2, 2), cr.bottomRight() - QPoint(2, 2));
    p.drawLine(cr.topRight() + QPoint(-2, 2), cr.bottomLeft() + QPoint(2, -2));
  }
  if (!m_tabs[i].icon.isNull()) {
    const QRect ir(tr.left() + m_imageBorder, box.center().y() - kIcon / 2, kIcon, kIcon);
    m_tabs[i].icon.paint(&p, ir, Qt::AlignCenter, m_tabs[i].enabled ? QIcon::Normal : QIcon::Disabled);
    tr.setLeft(ir.right() + m_imageBorder + 4);
  }
  int al = Qt::AlignVCenter | Qt::TextShowMnemonic;
  al |= m_captionAlign == KvTextAlign::Left ? Qt::AlignLeft : m_captionAlign == KvTextAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
  const QString text = fontMetrics().elidedText(m_tabs[i].text, Qt::ElideRight, qMax(0, tr.width()), Qt::TextShowMnemonic);
  style()->drawItemText(&p, tr, al, pal, m_tabs[i].enabled && isEnabled(), text, QPalette::WindowText);
  p.restore();
}

void KvTabBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QPalette &pal = palette();
  const QColor line = pal.color(QPalette::Mid);
  p.save();
  // Cuts off tabs scrolled out of the row, which would otherwise be painted under the buttons or
  // past the end.
  p.setClipRect(m_layout.tabArea);
  for (int i = 0; i < count(); ++i) {
    if (!m_tabs[i].visible) continue;
    // drawRect with a one pixel pen covers one pixel more than the rectangle's size.
    QRect r = m_rects[i].adjusted(0, 0, -1, -1);
    const bool cur = i == m_current;
    QColor bg = cur ? pal.color(QPalette::Base) : pal.color(QPalette::Button);
    if ((m_options & KvTabOption::UsePageColorForTab) && m_tabs[i].color.isValid()) bg = m_tabs[i].color;
    if (!cur && m_hotTrack && i == m_hover) bg = bg.lighter(108);
    p.fillRect(r, bg);
    p.setPen(line);
    p.drawRect(r);
    if (cur) {
      // The current tab opens onto the page.
      p.setPen(bg);
      // The border line on the page's side is painted over in the tab's own colour, leaving one
      // pixel at each end so that the side lines stay whole.
      switch (m_position) {
      case KvTabPosition::Top: p.drawLine(r.bottomLeft() + QPoint(1, 0), r.bottomRight() - QPoint(1, 0)); break;
      case KvTabPosition::Bottom: p.drawLine(r.topLeft() + QPoint(1, 0), r.topRight() - QPoint(1, 0)); break;
      case KvTabPosition::Left: p.drawLine(r.topRight() + QPoint(0, 1), r.bottomRight() - QPoint(0, 1)); break;
      case KvTabPosition::Right: p.drawLine(r.topLeft() + QPoint(0, 1), r.bottomLeft() - QPoint(0, 1)); break;
      }
    }
    paintCaption(p, i, r);
  }
  if (hasFocus() && m_current >= 0) {
    p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
    p.drawRect(m_rects[m_current].adjusted(2, 2, -3, -3));
  }
  // Ends the clipping, since the buttons lie outside the tab area.
  p.restore();
  // The navigator: scroll arrows, the list of tabs, the close button.
  const QStyle::PrimitiveElement arrows[] = {horizontal() ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowUp,
                                             horizontal() ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown,
                                             QStyle::PE_IndicatorArrowDown};
  // The loop index is used as a NavButton value, so the arrows above must stay in the order of
  // that enumeration; the last one is the close cross.
  for (int b = 0; b < 4; ++b) {
    const QRect r = m_layout.nav[b];
    if (r.isEmpty()) continue;
    p.fillRect(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Button));
    if (b < 3) {
      QStyleOption opt;
      opt.initFrom(this);
      opt.rect = r.adjusted(3, 3, -3, -3);
      style()->drawPrimitive(arrows[b], &opt, &p, this);
    } else {
      const QRect cr(r.center().x() - kClose / 2, r.center().y() - kClose / 2, kClose, kClose);
      p.setPen(pal.color(QPalette::WindowText));
      p.drawLine(cr.topLeft() + QPoint(2, 2), cr.bottomRight() - QPoint(2, 2));
      p.drawLine(cr.topRight() + QPoint(-2, 2), cr.bottomLeft() + QPoint(2, -2));
    }
  }
}

// Buttons are tested before tabs. An absent button has an empty rectangle, which contains no
// point, so its branch is never taken.
void KvTabBar::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pt = e->position().toPoint();
  if (navButtonRect(NavButton::Prev).contains(pt) || navButtonRect(NavButton::Next).contains(pt)) {
    const int n = int(displayOrder().size());
    // One click scrolls by one tab. With three visible tabs m_first stays within 0 to 2.
    m_first = qBound(0, m_first + (navButtonRect(NavButton::Next).contains(pt) ? 1 : -1), qMax(0, n - 1));
    relayoutTabs();
    return;
  }
  if (navButtonRect(NavButton::Go).contains(pt)) {
    showGoMenu();
    return;
  }
  if (navButtonRect(NavButton::Close).contains(pt)) {
    if (m_current >= 0) emit closeRequested(m_current);
    return;
  }
  const int i = tabAt(pt);
  if (i < 0) return;
  // The cross takes precedence over selection, so closing another tab does not first make it
  // current. The bar only reports the wish; the tab stays until the owner removes it.
  if (hasCloseButton(i) && closeRect(i).contains(e->position().toPoint())) {
    emit closeRequested(i);
    return;
  }
  requestIndex(i);
}

void KvTabBar::mouseMoveEvent(QMouseEvent *e) {
  const int i = tabAt(e->position().toPoint());
  // Repaints only when the pointer crosses into another tab, not on each move.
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

// The search starts beside "from", not at it, so step(-1, 1) finds the first usable tab and
// step(count(), -1) the last. Hidden and disabled tabs are skipped, and -1 means there is none in
// that direction.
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
  // At either end there is no target: the selection does not wrap round, and the key still counts
  // as handled.
  if (target >= 0) requestIndex(target);
  e->accept();
}

void KvTabBar::wheelEvent(QWheelEvent *e) {
  // Falls back to the horizontal delta for devices or modifiers that scroll sideways. An event
  // moves by one tab whatever the size of its delta, and a positive one goes to the previous tab.
  const int d = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
  if (d == 0) return;
  const int target = step(m_current, d > 0 ? -1 : 1);
  if (target >= 0) requestIndex(target);
  e->accept();
}
