#pragma once
// Base of every list of the application definition: items found by name
// without regard to ASCII case, default names "<class><index>", and a delete
// that asks the item's listeners first while the schema is being designed.

#include "platform/base/meta/TCollection.h"

#include "framework/core/KvTypes.h"
#include "framework/core/model/IKvDefinitionIntf.h"

class TKvCollectionItem;

class TKvCollection : public TCollection, public IKvCollection {
  Q_OBJECT
  Q_INTERFACES(IKvCollection)
 public:
  TKvCollection(QObject* owner, const QMetaObject* itemClass, ItemFactory factory);
  template <class T>
  static TKvCollection* Create(QObject* owner) {
    return new TKvCollection(owner, &T::staticMetaObject, FactoryOf<T>());
  }
  ~TKvCollection() override;

  // The first item whose Name matches; nullptr when none. Descendants load a
  // missing item from the database on a miss.
  TKvCollectionItem* FindByName(const QString& name) override;
  int IndexOf(const QString& name) const override;
  // IndexOf of the item's Name: the first item of that name, maybe another one.
  int IndexOf(const TKvCollectionItem* item) const override;

  TKvCollectionItem* Item(int index) const;
  void Delete(int index) override;

 protected:
  void SetItemName(TCollectionItem* item) override;
};
