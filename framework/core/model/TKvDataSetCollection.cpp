/*
 * Passes item changes in a definition's list up to the owning dataset: Update runs the base
 * collection's update first and then marks the dataset modified, but only for lists built with
 * marksOwner.
 */
#include "framework/core/model/TKvDataSetCollection.h"

#include "framework/core/model/TKvDataSet.h"

TKvDataSetCollection::TKvDataSetCollection(QObject* owner, const QMetaObject* itemClass, ItemFactory factory,
                                           bool marksOwner)
    : TKvCollection(owner, itemClass, std::move(factory)), marksOwner_(marksOwner) {}

TKvDataSetCollection::~TKvDataSetCollection() = default;

TKvDataSet* TKvDataSetCollection::DataSet() const { return qobject_cast<TKvDataSet*>(Owner()); }

void TKvDataSetCollection::Update(TCollectionItem* item) {
  TKvCollection::Update(item);
  if (marksOwner_)
    if (TKvDataSet* ds = DataSet()) ds->MarkModified();
}
