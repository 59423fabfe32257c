#pragma once

#include "platform/widgets/layout/KvLayoutGroupFrame.h"
#include "platform/widgets/layout/KvLayoutItem.h"
#include "platform/widgets/layout/KvPageControl.h"

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtGui/QIcon>

class KvLayoutControlItem;
class KvLayoutLabelItem;
class KvLayoutSeparatorItem;
class KvLayoutSplitterItem;
class QBoxLayout;

// A button in a group's caption row.
struct KvLayoutGroupButton {
  QString caption;
  QIcon icon;
  QString hint;
  bool visible = true;
  bool enabled = true;
};

// Tab settings of a tabbed group.
struct KvLayoutTabbedOptions {
  KvTabPosition tabPosition = KvTabPosition::Top;
  bool hideTabs = false;
  int tabWidth = 0;    // 0: as the caption needs
  int tabHeight = 0;
  KvTextAlign tabCaptionAlignment = KvTextAlign::Center;
  bool showFrame = false;
  bool multiLine = false;    // more rows of tabs instead of one clipped row
  bool raggedRight = false;  // rows of a multi-line bar keep their natural width
  bool hotTrack = false;
  KvCloseButtonMode closeButtonMode = KvCloseButtonMode::None;
  // Top/bottom tabs: vertical captions; side tabs: horizontal captions (else vertical).
  bool rotate = false;
  int rotatedTabsMaxWidth = 0;  // 0: no cap
  bool scrollOpposite = false;  // multi-line: the current tab's row moves next to the page
  KvTabNavigatorPosition navigatorPosition = KvTabNavigatorPosition::RightTop;
  int imageBorder = 0;  // room around a tab's image
  unsigned options = KvTabOption::Defaults;
};

// A group of items laid out side by side, one under the other, or as tabs.
class KvLayoutGroup : public KvLayoutItem {
  Q_OBJECT
public:
  // Asked before the group collapses (expanding false) or expands; false refuses.
  using ExpandVeto = std::function<bool(KvLayoutGroup &group, bool expanding)>;
  // Asked before a tabbed group changes its tab; false keeps the current one.
  using TabChangingVeto = std::function<bool(KvLayoutGroup &group, int index, const QString &childName)>;

  KvLayoutGroup();
  ~KvLayoutGroup() override;

  // Children.
  int count() const { return int(m_items.size()); }
  KvLayoutItem *item(int index) const { return m_items.value(index); }
  const QList<KvLayoutItem *> &items() const { return m_items; }
  KvLayoutGroup *addGroup(const QString &name = {}, KvLayoutDirection direction = KvLayoutDirection::Vertical);
  // Hosts widget (the layout takes it over); caption shown beside it.
  KvLayoutControlItem *addControl(QWidget *widget, const QString &caption = {}, const QString &name = {});
  KvLayoutLabelItem *addLabel(const QString &caption, const QString &name = {});
  KvLayoutSeparatorItem *addSeparator(const QString &caption = {});
  KvLayoutSplitterItem *addSplitter();
  // Takes item over (from its former parent, if any) and puts it at index (-1: at the end).
  void insertItem(int index, KvLayoutItem *item);
  void addItem(KvLayoutItem *item) { insertItem(-1, item); }
  // Removes item from the group; the caller owns it afterwards.
  KvLayoutItem *takeItem(KvLayoutItem *item);
  // Depth-first search by name (ASCII letters without regard to case); the group itself is no match.
  KvLayoutItem *findItem(const QString &name) const;
  // Every item below the group, depth first.
  QList<KvLayoutItem *> descendants() const;

  KvLayoutDirection direction() const { return m_direction; }
  void setDirection(KvLayoutDirection d);

  // False while the group is hidden; the stored flag comes back when it is shown again.
  bool showBorder() const { return m_showBorder && !m_hidden; }
  bool borderFlag() const { return m_showBorder; }
  void setShowBorder(bool show);
  // A hidden group draws no border and no caption.
  bool isHidden() const { return m_hidden; }
  void setHidden(bool hidden);

  bool isExpanded() const { return m_expanded; }
  // Returns whether the group now has the requested state (the veto may refuse).
  bool setExpanded(bool expanded, bool askVeto = true);
  bool showExpandButton() const { return m_showExpandButton; }
  void setShowExpandButton(bool show);
  void setExpandVeto(ExpandVeto veto) { m_expandVeto = std::move(veto); }

  const QList<KvLayoutGroupButton> &buttons() const { return m_buttons; }
  void setButtons(const QList<KvLayoutGroupButton> &buttons);
  KvGroupButtonsAlignment buttonsAlignment() const { return m_buttonsAlignment; }
  void setButtonsAlignment(KvGroupButtonsAlignment a);
  bool buttonsVisible() const { return m_buttonsVisible; }
  void setButtonsVisible(bool v);
  QSize defaultButtonSize() const { return m_defaultButtonSize; }
  void setDefaultButtonSize(const QSize &s);

  bool isLocked() const { return m_locked; }
  void setLocked(bool locked) { m_locked = locked; }
  bool useIndent() const { return m_useIndent; }
  void setUseIndent(bool use);
  QMargins offsets() const { return m_offsets; }
  void setOffsets(const QMargins &m);
  bool sizableHorz() const { return m_sizableHorz; }
  bool sizableVert() const { return m_sizableVert; }
  void setSizable(bool horz, bool vert);
  QColor color() const { return m_color; }
  void setColor(const QColor &c);

  // Customization: whether the user may drag the group and hide or show it.
  bool canDragDrop() const { return m_canDragDrop; }
  void setCanDragDrop(bool v) { m_canDragDrop = v; }
  bool itemVisibility() const { return m_itemVisibility; }
  void setItemVisibility(bool v) { m_itemVisibility = v; }

  const KvLayoutTabbedOptions &tabbedOptions() const { return m_tabbed; }
  void setTabbedOptions(const KvLayoutTabbedOptions &o);
  int activeTabIndex() const { return m_activeTab; }
  KvLayoutItem *activeTabItem() const;
  // Index among all children; false when out of range, on an invisible child or when vetoed.
  bool setActiveTabIndex(int index, bool askVeto = false);
  void setTabChangingVeto(TabChangingVeto veto) { m_tabVeto = std::move(veto); }

  QWidget *widget() const override;
  KvLayoutGroupFrame *frame() const { return m_frame; }
  // The widget that parents the children (null for a tabbed group: see pageControl).
  QWidget *contentWidget() const;
  KvPageControl *pageControl() const { return m_pageControl; }

signals:
  void expandedChanged(bool expanded);
  void tabChanged(int index);
  void tabCloseRequested(int index);
  void buttonClicked(int index);

protected:
  friend class KvLayoutItem;
  friend class KvLayoutControl;
  friend class KvLayoutGroupFrame;

  void realize(QWidget *host) override;
  void place(const KvItemPlacement &p) override;
  QList<QWidget *> ownWidgets() const override;
  void applyLook() override;
  void applyCaption() override;
  void applyVisible() override;

  // Realizes children that have no widgets yet, rebuilds the dirty layouts below.
  void realizeTree();
  void rebuildLayout();
  void markDirty();
  bool isDirty() const { return m_dirty; }
  void childVisibilityChanged(KvLayoutItem *child);
  void childCaptionChanged(KvLayoutItem *child);
  void childEnabledChanged(KvLayoutItem *child);
  // Lines up the left captions of the group's vertical column (see the control).
  void alignCaptionColumn();
  void collectCaptionColumn(QList<QLabel *> &labels) const;
  void applyFrameSettings();
  void onUserTabChange(int pageIndex);
  int pageIndexOf(KvLayoutItem *child) const;
  void syncTabs();
  bool isTabParentChild() const;
  int effectiveActiveTab() const;
  QWidget *hostFor(KvLayoutItem *child);
  void createBody();
  QMargins contentMargins() const;
  bool isAbsorbed() const;
  KvLayoutGroup *columnRoot();
  void realignColumns();
  static void fillBox(QBoxLayout *box, Qt::Orientation main, QWidget *host, const QList<KvLayoutItem *> &items);

  KvLayoutControl *m_control = nullptr;  // set on the root group only

private:
  QList<KvLayoutItem *> m_items;
  KvLayoutDirection m_direction = KvLayoutDirection::Vertical;
  bool m_showBorder = true;
  bool m_hidden = false;
  bool m_expanded = true;
  bool m_showExpandButton = false;
  QList<KvLayoutGroupButton> m_buttons;
  KvGroupButtonsAlignment m_buttonsAlignment = KvGroupButtonsAlignment::Right;
  bool m_buttonsVisible = true;
  QSize m_defaultButtonSize{16, 16};
  bool m_locked = false;
  bool m_useIndent = true;
  QMargins m_offsets;
  bool m_sizableHorz = false;
  bool m_sizableVert = false;
  QColor m_color;
  bool m_canDragDrop = false;
  bool m_itemVisibility = false;
  KvLayoutTabbedOptions m_tabbed;
  int m_activeTab = -1;
  ExpandVeto m_expandVeto;
  TabChangingVeto m_tabVeto;

  bool m_dirty = true;
  bool m_destroying = false;
  bool m_syncing = false;
  QPointer<KvLayoutGroupFrame> m_frame;
  QPointer<QWidget> m_content;
  QPointer<KvPageControl> m_pageControl;
  QList<QPointer<QWidget>> m_pages;  // tab page containers, parallel to the tab list
  QList<KvLayoutItem *> m_pageItems;
};
