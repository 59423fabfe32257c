#pragma once
// How bar elements find where they compose: the item links and bar manager
// of an owner (a toolbar, popup menu or sub item), and the bar manager of a
// page form (the form's own, or one made for it).

class KvBarItemLinks;
class KvBarManager;
class QObject;

namespace KvBarCompose {
// nullptr when owner has no item links.
KvBarItemLinks* LinksOf(QObject* owner);
KvBarManager* ManagerOf(QObject* owner);
// The bar manager of a page form: the one IKvPage gives, else one kept on the form.
KvBarManager* ManagerOfForm(QObject* form);
}  // namespace KvBarCompose
