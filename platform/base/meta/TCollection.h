#pragma once
// An owned, ordered list of items of one class, and its item. The collection
// owns its items (QObject children kept in list order); deleting an item
// takes it out of its collection. Every insertion passes through
// SetItemName and every change reaches Update (unless inside BeginUpdate).

#include "platform/base/meta/TPersistent.h"

#include <QtCore/QList>

#include <functional>

class TCollectionItem;

class TCollection : public TPersistent {
  Q_OBJECT
 public:
  enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

  using ItemFactory = std::function<TCollectionItem*()>;
  template <class T>
  static ItemFactory FactoryOf() {
    return [] { return new T(); };
  }

  TCollection(QObject* owner, const QMetaObject* itemClass, ItemFactory factory);
  ~TCollection() override;

  QObject* Owner() const { return parent(); }
  const QMetaObject* ItemClass() const { return itemClass_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError-like failure ("Indeks listy poza zakresem (%d)") for a bad index.
  TCollectionItem* Items(int index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  virtual void Delete(int index);
  void Clear();
  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // From another collection: BeginUpdate, Clear, then a new item assigned
  // from each source item, EndUpdate.
  void Assign(const QObject* source) override;

  const QList<TCollectionItem*>& ItemList() const { return items_; }

 protected:
  // Called after a change: item = the changed item, nullptr for the whole list.
  virtual void Update(TCollectionItem* item);
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  virtual void SetItemName(TCollectionItem* item);
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item, int index);
  void RemoveItem(TCollectionItem* item);

  const QMetaObject* itemClass_;
  ItemFactory factory_;
  QList<TCollectionItem*> items_;
  int updateCount_ = 0;
  int nextId_ = 0;
  bool destroying_ = false;
};

class TCollectionItem : public TPersistent {
  Q_OBJECT
 public:
  TCollectionItem();
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item into another collection (nullptr takes it out; the
  // caller then owns it).
  virtual void SetCollection(TCollection* collection);
  int Index() const;
  virtual void SetIndex(int index);
  int ID() const { return id_; }
  // Called by the collection right before it frees the item, while the item
  // is still whole.
  virtual void BeforeDestruction() {}
  virtual QString GetDisplayName() const;
  virtual void SetDisplayName(const QString& value);

 protected:
  // Reports a change of this item (or of all items) to the collection.
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};
