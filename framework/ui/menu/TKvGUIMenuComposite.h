#pragma once
// A menu node with children (the root, modules, folders, sub-items). Children
// are listed in order; the list does not make the composite their owner, but
// destroying the composite frees them from the last to the first.

#include "framework/ui/menu/TKvGUIMenuCompositeBase.h"

#include "platform/base/meta/IKvObjectList.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class TKvGUIMenuComposite;

// The published child list: streamed as "Item<n>" entries, each created by
// its class name with the composite as owner and offered to Add.
class TKvGUIMenuNodeList : public QObject, public IKvObjectList {
  Q_OBJECT
  Q_INTERFACES(IKvObjectList)
 public:
  explicit TKvGUIMenuNodeList(TKvGUIMenuComposite* composite);
  int ObjectCount() const override;
  QObject* ObjectAt(int index) const override;
  void ClearObjects() override;
  QObject* AddStreamedObject(const QString& className) override;
  bool OffersContinueQuestion() const override { return true; }

 private:
  TKvGUIMenuComposite* composite_;
};

class TKvGUIMenuComposite : public TKvGUIMenuCompositeBase {
  Q_OBJECT
  KV_PROP_RO(TKvGUIMenuNodeList*, GUIComponents, "TList", "")

 public:
  Q_INVOKABLE explicit TKvGUIMenuComposite(QObject* owner = nullptr);
  ~TKvGUIMenuComposite() override;

  TKvGUIMenuNodeList* GUIComponents() const { return list_; }

  QString ClassDescription() const override { return {}; }
  int GetCount() const override { return int(children_.size()); }
  bool CanAddChildNode(TKvGUIMenuCompositeBase* node, bool raise) override;
  TKvGUIMenuCompositeBase* Add(TKvGUIMenuCompositeBase* node) override;
  void Remove(TKvGUIMenuCompositeBase* node) override;
  TKvGUIMenuCompositeBase* GetChild(int index) const override;
  bool HasChildren() const override { return !children_.isEmpty(); }
  int GetDefaultIconImageIndex() const override { return 154; }
  int GetDefaultLargeIconImageIndex() const override { return 0; }
  TKvGUIMenuCompositeBase* FindByItemGUID(const QString& guid) override;
  void Compose(QObject* barManager, QObject* itemLinks) override;
  void Open() override {}

  // Moves a child by `distance` places (relative); nothing when it is not a child.
  void Move(TKvGUIMenuCompositeBase* node, int distance);
  // Takes every child out; the ones this composite owns, or nobody owns, are freed.
  void Clear();

  // Appends, for each child of a source composite, a new node of its class
  // assigned from it (recursively); the existing children stay.
  void Assign(const QObject* source) override;

 private:
  TKvGUIMenuNodeList* list_;
  QList<QPointer<TKvGUIMenuCompositeBase>> children_;
};
