#pragma once
// An element with children. It owns its children in order (removing or
// replacing one frees it) and its validators. While the schema is being
// designed (not loading, not reading) every insertion is checked against the
// container's rules first.

#include "framework/core/xml/IKvObjectList.h"
#include "framework/ui/elements/TKvUIContainerValidator.h"
#include "framework/ui/elements/TKvUIElement.h"

#include <memory>
#include <vector>

class TKvUIContainer;

// The published child list of a container, as the streamer sees it.
class TKvUIElements : public QObject, public IKvObjectList {
  Q_OBJECT
  Q_INTERFACES(IKvObjectList)
 public:
  explicit TKvUIElements(TKvUIContainer* container);
  int ObjectCount() const override;
  QObject* ObjectAt(int index) const override;
  void ClearObjects() override;
  QObject* AddStreamedObject(const QString& className) override;
  bool OffersContinueQuestion() const override { return false; }

 private:
  TKvUIContainer* container_;
};

class TKvUIContainer : public TKvUIElement {
  Q_OBJECT
  KV_PROP_RO(TKvUIElements*, Elements, "", "")

 public:
  explicit TKvUIContainer(QObject* owner = nullptr);
  ~TKvUIContainer() override;

  TKvUIElements* Elements() const { return elementsList_; }
  int GetCount() const override { return int(elements_.size()); }

  // Appends item (taking it from its former container, which reports the
  // removal). While designing, a refused item raises
  // "System nie może dodać elementu [%s] do [%s]. ..." and nothing changes.
  void AddElement(TKvUIElement* item);
  // Frees item when it is a child; reports ectHard either way.
  void RemoveElement(TKvUIElement* item);
  // Frees every child.
  void Clear();
  bool Validate(TKvUIElement* item);
  void RegisterValidator(std::unique_ptr<TKvUIContainerValidator> validator);
  // The validator class that every container of this class registers.
  virtual TKvUIContainerValidatorClass GetValidatorClass() const = 0;

  // The child at index; "Indeks listy poza zakresem (%d)" outside the list.
  TKvUIElement* GetItem(int index) const;
  TKvUIElement* GetChild(int index) const { return GetItem(index); }
  // Puts value at index in place of the child there, which is freed. Value
  // leaves its former container first; while designing the rules apply.
  void SetItem(int index, TKvUIElement* value);
  int IndexOf(const TKvUIElement* item) const;
  // Moves a child to another position; false when it cannot.
  bool MoveElement(TKvUIElement* item, int index);

  // Copies the children (new elements of their registered classes, appended
  // after the existing ones), then the element properties.
  void Assign(const QObject* source) override;
  // Composes the container, then each child that was there when it began.
  QObject* Compose(QObject* owner) override;

  bool IsStored(const QMetaProperty& property) const override;

 protected:
  // Composes the children with owner (element kinds that host their children
  // elsewhere pass their host).
  void ComposeChildren(QObject* owner);

 private:
  friend class TKvUIElement;
  void ensureOwnValidator();
  void insertElement(TKvUIElement* item, int index);
  // Takes item out of the list without freeing it; reports ectHard.
  void detachElement(TKvUIElement* item);
  void checkIndex(int index) const;
  // The refusal of item as a child: when designing and the rules say no, and
  // always when item is this container or one of its ancestors (a cycle).
  void checkChild(TKvUIElement* item);
  // An element freed from outside leaves the list.
  void forgetChild(TKvUIElement* item);

  std::vector<TKvUIElement*> elements_;
  std::vector<std::unique_ptr<TKvUIContainerValidator>> validators_;
  TKvUIElements* elementsList_;
  bool ownValidatorMade_ = false;
};
