/*
 * Stores an item's texts and reports Changed(false) when a value really differs, so repeating an
 * assignment triggers nothing.
 */
#include "framework/core/model/TKvCollectionItem.h"

#include "framework/core/model/TKvCollection.h"

TKvCollectionItem::TKvCollectionItem() = default;

TKvCollectionItem::~TKvCollectionItem() = default;

void TKvCollectionItem::SetDescription(const QString& value) {
  if (value == description_) return;
  description_ = value;
  Changed(false);
}

void TKvCollectionItem::SetName(const QString& value) {
  if (value == name_) return;
  name_ = value;
  Changed(false);
}

TKvCollection* TKvCollectionItem::KvCollection() const { return qobject_cast<TKvCollection*>(Collection()); }

void TKvCollectionItem::SetDisplayName(const QString& value) {
  TCollectionItem::SetDisplayName(value);
  // SetName is virtual, so a descendant's own rename rules also apply to a new display name.
  SetName(value);
}
