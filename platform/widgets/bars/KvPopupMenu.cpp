/*
 * Builds a QMenu from links when it is needed and finds items by shortcut. A change to the links
 * or the look empties the menu and marks it stale; menu() fills it again, at the latest as it
 * opens. Editors are taken out before a menu is emptied or deleted, since the menu would delete
 * them too.
 */
#include "platform/widgets/bars/KvPopupMenu.h"

#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarManager.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

namespace KvBarMenus {

void fill(QMenu *menu, KvBarItemLinks *links, bool large, bool descriptions) {
  bool first = true;
  for (int i = 0; i < links->count(); ++i) {
    KvBarItemLink *link = links->at(i);
    if (!link->item || !link->visible || !link->item->isVisible()) continue;
    // Only entries already added count: if the first link is hidden and the second begins a group,
    // no separator leads the menu. A hidden link's own separator is dropped with it.
    if (link->beginGroup && !first) menu->addSeparator();
    link->item->addToMenu(menu, large, descriptions);
    first = false;
  }
}

void releaseEditors(KvBarItemLinks *links) {
  if (!links) return;
  // Hidden links are included, as an item may have been hidden after its editor was placed.
  for (int i = 0; i < links->count(); ++i) {
    KvBarItem *item = links->at(i)->item;
    if (auto *edit = qobject_cast<KvBarEditItem *>(item)) edit->releaseEditor();
    if (auto *sub = qobject_cast<KvBarSubItem *>(item)) releaseEditors(sub->itemLinks());
  }
}

}  // namespace KvBarMenus

namespace {

void collect(KvBarItemLinks *links, QList<KvBarItem *> &out, int depth = 0) {
  // The depth limit ends the recursion when sub items link back to each other. Items are listed in
  // link order, a sub item before its contents, hidden ones included.
  if (!links || depth > 32) return;
  for (int i = 0; i < links->count(); ++i) {
    KvBarItem *item = links->at(i)->item;
    if (!item) continue;
    out.append(item);
    if (auto *sub = qobject_cast<KvBarSubItem *>(item)) collect(sub->itemLinks(), out, depth + 1);
  }
}

QKeySequence shortcutOf(KvBarItem *item) {
  if (auto *b = qobject_cast<KvBarButton *>(item)) {
    // The action's shortcut wins; a bound action without one leaves the item's own in force.
    if (!b->action()->shortcut().isEmpty()) return b->action()->shortcut();
  }
  return item->shortcut();
}

}  // namespace

KvPopupMenu::KvPopupMenu(KvBarManager *manager, QObject *owner)
    : QObject(owner), m_manager(manager), m_links(new KvBarItemLinks(this)) {
  if (m_manager) m_manager->m_menus.append(this);
  connect(m_links, &KvBarItemLinks::changed, this, &KvPopupMenu::invalidate);
}

KvPopupMenu::~KvPopupMenu() {
  // The menu may be a child of the form, so it is deleted here by hand. The links are still alive,
  // being freed only after this body.
  KvBarMenus::releaseEditors(m_links);
  delete m_menu.data();
}

void KvPopupMenu::setShowDescriptions(bool on) {
  m_descriptions = on;
  invalidate();
}

void KvPopupMenu::setItemSize(KvBarMenuItemSize s) {
  m_size = s;
  invalidate();
}

void KvPopupMenu::invalidate() {
  if (m_menu) {
    KvBarMenus::releaseEditors(m_links);
    m_menu->clear();
    // Filling waits until the menu is asked for, so a run of changes costs one refill.
    m_menu->setProperty("kvStale", true);
  }
}

QMenu *KvPopupMenu::menu() {
  if (!m_menu) {
    m_menu = new QMenu(m_manager ? m_manager->mainForm() : nullptr);
    m_menu->setObjectName(objectName());
    if (m_manager && m_manager->hasFont()) m_menu->setFont(m_manager->font());
    m_menu->setProperty("kvStale", true);
    // A menu shown later (a button's drop-down) is filled as it opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
      // The menu exists by now, so this call just refills it.
      if (m_menu->property("kvStale").toBool()) menu();
    });
  }
  if (m_menu->property("kvStale").toBool()) {
    m_menu->clear();
    KvBarMenus::fill(m_menu, m_links, m_size == KvBarMenuItemSize::Large, m_descriptions);
    m_menu->setProperty("kvStale", false);
  }
  return m_menu;
}

void KvPopupMenu::popup(const QPoint &globalPos) { menu()->popup(globalPos); }

KvBarItem *KvPopupMenu::itemForShortCut(const QKeySequence &key) const {
  if (key.isEmpty()) return nullptr;
  QList<KvBarItem *> items;
  collect(m_links, items);
  // If several items share a shortcut, the first in link order is returned.
  for (KvBarItem *item : items)
    if (shortcutOf(item) == key) return item;
  return nullptr;
}

bool KvPopupMenu::isShortCut(const QKeySequence &key) const { return itemForShortCut(key) != nullptr; }

void KvPopupMenu::attachShortcuts() {
  QWidget *form = m_manager ? m_manager->mainForm() : nullptr;
  if (!form) return;
  QList<KvBarItem *> items;
  collect(m_links, items);
  for (KvBarItem *item : items) {
    auto *b = qobject_cast<KvBarButton *>(item);
    if (!b || shortcutOf(b).isEmpty()) continue;
    QAction *a = b->action();
    // Gives a bound action without a shortcut the item's one, since the form reacts to the
    // action's shortcut.
    if (a->shortcut().isEmpty()) a->setShortcut(b->shortcut());
    // Makes repeated calls harmless. Links added later need another call to get their shortcuts
    // onto the form.
    if (!form->actions().contains(a)) {
      // The shortcut works while the form or one of its child widgets has the focus.
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      form->addAction(a);
    }
  }
}
