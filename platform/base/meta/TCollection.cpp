/*
 * Keeps an ordered item list in step with QObject ownership and reports changes through
 * overridable hooks. Additions end in InsertItem, which links item and collection both ways;
 * removals end in RemoveItem, which the item's destructor also calls, so deleting an item is
 * enough to unlist it. Collection and item consult the same update counter: while it is above
 * zero, Update is held back, and the EndUpdate that brings it to zero sends one for the whole
 * list.
 */
#include "platform/base/meta/TCollection.h"

#include "platform/base/meta/KvMetaErrors.h"

TCollection::TCollection(QObject* owner, const QMetaObject* itemClass, ItemFactory factory)
    : TPersistent(owner), itemClass_(itemClass), factory_(std::move(factory)) {}

TCollection::~TCollection() {
  // Items must go while items_ still exists: left to QObject's child cleanup, their destructors
  // would call RemoveItem on members already destroyed. With the count at 1, Clear raises it to 2
  // and returns it to 1, so Update is not reached.
  destroying_ = true;
  updateCount_ = 1;
  Clear();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= items_.size())
    throw EKvError(QStringLiteral("Indeks listy poza zakresem (%1)").arg(index));
  return items_.at(index);
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > items_.size())
    throw EKvError(QStringLiteral("Indeks listy poza zakresem (%1)").arg(index));
  TCollectionItem* item = factory_();
  InsertItem(item, index);
  return item;
}

void TCollection::Delete(int index) {
  TCollectionItem* item = Items(index);
  Notify(item, cnDeleting);
  item->BeforeDestruction();
  delete item;
}

void TCollection::Clear() {
  if (items_.isEmpty()) return;
  BeginUpdate();
  try {
    // Each delete shortens the list through the item's destructor, which is what ends the loop.
    // Unlike Delete, this sends cnExtracting without a cnDeleting before it.
    while (!items_.isEmpty()) {
      TCollectionItem* item = items_.last();
      item->BeforeDestruction();
      delete item;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Assign(const QObject* source) {
  auto* src = qobject_cast<const TCollection*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* s : src->items_) Add()->Assign(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::Changed() {
  if (updateCount_ == 0 && !destroying_) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item, int index) {
  if (itemClass_ && !item->metaObject()->inherits(itemClass_)) {
    delete item;
    throw EKvError(QStringLiteral("Nieprawidłowa klasa elementu kolekcji"));
  }
  items_.insert(index, item);
  item->collection_ = this;
  // Ids count up from 0 and are not reused: after three adds and a delete the next item gets 3.
  item->id_ = nextId_++;
  item->setParent(this);
  SetItemName(item);
  Notify(item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  Notify(item, cnExtracting);
  items_.removeOne(item);
  item->collection_ = nullptr;
  Changed();
}

TCollectionItem::TCollectionItem() = default;

TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == collection_) return;
  if (collection_) {
    collection_->RemoveItem(this);
    // RemoveItem leaves the QObject parent alone; without this the old collection would still
    // delete the item with its children.
    setParent(nullptr);
  }
  if (collection) collection->InsertItem(this, collection->Count());
}

int TCollectionItem::Index() const { return collection_ ? static_cast<int>(collection_->items_.indexOf(this)) : -1; }

void TCollectionItem::SetIndex(int index) {
  const int cur = Index();
  if (cur < 0 || index == cur) return;
  if (index < 0 || index >= collection_->Count())
    throw EKvError(QStringLiteral("Indeks listy poza zakresem (%1)").arg(index));
  // The index is the final position: moving 0 to 2 turns A, B, C into B, C, A.
  collection_->items_.move(cur, index);
  Changed(true);
}

QString TCollectionItem::GetDisplayName() const { return QString::fromLatin1(metaObject()->className()); }

void TCollectionItem::SetDisplayName(const QString&) { Changed(false); }

void TCollectionItem::Changed(bool allItems) {
  if (collection_ && collection_->updateCount_ == 0 && !collection_->destroying_)
    collection_->Update(allItems ? nullptr : this);
}
