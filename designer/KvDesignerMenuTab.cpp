/*
 * Offers the commands that add, delete, move and copy nodes of the menu tree, and keeps the tree
 * widget and the menu objects behind its nodes in step. A command starts from the current node,
 * gets its object through menuObject(), changes both sides and then calls form_->SchemaChanged().
 * Drags pass through an event filter on the tree's viewport, which asks CanDrop() while the cursor
 * moves and calls DropCopy() on release.
 */
#include "designer/KvDesignerMenuTab.h"

#include "designer/KvDesignerIcons.h"
#include "designer/TSchemaEditorForm.h"
#include "designer/KvDesignerActions.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtGui/QDropEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

#include <memory>

namespace {

// Gives nullptr when the node's object is not a menu object.
TKvGUIMenuCompositeBase* menuObject(const QTreeWidgetItem* node) {
  return qobject_cast<TKvGUIMenuCompositeBase*>(TSchemaEditorForm::NodeObject(node));
}

// Drags inside the menu tree copy a node into the one under the cursor when
// that one takes it as a child; other drops are refused.
class MenuDropFilter : public QObject {
 public:
  // The tree is the QObject parent, so the filter is deleted with it.
  MenuDropFilter(KvDesignerMenuTab* tab, QTreeWidget* tree) : QObject(tree), tab_(tab), tree_(tree) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
      return false;
    // Qt derives the drag enter and drag move events from QDropEvent, so this one cast fits all
    // three types let through above.
    auto* e = static_cast<QDropEvent*>(event);
    // A drag from another widget gets no target and is therefore refused, as is one over an empty
    // part of the tree.
    QTreeWidgetItem* target = e->source() == tree_ ? tree_->itemAt(e->position().toPoint()) : nullptr;
    // The dragged object is taken from the tree's current item; the mime data is not read.
    TKvGUIMenuCompositeBase* dragged = menuObject(tree_->currentItem());
    const bool ok = target && KvDesignerMenuTab::CanDrop(dragged, menuObject(target));
    if (ok && event->type() == QEvent::Drop) tab_->DropCopy(dragged, target);
    if (ok) {
      e->setDropAction(Qt::CopyAction);
      e->accept();
    } else {
      e->ignore();
    }
    // Returning true keeps the event from the tree's own handling, which would otherwise insert a
    // node with no menu object added for it.
    return true;
  }

 private:
  KvDesignerMenuTab* tab_;
  QTreeWidget* tree_;
};

}  // namespace

KvDesignerMenuTab::KvDesignerMenuTab(TSchemaEditorForm* form, QToolBar* bar, QMenu* addMenu)
    : QObject(form), form_(form) {
  setObjectName(QStringLiteral("menuTab"));
  struct AddEntry {
    const char* action;
    const char* entry;
    const QMetaObject* cls;
    const char* caption;
    int image;
  };
  // "strona" is a second entry of "Strona"; modules are offered too.
  static const AddEntry entries[] = {
      {"actModulesAddPage", "Strona", &TKvGUIMenuPage::staticMetaObject, "Strona", 7},
      {"actModulesAddToolbar", "Toolbar", &TKvGUIMenuToolbar::staticMetaObject, "Toolbar", 12},
      {"actModulesSubItem", "SubItem", &TKvGUIMenuSubItem::staticMetaObject, "SubItem", 8},
      {"actModulesAddPage2", "strona", &TKvGUIMenuPage::staticMetaObject, "Strona", 7},
      {"actModulesAddReport", "Raport", &TKvGUIReport::staticMetaObject, "Raport", -1},
      {"actModulesAddModule", "Moduł", &TKvGUIMenuModule::staticMetaObject, "Moduł", 5},
  };
  // The callbacks keep a pointer to their table entry after the constructor has returned, which
  // works only because the table is static. The entry text names the action, while the caption
  // goes to the new item: choosing "strona" creates an item captioned "Strona".
  for (const AddEntry& e : entries) {
    const AddEntry* entry = &e;
    addMenu->addAction(makeAction(e.action, QString::fromUtf8(e.entry), e.image, [this, entry] {
      form_->AddMenuItem(QString::fromUtf8(entry->caption), entry->image, entry->cls);
    }));
  }
  // Shown but adding nothing yet.
  for (const char* inert : {"panel", "komenda", "relacja", "źródło danych", "Zmienna"})
    addMenu->addAction(QString::fromUtf8(inert))->setEnabled(false);

  bar->addAction(makeAction("actModulesDelItem", QStringLiteral("Usuń"), 2, [this] { Delete(); }));
  bar->addSeparator();
  bar->addAction(makeAction("actModulesNodeUp", QString(), 45, [this] { Move(-1); }));
  bar->addAction(makeAction("actModulesNodeDown", QString(), 46, [this] { Move(1); }));

  QTreeWidget* tree = form_->MenuTree();
  tree->setDragEnabled(true);
  tree->setAcceptDrops(true);
  tree->setDragDropMode(QAbstractItemView::DragDrop);
  tree->setDefaultDropAction(Qt::CopyAction);
  // Item views receive their drag and drop events on the viewport, so a filter on the tree itself
  // would not see them.
  tree->viewport()->installEventFilter(new MenuDropFilter(this, tree));
  // An expanded node shows image 1 from then on.
  connect(tree, &QTreeWidget::itemExpanded, this,
          [](QTreeWidgetItem* node) { node->setIcon(0, KvDesignerIcon(1)); });
  connect(tree, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
  // Needs the delete action made above, which updateActions() finds by name and uses directly.
  updateActions();
}

TKvAction* KvDesignerMenuTab::makeAction(const char* name, const QString& caption, int image,
                                         std::function<void()> run) {
  return KvDesignerMakeAction(form_, QLatin1String(name), caption, image, std::move(run));
}

TKvAction* KvDesignerMenuTab::Action(const QString& name) const {
  return KvDesignerFindAction(form_, name);
}

TKvGUIMenuCompositeBase* KvDesignerMenuTab::FocusedObject() const { return menuObject(form_->MenuTree()->currentItem()); }

void KvDesignerMenuTab::updateActions() {
  QTreeWidgetItem* node = form_->MenuTree()->currentItem();
  // The root has nothing to be removed from.
  Action(QStringLiteral("actModulesDelItem"))->SetEnabled(node && node->parent());
}

void KvDesignerMenuTab::Delete() {
  QTreeWidgetItem* node = form_->MenuTree()->currentItem();
  if (!node || !node->parent()) return;
  // The parent's object must be a composite, since only that class is asked to remove a child
  // here; otherwise nothing happens.
  auto* parent = qobject_cast<TKvGUIMenuComposite*>(menuObject(node->parent()));
  TKvGUIMenuCompositeBase* object = menuObject(node);
  if (!parent || !object) return;
  if (KvUiService::instance().messageDialog(QStringLiteral("Czy usunąć węzeł wraz z \"dziećmi\"?"), mtConfirmation,
                                            kvButtons({mbYes, mbNo}), mbYes, QStringLiteral("Kavrin")) != mrYes)
    return;
  QTreeWidget* tree = form_->MenuTree();
  // Stops repainting while objects and nodes are briefly out of step; it must be switched on again
  // before leaving.
  tree->setUpdatesEnabled(false);
  // The inspector has to let go of the object before it is deleted.
  form_->Inspect(nullptr);
  // Taken out of its parent first, so that the parent does not keep a pointer to a deleted child.
  parent->Remove(object);
  delete object;  // with its subtree
  // Deleting a QTreeWidgetItem also takes it out of the tree and deletes its child nodes.
  delete node;
  tree->setUpdatesEnabled(true);
  form_->SchemaChanged();
  updateActions();
}

void KvDesignerMenuTab::Move(int step) {
  QTreeWidgetItem* node = form_->MenuTree()->currentItem();
  QTreeWidgetItem* parentNode = node ? node->parent() : nullptr;
  if (!parentNode) return;
  auto* parent = qobject_cast<TKvGUIMenuComposite*>(menuObject(parentNode));
  const int at = parentNode->indexOfChild(node);
  // `to` is the index after the move. With three children, moving the last one down gives 2 + 1 =
  // 3, which is not below 3, and moving the first one up gives -1; both are refused.
  const int to = at + step;
  if (!parent || to < 0 || to >= parentNode->childCount()) return;
  // Taking a node out of the tree loses its expanded state, so it is remembered and set again
  // after the insertion.
  const bool expanded = node->isExpanded();
  parentNode->takeChild(at);
  parentNode->insertChild(to, node);
  node->setExpanded(expanded);
  // Removing the node made another one current, so it is chosen again; repeated moves then act on
  // the same node.
  form_->MenuTree()->setCurrentItem(node);
  // The menu objects get the same step as the nodes, which keeps both orders equal.
  parent->Move(menuObject(node), step);
  form_->SchemaChanged();
}

// Asked on each drag movement, so an exception from the check counts as a plain refusal and shows
// no message.
bool KvDesignerMenuTab::CanDrop(TKvGUIMenuCompositeBase* dragged, TKvGUIMenuCompositeBase* target) {
  if (!dragged || !target || dragged == target) return false;
  try {
    return target->CanAddChildNode(dragged, false);
  } catch (...) {
    return false;
  }
}

TKvGUIMenuCompositeBase* KvDesignerMenuTab::DropCopy(TKvGUIMenuCompositeBase* dragged, QTreeWidgetItem* targetNode) {
  TKvGUIMenuCompositeBase* target = menuObject(targetNode);
  // Checked again here, so the rule also holds for callers other than the drop filter.
  if (!CanDrop(dragged, target)) return nullptr;
  try {
    // The copy is created by class name, so the dragged object's class must be known to the
    // registry. `made` owns the copy until the target has taken it: a failed cast, a refusal by
    // Add() or an exception before release() deletes it.
    std::unique_ptr<QObject> made(KvClassRegistry::Create(QLatin1String(dragged->metaObject()->className()), target));
    auto* copy = qobject_cast<TKvGUIMenuCompositeBase*>(made.get());
    if (!copy) return nullptr;
    copy->Assign(dragged);
    if (!target->Add(copy)) return nullptr;
    made.release();
    // takeChildren() only detaches the nodes, so they are deleted here and then built again from
    // the target's objects. The dragged node may be among them if it already lay under the target;
    // from here on only its object may be used.
    qDeleteAll(targetNode->takeChildren());
    form_->AddMenuTreeNodes(targetNode, target);
    targetNode->setExpanded(true);
    form_->SchemaChanged();
    return copy;
  } catch (const std::exception& e) {
    KvUiService::instance().showError(kvErrorText(e));
    return nullptr;
  }
}
