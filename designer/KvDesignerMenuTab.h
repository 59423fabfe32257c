#pragma once
// The menu tab of the schema designer ("GUI"): the toolbar "schemat -
// moduły" over the menu tree: "Dodaj" (pages, toolbars, sub-items, reports,
// modules, and the custom window classes), "Usuń" (the node with its
// subtree, never the root), moves among the siblings, and drag-copy of a
// node into one that takes it as a child. Every change enables "Zapisz GUI".

#include <QtCore/QObject>

#include <functional>

class QMenu;
class QToolBar;
class QTreeWidgetItem;
class TKvAction;
class TKvGUIMenuCompositeBase;
class TSchemaEditorForm;

class KvDesignerMenuTab : public QObject {
  Q_OBJECT

 public:
  KvDesignerMenuTab(TSchemaEditorForm* form, QToolBar* bar, QMenu* addMenu);

  TKvAction* Action(const QString& name) const;
  TKvGUIMenuCompositeBase* FocusedObject() const;

  void Delete();
  // -1 up, +1 down; nothing at the ends.
  void Move(int step);
  // Whether `target` takes a copy of `dragged` as a child; the copy.
  static bool CanDrop(TKvGUIMenuCompositeBase* dragged, TKvGUIMenuCompositeBase* target);
  TKvGUIMenuCompositeBase* DropCopy(TKvGUIMenuCompositeBase* dragged, QTreeWidgetItem* targetNode);

 private:
  TKvAction* makeAction(const char* name, const QString& caption, int image, std::function<void()> run);
  void updateActions();

  TSchemaEditorForm* form_;
};
