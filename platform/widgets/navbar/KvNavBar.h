#pragma once
// The navigation bar of the main window: a narrow strip with a menu button
// that expands as an overlay over the window's content. It shows groups
// (captioned, nested, aligned to the top or the bottom, collapsible) holding
// links to items; an item exists once and can be linked into several groups
// (the favourites group links items of other groups). Items at no group are
// kept but not shown.
//
// A click on a link collapses the overlay and reports the item with the
// keyboard modifiers held at that moment. Items dragged onto the drop group
// (if any) are linked into it.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class KvNavBarGroup;

class KvNavBarItem : public QObject {
  Q_OBJECT
 public:
  explicit KvNavBarItem(QObject* parent = nullptr) : QObject(parent) {}
  QString caption;
  QIcon icon;
  bool enabled = true;
  // What the item stands for (a menu node), for the bar's user.
  QPointer<QObject> data;
};

class KvNavBarGroup : public QObject {
  Q_OBJECT
 public:
  explicit KvNavBarGroup(QObject* parent = nullptr) : QObject(parent) {}
  QString caption;
  QIcon icon;
  bool alignBottom = false;
  bool expanded = true;
  // Nested groups and links, in order.
  struct Entry {
    QPointer<KvNavBarGroup> group;
    QPointer<KvNavBarItem> item;
  };
  QList<Entry> entries;
  KvNavBarGroup* parentGroup = nullptr;

  QList<KvNavBarItem*> links() const;
  void addLink(KvNavBarItem* item) { entries.append({nullptr, item}); }
  // Removes the first link to the item; false when there is none.
  bool removeLink(KvNavBarItem* item);
};

class KvNavBar : public QWidget {
  Q_OBJECT
 public:
  explicit KvNavBar(QWidget* parent = nullptr);
  ~KvNavBar() override;

  // Changes between the brackets are shown once, at the end.
  void beginUpdate();
  void endUpdate();
  // Removes every group and item.
  void clear();

  // A group at the top level (parent nullptr) or appended inside `parent`.
  KvNavBarGroup* addGroup(const QString& caption, KvNavBarGroup* parent = nullptr);
  // An item; its name (unique in the bar, given in creation order) is its objectName.
  KvNavBarItem* addItem(const QString& caption);
  void addLink(KvNavBarGroup* group, KvNavBarItem* item);
  bool removeLink(KvNavBarGroup* group, KvNavBarItem* item);
  KvNavBarItem* findItem(const QString& name) const;
  QList<KvNavBarGroup*> groups() const { return groups_; }
  QList<KvNavBarItem*> items() const;

  // The group that accepts dropped items (the favourites).
  void setDropGroup(KvNavBarGroup* group) { dropGroup_ = group; }
  KvNavBarGroup* dropGroup() const { return dropGroup_; }
  // Links an item into the drop group as a drop would; false when refused
  // (no drop group, or an item without a name).
  bool dropItem(KvNavBarItem* item);

  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // The width of the expanded overlay: at least the bar's own, wide enough
  // for every shown group's caption.
  int overlayWidth() const;
  void setMinimumOverlayWidth(int width) { minOverlayWidth_ = width; }
  // The width of the collapsed strip; the host keeps that much room free.
  static int stripWidth();

  // Reports a click on the link of `item` in `group`, as a user's click would.
  void clickLink(KvNavBarGroup* group, KvNavBarItem* item, Qt::KeyboardModifiers modifiers);
  // The tree the overlay shows (tests look at what it lists).
  QTreeWidget* view() const { return tree_; }

 signals:
  void linkClicked(KvNavBarGroup* group, KvNavBarItem* item, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void fillGroup(QTreeWidgetItem* node, KvNavBarGroup* group);
  void placeOverlay();
  void onItemClicked(QTreeWidgetItem* node);

  QToolButton* menuButton_;
  QTreeWidget* tree_;
  QList<KvNavBarGroup*> groups_;       // top-level groups
  QList<KvNavBarGroup*> allGroups_;    // every group, owned
  QList<KvNavBarItem*> items_;         // owned
  QPointer<KvNavBarGroup> dropGroup_;
  int updates_ = 0;
  int nextItemNumber_ = 1;
  int minOverlayWidth_ = 250;
  bool expanded_ = false;
};
