/*
 * Resolves the item links and the bar manager that a bar element composes with, by testing the
 * owner's type. An owner of another kind gives nullptr, which callers must expect. For a form, a
 * manager is created when none is found.
 */
#include "framework/ui/elements/KvBarCompose.h"

#include "framework/core/KvIntf.h"
#include "platform/widgets/bars/KvBar.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/bars/KvPopupMenu.h"

#include <QtWidgets/QWidget>

namespace KvBarCompose {

KvBarItemLinks* LinksOf(QObject* owner) {
  if (auto* bar = qobject_cast<KvBar*>(owner)) return bar->itemLinks();
  if (auto* menu = qobject_cast<KvPopupMenu*>(owner)) return menu->itemLinks();
  if (auto* sub = qobject_cast<KvBarSubItem*>(owner)) return sub->itemLinks();
  return nullptr;
}

KvBarManager* ManagerOf(QObject* owner) {
  if (auto* bar = qobject_cast<KvBar*>(owner)) return bar->manager();
  if (auto* menu = qobject_cast<KvPopupMenu*>(owner)) return menu->manager();
  // Sub items need no case of their own if they are bar items; the links above are asked of the
  // sub item alone.
  if (auto* item = qobject_cast<KvBarItem*>(owner)) return item->manager();
  return nullptr;
}

KvBarManager* ManagerOfForm(QObject* form) {
  if (!form) return nullptr;
  if (auto* page = dynamic_cast<IKvPage*>(form))
    if (auto* m = qobject_cast<KvBarManager*>(page->GetPageBarManager())) return m;
  auto* widget = qobject_cast<QWidget*>(form);
  if (!widget) return nullptr;
  // A manager made below becomes a direct child of the form, so the next call finds it here
  // instead of making a second one.
  if (auto* kept = widget->findChild<KvBarManager*>(QString(), Qt::FindDirectChildrenOnly)) return kept;
  return new KvBarManager(widget);
}

}  // namespace KvBarCompose
