/*
 * Puts a tab bar and a stack of page widgets behind one interface. The bar holds the current
 * index, texts, icons and visibility, while the stack holds the page widgets, so most of the
 * inline calls simply go to the bar.
 */
#pragma once

#include "platform/widgets/layout/KvTabBar.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QBoxLayout;
class QStackedWidget;

// Pages under a tab bar; a change of page can be refused (see KvTabBar).
class KvPageControl : public QWidget {
  Q_OBJECT
public:
  explicit KvPageControl(QWidget *parent = nullptr);

  // Adding or removing tabs directly on this bar would shift its indexes against those of the
  // pages.
  KvTabBar *tabBar() const { return m_bar; }

  int addPage(QWidget *page, const QString &text, const QIcon &icon = {});
  // Removes every page from the control without deleting it.
  void clear();
  int count() const;
  QWidget *page(int index) const;
  int indexOf(QWidget *page) const;
  void setPageText(int index, const QString &text) { m_bar->setTabText(index, text); }
  void setPageIcon(int index, const QIcon &icon) { m_bar->setTabIcon(index, icon); }
  void setPageVisible(int index, bool visible) { m_bar->setTabVisible(index, visible); }
  void setPageEnabled(int index, bool enabled);

  int currentIndex() const { return m_bar->currentIndex(); }
  // Null while no tab is current, since the bar's index is then -1.
  QWidget *currentPage() const { return page(currentIndex()); }
  // By default a change made from code does not ask the veto. False means the index is out of
  // range, its tab is hidden or the veto refused.
  bool setCurrentIndex(int index, bool askVeto = false) { return m_bar->setCurrentIndex(index, askVeto); }
  void setChangeVeto(KvTabBar::ChangeVeto veto) { m_bar->setChangeVeto(std::move(veto)); }

  KvTabPosition tabPosition() const { return m_bar->position(); }
  void setTabPosition(KvTabPosition p);
  bool tabsHidden() const { return m_bar->isHidden(); }
  void setTabsHidden(bool hidden);
  bool showFrame() const { return m_showFrame; }
  void setShowFrame(bool show);

signals:
  void currentChanged(int index);
  void closeRequested(int index);

protected:
  void paintEvent(QPaintEvent *) override;

private:
  void onBarChanged(int index);
  void arrange();

  KvTabBar *m_bar;
  QStackedWidget *m_stack;
  QBoxLayout *m_layout;
  bool m_showFrame = false;
};
