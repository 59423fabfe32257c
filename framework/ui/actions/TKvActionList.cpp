/*
 * Keeps the actions of a form as guarded pointers and ties them to the form's shortcuts and the
 * update pump. An added action is stored, told its list, given an owner if it has none and put on
 * the form, and then the pump is asked for a pass. The static methods take any QObject as a list:
 * a TKvActionList answers through its own methods, another object through its TKvAction children.
 * The constructor registers the list with the pump and the destructor takes it out again.
 */
#include "framework/ui/actions/TKvActionList.h"

#include "framework/ui/actions/KvActionUpdatePump.h"
#include "framework/ui/actions/TKvAction.h"

#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

TKvActionList::TKvActionList(QWidget* form) : QObject(form) {
  setObjectName(QStringLiteral("ActionList"));
  KvActionUpdatePump::Instance().Register(this);
}

TKvActionList::~TKvActionList() {
  KvActionUpdatePump::Instance().Unregister(this);
  // An action that came with its own parent can outlive the list, so the back pointer is cleared.
  // Actions owned by the list are still alive here, because QObject deletes children after this
  // body.
  for (const auto& a : actions_)
    if (a) a->SetActionList(nullptr);
}

QWidget* TKvActionList::Form() const { return qobject_cast<QWidget*>(parent()); }

void TKvActionList::AddAction(TKvAction* action) {
  if (!action || actions_.contains(action)) return;
  actions_.append(action);
  action->SetActionList(this);
  if (!action->parent()) action->setParent(this);
  if (QWidget* form = Form()) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    form->addAction(action);
  }
  KvActionUpdatePump::Request();
}

void TKvActionList::RemoveAction(TKvAction* action) {
  actions_.removeAll(action);
  // Entries of destroyed actions have turned null and are dropped on the same occasion.
  actions_.removeAll(nullptr);
}

// An index out of range gives nullptr, as does the entry of a destroyed action.
TKvAction* TKvActionList::Action(int index) const { return actions_.value(index).data(); }

QList<TKvAction*> TKvActionList::Actions() const {
  QList<TKvAction*> out;
  for (const auto& a : actions_)
    if (a) out.append(a);
  return out;
}

bool TKvActionList::FormShown() const {
  QWidget* form = Form();
  return form && form->isVisible();
}

void TKvActionList::Join(QObject* list, TKvAction* action, QWidget* form) {
  if (!action) return;
  if (auto* own = qobject_cast<TKvActionList*>(list)) {
    own->AddAction(action);
    return;
  }
  // The list object is preferred as owner; the form becomes the owner only if the action still has
  // none.
  if (list && !action->parent()) action->setParent(list);
  if (!action->parent() && form) action->setParent(form);
  action->SetListObject(list, form);
  if (form) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    form->addAction(action);
  }
  if (list) KvActionUpdatePump::Instance().RegisterObject(list);
  KvActionUpdatePump::Request();
}

QList<TKvAction*> TKvActionList::ActionsOf(QObject* list) {
  if (auto* own = qobject_cast<TKvActionList*>(list)) return own->Actions();
  if (!list) return {};
  return list->findChildren<TKvAction*>(QString(), Qt::FindDirectChildrenOnly);
}

TKvAction* TKvActionList::ActionForShortCut(const QKeySequence& key) const {
  return ActionForShortCut(const_cast<TKvActionList*>(this), key);
}

TKvAction* TKvActionList::ActionForShortCut(QObject* list, const QKeySequence& key) {
  // An empty key would equal the empty shortcut of an action that has none.
  if (key.isEmpty()) return nullptr;
  for (TKvAction* a : ActionsOf(list))
    if (a->shortcut() == key && a->HandleShortCut()) return a;
  return nullptr;
}

int TKvActionList::UpdateListObject(QObject* list) {
  if (auto* own = qobject_cast<TKvActionList*>(list)) return own->FormShown() ? own->UpdateActions() : 0;
  if (!list) return 0;
  auto* form = qobject_cast<QWidget*>(list->parent());
  if (!form || !form->isVisible()) return 0;
  int changes = 0;
  // This search takes in the whole subtree, while ActionsOf stops at direct children.
  for (TKvAction* a : list->findChildren<TKvAction*>()) {
    const bool before = a->isEnabled();
    try {
      a->Update();
    } catch (...) {
      // An update that fails leaves the action as it was; the next pass tries again.
    }
    if (a->isEnabled() != before) ++changes;
  }
  return changes;
}

int TKvActionList::UpdateActions() {
  int changes = 0;
  // Actions() returns a copy, so a handler that adds an action during the pass does not disturb
  // the loop.
  for (TKvAction* a : Actions()) {
    const bool before = a->isEnabled();
    try {
      a->Update();
    } catch (...) {
      // An update that fails leaves the action as it was; the next pass tries again.
    }
    if (a->isEnabled() != before) ++changes;
  }
  return changes;
}
