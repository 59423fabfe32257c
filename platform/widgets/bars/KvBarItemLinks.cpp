/*
 * Appends links that the list owns and forwards their items' changes; an item linked twice is
 * connected once, so it reports each change once.
 */
#include "platform/widgets/bars/KvBarItemLinks.h"

#include "platform/widgets/bars/KvBarItem.h"

KvBarItemLink *KvBarItemLinks::add(KvBarItem *item) {
  m_links.push_back(std::make_unique<KvBarItemLink>());
  KvBarItemLink *link = m_links.back().get();
  link->item = item;
  if (item) connect(item, &KvBarItem::changed, this, &KvBarItemLinks::changed, Qt::UniqueConnection);
  emit changed();
  return link;
}
