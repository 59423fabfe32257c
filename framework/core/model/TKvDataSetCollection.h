#pragma once
// A list owned by a dataset definition. Lists whose changes count as changes
// of the definition mark it modified (the modification rule) from Update.

#include "framework/core/model/TKvCollection.h"

class TKvDataSet;

class TKvDataSetCollection : public TKvCollection {
  Q_OBJECT
 public:
  TKvDataSetCollection(QObject* owner, const QMetaObject* itemClass, ItemFactory factory, bool marksOwner);
  ~TKvDataSetCollection() override;
  // The owning dataset definition, nullptr when the owner is something else.
  TKvDataSet* DataSet() const;

 protected:
  void Update(TCollectionItem* item) override;

 private:
  bool marksOwner_;
};

