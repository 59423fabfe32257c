#pragma once

#include "platform/widgets/layout/KvLayoutTypes.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>
#include <functional>

// A bar of tabs that can wrap onto more rows and lets its owner refuse a change of tab,
// whether it comes from the mouse, the keyboard or the wheel.
class KvTabBar : public QWidget {
  Q_OBJECT
public:
  // Asked before the current tab changes to index; false keeps the current tab.
  using ChangeVeto = std::function<bool(int index)>;

  explicit KvTabBar(QWidget *parent = nullptr);

  int addTab(const QString &text, const QIcon &icon = {});
  void insertTab(int index, const QString &text, const QIcon &icon = {});
  void removeTab(int index);
  void clear();
  int count() const { return int(m_tabs.size()); }

  QString tabText(int index) const;
  void setTabText(int index, const QString &text);
  void setTabIcon(int index, const QIcon &icon);
  bool isTabVisible(int index) const;
  void setTabVisible(int index, bool visible);
  bool isTabEnabled(int index) const;
  void setTabEnabled(int index, bool enabled);

  int currentIndex() const { return m_current; }
  // Sets the current tab; with askVeto the veto is consulted as for a user's change.
  bool setCurrentIndex(int index, bool askVeto = false);
  void setChangeVeto(ChangeVeto veto) { m_veto = std::move(veto); }

  KvTabPosition position() const { return m_position; }
  void setPosition(KvTabPosition p);
  bool isMultiLine() const { return m_multiLine; }
  void setMultiLine(bool on);
  void setRaggedRight(bool on);
  // Fixed tab sizes; 0 keeps the size the caption needs.
  void setTabSize(int width, int height);
  void setCaptionAlignment(KvTextAlign a);
  void setHotTrack(bool on) { m_hotTrack = on; setMouseTracking(true); }
  void setCloseButtonMode(KvCloseButtonMode m);
  void setRotate(bool on);
  void setRotatedTabsMaxWidth(int w);
  void setScrollOpposite(bool on);
  void setNavigatorPosition(KvTabNavigatorPosition p);
  void setImageBorder(int b);
  // KvTabOption bits.
  unsigned options() const { return m_options; }
  void setOptions(unsigned o);
  // The colour of a tab under KvTabOption::UsePageColorForTab (invalid: the usual one).
  void setTabColor(int index, const QColor &c);
  // Captions drawn vertically (top/bottom tabs rotated, side tabs not).
  bool verticalText() const { return horizontal() == m_rotate; }

  // The buttons beside the tabs; an empty rect when the button is not shown.
  enum class NavButton { Prev, Next, Go, Close };
  QRect navButtonRect(NavButton b) const;
  // Tab indexes in the order the bar shows them.
  QList<int> displayOrder() const;
  // Shows the list of tabs as a drop-down; the chosen one becomes current (the veto is asked).
  void showGoMenu();

  // Rows (columns for tabs on the side) after laying the tabs out at the current size.
  int rowCount() const;
  QRect tabRect(int index) const;
  int tabAt(const QPoint &pos) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int w) const override;

signals:
  void currentChanged(int index);
  // From a tab's close button, or the navigator's one for the current tab.
  void closeRequested(int index);

protected:
  void paintEvent(QPaintEvent *) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void leaveEvent(QEvent *) override;
  void keyPressEvent(QKeyEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;
  void resizeEvent(QResizeEvent *) override;
  void changeEvent(QEvent *e) override;

private:
  struct Tab {
    QString text;
    QIcon icon;
    bool visible = true;
    bool enabled = true;
    QColor color;
  };
  struct Layout {
    QList<QRect> tabs;
    QRect nav[4];
    QRect tabArea;
    int rows = 1;
  };
  bool horizontal() const { return m_position == KvTabPosition::Top || m_position == KvTabPosition::Bottom; }
  QSize naturalTabSize(int index) const;
  bool hasCloseButton(int index) const;
  QRect closeRect(int index) const;
  // Lays the tabs out for the given extent; returns the number of rows.
  int layoutTabs(int extent, QList<QRect> *rects) const;
  Layout computeLayout(int extent, int crossExtent = -1) const;
  int thickness(int index) const;
  int length(int index) const;
  void ensureCurrentShown();
  void paintCaption(QPainter &p, int i, const QRect &r);
  void relayoutTabs();
  void applySizePolicy();
  int step(int from, int dir) const;
  bool requestIndex(int index);

  QList<Tab> m_tabs;
  QList<QRect> m_rects;
  int m_rows = 1;
  int m_current = -1;
  int m_hover = -1;
  ChangeVeto m_veto;
  KvTabPosition m_position = KvTabPosition::Top;
  bool m_multiLine = false;
  bool m_raggedRight = false;
  int m_tabWidth = 0;
  int m_tabHeight = 0;
  KvTextAlign m_captionAlign = KvTextAlign::Center;
  bool m_hotTrack = false;
  KvCloseButtonMode m_closeMode = KvCloseButtonMode::None;
  bool m_rotate = false;
  int m_rotatedMax = 0;
  bool m_scrollOpposite = false;
  KvTabNavigatorPosition m_navPos = KvTabNavigatorPosition::RightTop;
  int m_imageBorder = 0;
  unsigned m_options = KvTabOption::Defaults;
  int m_first = 0;  // the first shown tab (in display order) of a scrolled single row
  Layout m_layout;
};
