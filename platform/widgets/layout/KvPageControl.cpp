/*
 * Keeps a tab bar and a stack of pages in step, with the tab at an index belonging to the page at
 * the same index. The bar decides which page is current; its currentChanged signal makes the stack
 * follow and is then passed on to listeners.
 */
#include "platform/widgets/layout/KvPageControl.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

KvPageControl::KvPageControl(QWidget *parent) : QWidget(parent) {
  m_bar = new KvTabBar(this);
  m_stack = new QStackedWidget(this);
  m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  arrange();
  connect(m_bar, &KvTabBar::currentChanged, this, &KvPageControl::onBarChanged);
  connect(m_bar, &KvTabBar::closeRequested, this, &KvPageControl::closeRequested);
}

int KvPageControl::addPage(QWidget *page, const QString &text, const QIcon &icon) {
  // The page goes in before its tab: the first tab becomes current at once and emits
  // currentChanged, and onBarChanged ignores an index the stack does not have yet.
  m_stack->addWidget(page);
  return m_bar->addTab(text, icon);
}

// The stack stays the parent of a removed page, so the page is still destroyed with the stack
// unless the caller gives it another parent.
void KvPageControl::clear() {
  const QSignalBlocker block(m_bar);
  m_bar->clear();
  while (m_stack->count() > 0) m_stack->removeWidget(m_stack->widget(0));
}

int KvPageControl::count() const { return m_stack->count(); }
QWidget *KvPageControl::page(int index) const { return index >= 0 ? m_stack->widget(index) : nullptr; }
int KvPageControl::indexOf(QWidget *page) const { return m_stack->indexOf(page); }

void KvPageControl::setPageEnabled(int index, bool enabled) {
  m_bar->setTabEnabled(index, enabled);
  if (QWidget *p = page(index)) p->setEnabled(enabled);
}

void KvPageControl::onBarChanged(int index) {
  if (index >= 0 && index < m_stack->count()) m_stack->setCurrentIndex(index);
  emit currentChanged(index);
}

void KvPageControl::setTabPosition(KvTabPosition p) {
  m_bar->setPosition(p);
  arrange();
}

void KvPageControl::setTabsHidden(bool hidden) { m_bar->setHidden(hidden); }

void KvPageControl::setShowFrame(bool show) {
  m_showFrame = show;
  arrange();
  update();
}

// Rebuilds the box layout from empty, since the bar's place in it depends on the side. Deleting a
// taken item frees only the layout's wrapper, not the widget.
void KvPageControl::arrange() {
  while (m_layout->count() > 0) delete m_layout->takeAt(0);
  const KvTabPosition p = m_bar->position();
  const bool horz = p == KvTabPosition::Top || p == KvTabPosition::Bottom;
  m_layout->setDirection(horz ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  const bool barFirst = p == KvTabPosition::Top || p == KvTabPosition::Left;
  if (barFirst) m_layout->addWidget(m_bar);
  m_layout->addWidget(m_stack, 1);
  if (!barFirst) m_layout->addWidget(m_bar);
  const int f = m_showFrame ? 1 : 0;
  m_stack->setContentsMargins(f, f, f, f);
}

void KvPageControl::paintEvent(QPaintEvent *) {
  if (!m_showFrame) return;
  QPainter p(this);
  p.setPen(palette().color(QPalette::Mid));
  // One pixel less each way, because drawRect with a one pixel pen reaches one pixel beyond the
  // rectangle's size.
  p.drawRect(m_stack->geometry().adjusted(0, 0, -1, -1));
}
