#pragma once
// A popup menu of a bar manager: its links make a QMenu (again after each
// change). With descriptions or large items an entry shows the item's image,
// caption and description. The shortcuts of its items work on the manager's
// form while the menu is closed; an empty shortcut never matches.

#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarTypes.h"

#include <QtCore/QPointer>
#include <QtGui/QKeySequence>

class KvBarItem;
class KvBarManager;
class QMenu;
class QPoint;

class KvPopupMenu : public QObject {
  Q_OBJECT
public:
  explicit KvPopupMenu(KvBarManager *manager, QObject *owner);
  ~KvPopupMenu() override;

  KvBarManager *manager() const { return m_manager; }
  KvBarItemLinks *itemLinks() const { return m_links; }
  bool showDescriptions() const { return m_descriptions; }
  void setShowDescriptions(bool on);
  KvBarMenuItemSize itemSize() const { return m_size; }
  void setItemSize(KvBarMenuItemSize s);

  // The menu as it is now.
  QMenu *menu();
  void popup(const QPoint &globalPos);
  // Whether a linked item (at any depth) carries this shortcut; never for an empty one.
  bool isShortCut(const QKeySequence &key) const;
  // The item that carries the shortcut, or nullptr.
  KvBarItem *itemForShortCut(const QKeySequence &key) const;
  // Puts the actions of the linked buttons that carry a shortcut on the form.
  void attachShortcuts();

private:
  void invalidate();
  KvBarManager *m_manager;
  KvBarItemLinks *m_links;
  QPointer<QMenu> m_menu;
  bool m_descriptions = false;
  KvBarMenuItemSize m_size = KvBarMenuItemSize::Normal;
};

namespace KvBarMenus {
// Fills menu with the links (separators for groups, sub menus for sub items).
void fill(QMenu *menu, KvBarItemLinks *links, bool large, bool descriptions);
// Takes the editors of the linked edit items (at any depth) out of their hosts.
void releaseEditors(KvBarItemLinks *links);
}  // namespace KvBarMenus
