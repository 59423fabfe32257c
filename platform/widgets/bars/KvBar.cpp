/*
 * Builds toolbar widgets from lists of item links and stacks them in a dock area. A change to a
 * bar or its links only stores the new state and asks the manager for a rebuild. rebuild() then
 * discards the old widget, lays out a new one and passes it to the dock's attach(), which inserts
 * it in docking order.
 */
#include "platform/widgets/bars/KvBar.h"

#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/bars/KvPopupMenu.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>

KvBar::KvBar(KvBarManager *manager, const QString &name)
    : QObject(manager), m_manager(manager), m_links(new KvBarItemLinks(this)) {
  setObjectName(name);
  m_manager->m_bars.append(this);
  connect(m_links, &KvBarItemLinks::changed, this, [this] { m_manager->requestRebuild(this); });
}

// The widget may already be gone, for instance with the dock that is its parent; the pointer is
// then null and the delete does nothing.
KvBar::~KvBar() {
  KvBarMenus::releaseEditors(m_links);
  delete m_widget.data();
}

// The old widget stays in place until rebuild() runs. With a null dock, rebuild() removes it and
// makes no new one.
void KvBar::dockTo(KvBarDockControl *dock) {
  m_dock = dock;
  m_manager->requestRebuild(this);
}

void KvBar::setMultiLine(bool on) {
  m_multiLine = on;
  m_manager->requestRebuild(this);
}

void KvBar::setOrientation(Qt::Orientation o) {
  m_orientation = o;
  m_manager->requestRebuild(this);
}

void KvBar::setColor(const QColor &c) {
  m_color = c;
  m_manager->requestRebuild(this);
}

void KvBar::setUseRestSpace(bool on) {
  m_useRestSpace = on;
  m_manager->requestRebuild(this);
}

void KvBar::setWholeRow(bool on) {
  m_wholeRow = on;
  m_manager->requestRebuild(this);
}

// Gives nullptr for an index out of range and for a link that got no widget.
QWidget *KvBar::linkWidget(int index) const { return m_linkWidgets.value(index); }

void KvBar::rebuild() {
  KvBarMenus::releaseEditors(m_links);
  if (m_widget) {
    // Later: a rebuild may come from a click on one of its buttons.
    m_widget->hide();
    // Takes it out of the dock's layout at once, although the deletion waits for the event loop.
    m_widget->setParent(nullptr);
    m_widget->deleteLater();
  }
  m_linkWidgets.clear();
  m_rows = 0;
  if (!m_dock) return;
  auto *w = new QWidget();
  w->setObjectName(objectName());
  if (m_color.isValid()) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, m_color);
    w->setPalette(pal);
  }
  const bool horizontal = m_orientation == Qt::Horizontal;
  // Lines stack across the bar's direction: a horizontal bar has rows from top to bottom, each
  // filled from left to right.
  auto *lines = new QBoxLayout(horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, w);
  lines->setContentsMargins(2, 2, 2, 2);
  lines->setSpacing(2);
  const KvBarItemPosition breaker = horizontal ? KvBarItemPosition::BeginsNewRow : KvBarItemPosition::BeginsNewColumn;
  QBoxLayout *line = nullptr;
  bool lineHasClient = false, stretchedForRight = false, inCenter = false;
  // Pushes the items to the start of the line unless something already takes up the spare space.
  // After centred items the stretch balances the one before them.
  auto closeLine = [&] {
    if (!line) return;
    if (inCenter) line->addStretch(1);
    else if (!lineHasClient && !stretchedForRight && !m_useRestSpace) line->addStretch(1);
  };
  for (int i = 0; i < m_links->count(); ++i) {
    KvBarItemLink *link = m_links->at(i);
    // Skipped links get an entry too, so positions here match the link indexes linkWidget() is
    // called with.
    m_linkWidgets.append(nullptr);
    if (!link->item || !link->visible) continue;
    // A break on a still empty line is ignored. The first item of a line gets no separator, even
    // if it begins a group.
    if (!line || (m_multiLine && link->position == breaker && line->count() > 0)) {
      closeLine();
      line = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
      line->setSpacing(2);
      lines->addLayout(line);
      ++m_rows;
      lineHasClient = stretchedForRight = inCenter = false;
    } else if (link->beginGroup) {
      auto *sep = new QFrame(w);
      sep->setFrameShape(horizontal ? QFrame::VLine : QFrame::HLine);
      sep->setFrameShadow(QFrame::Sunken);
      sep->setObjectName(QStringLiteral("KvBarSeparator"));
      line->addWidget(sep);
    }
    QWidget *item = link->item->createBarWidget(w, link->userPaintStyle);
    if (link->userWidth > 0 && horizontal) item->setFixedWidth(link->userWidth);
    m_linkWidgets.last() = item;
    switch (link->item->align()) {
      case KvBarItemAlign::Client:
        lineHasClient = true;
        item->setSizePolicy(QSizePolicy::Expanding, item->sizePolicy().verticalPolicy());
        line->addWidget(item, 1);
        break;
      case KvBarItemAlign::Center:
        if (!inCenter) line->addStretch(1);
        inCenter = true;
        line->addWidget(item);
        break;
      case KvBarItemAlign::Right:
        // One stretch before the first right-aligned item is enough; a client item makes it
        // unnecessary. Left, centre, right becomes left, stretch, centre, stretch, right.
        if (!stretchedForRight && !lineHasClient) {
          if (!inCenter) line->addStretch(1);
          else line->addStretch(1);
          stretchedForRight = true;
          inCenter = false;
        }
        line->addWidget(item);
        break;
      case KvBarItemAlign::Left: line->addWidget(item); break;
    }
  }
  closeLine();
  m_widget = w;
  if (m_manager && m_manager->hasFont()) w->setFont(m_manager->font());
  m_dock->attach(this, w);
}

KvBarDockControl::KvBarDockControl(QWidget *parent) : QWidget(parent), m_box(new QBoxLayout(QBoxLayout::TopToBottom, this)) {
  m_box->setContentsMargins(0, 0, 0, 0);
  m_box->setSpacing(0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QList<KvBar *> KvBarDockControl::bars() const {
  QList<KvBar *> out;
  // Bars that moved to another dock stay listed in m_bars, so they are filtered out here.
  for (const auto &b : m_bars)
    if (b && b->dockControl() == this) out.append(b);
  return out;
}

void KvBarDockControl::attach(KvBar *bar, QWidget *barWidget) {
  // A rebuilt bar is already listed and returns to its old slot: B in A, B, C goes back to index
  // 1.
  if (!m_bars.contains(bar)) m_bars.append(bar);
  // Bars keep the order in which they were docked.
  int at = 0;
  for (const auto &b : m_bars) {
    if (b == bar) break;
    if (b && b->widget()) ++at;
  }
  barWidget->setParent(this);
  m_box->insertWidget(at, barWidget);
  // Qt doesn't show a child added to an already visible parent by itself.
  barWidget->show();
  updateGeometry();
}
