/*
 * Finds items by a linear scan and gives new ones their names. Both FindByName and the item
 * overload of IndexOf rest on IndexOf(name), so among duplicates the first one wins.
 */
#include "framework/core/model/TKvCollection.h"

#include "framework/core/model/KvNames.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/core/model/TKvListenersCollectionItem.h"
#include "framework/core/model/TKvSchema.h"

TKvCollection::TKvCollection(QObject* owner, const QMetaObject* itemClass, ItemFactory factory)
    : TCollection(owner, itemClass, std::move(factory)) {}

TKvCollection::~TKvCollection() = default;

TKvCollectionItem* TKvCollection::FindByName(const QString& name) {
  const int i = IndexOf(name);
  return i >= 0 ? Item(i) : nullptr;
}

int TKvCollection::IndexOf(const QString& name) const {
  const auto& list = ItemList();
  // An item of another class is skipped but still counted, so the result is a position in the
  // whole list.
  for (int i = 0; i < list.size(); ++i)
    if (auto* it = qobject_cast<TKvCollectionItem*>(list.at(i)); it && KvSameName(it->Name(), name)) return i;
  return -1;
}

int TKvCollection::IndexOf(const TKvCollectionItem* item) const { return item ? IndexOf(item->Name()) : -1; }

TKvCollectionItem* TKvCollection::Item(int index) const { return qobject_cast<TKvCollectionItem*>(Items(index)); }

void TKvCollection::Delete(int index) {
  TCollectionItem* item = Items(index);
  // Runs before the removal, so an exception thrown by the notification leaves the item in the
  // list.
  if (KvSchemaDesigning())
    if (auto* li = qobject_cast<TKvListenersCollectionItem*>(item)) li->NotifyDeleting();
  TCollection::Delete(index);
}

void TKvCollection::SetItemName(TCollectionItem* item) {
  // A TKvDataSet at index 2 becomes "TKvDataSet2".
  if (auto* it = qobject_cast<TKvCollectionItem*>(item))
    it->SetName(QString::fromLatin1(item->metaObject()->className()) + QString::number(item->Index()));
}
