#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

class KvLayoutControl;
class KvLayoutGroup;
class KvLayoutItem;
class QAction;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The customization window of a layout control: the tree of the visible items (children of
// locked groups left out), the list of hidden ones, moving by drag and drop, hiding and
// showing, undo and redo. Every change marks the control modified.
class KvLayoutCustomizeWindow : public QWidget {
  Q_OBJECT
public:
  explicit KvLayoutCustomizeWindow(KvLayoutControl *control);

  QTreeWidget *tree() const { return m_tree; }
  QListWidget *hiddenList() const { return m_hidden; }
  QAction *visibleAction() const { return m_actVisible; }

  // What the window's controls do, for callers and tests.
  bool moveItem(KvLayoutItem *item, KvLayoutGroup *parent, int index);
  bool hideItem(KvLayoutItem *item);
  bool showItem(KvLayoutItem *item);
  bool canHide(KvLayoutItem *item) const;
  bool canUndo() const { return !m_undo.isEmpty(); }
  bool canRedo() const { return !m_redo.isEmpty(); }
  void undo();
  void redo();
  // Rebuilds the tree and the list from the control.
  void refresh();
  KvLayoutItem *itemOf(QTreeWidgetItem *node) const;
  QTreeWidgetItem *nodeOf(KvLayoutItem *item) const { return m_nodes.value(item); }
  // A drop of item on target (null: the empty area) as the tree reports it.
  enum class DropPosition { OnItem, Above, Below, OnEmptyArea };
  bool dropItem(KvLayoutItem *item, KvLayoutItem *target, DropPosition position);
  // Selected items of the tree.
  QList<KvLayoutItem *> selectedItems() const;

protected:
  void closeEvent(QCloseEvent *e) override;

private:
  void remember();
  void updateActions();
  void addNode(QTreeWidgetItem *parentNode, KvLayoutItem *item);
  QString displayName(KvLayoutItem *item) const;

  QPointer<KvLayoutControl> m_control;
  QTreeWidget *m_tree;
  QListWidget *m_hidden;
  QPushButton *m_hide;
  QPushButton *m_show;
  QPushButton *m_undoButton;
  QPushButton *m_redoButton;
  QAction *m_actVisible;
  QList<QVariantMap> m_undo;
  QList<QVariantMap> m_redo;
  QHash<KvLayoutItem *, QTreeWidgetItem *> m_nodes;
  bool m_refreshing = false;

  friend class KvLayoutCustomizeTree;
};
