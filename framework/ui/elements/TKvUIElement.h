#pragma once
// A node of a page's element tree. Its published properties are its stored
// form; composing puts it onto a page form (Compose), after which it refers to
// what it made there (WrappedObject, LayoutItem) until the form frees it.
// While the schema is being designed every change is reported through Changed,
// which marks the page at the root modified and, for structural changes, gives
// it a new GUID.

#include "framework/core/KvTypes.h"
#include "framework/ui/elements/KvUiTypes.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"
#include "platform/widgets/layout/KvLayoutItem.h"

#include <QtCore/QPointer>

class TKvUIContainer;

class TKvUIElement : public TPersistent {
  Q_OBJECT
  KV_PROP_D(bool, Enabled, "True", "", "")
  KV_PROP(QString, Name, "TComponentName", "")
  KV_PROP_D(int, Tag, "0", "", "")

 public:
  Q_INVOKABLE explicit TKvUIElement(QObject* owner = nullptr);
  ~TKvUIElement() override;

  // Name: empty or an identifier, unique among the elements of one container.
  QString Name() const { return objectName(); }
  void SetName(const QString& value);
  int Tag() const { return tag_; }
  void SetTag(int value) { tag_ = value; }

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  QString Caption() const { return GetCaption(); }
  QString Description() const { return description_; }
  void SetDescription(const QString& value);
  bool Visible() const { return GetVisible(); }
  KvUi::TdxLayoutAlignHorz AlignHorz() const { return alignHorz_; }
  void SetAlignHorz(KvUi::TdxLayoutAlignHorz value);
  KvUi::TdxLayoutAlignVert AlignVert() const { return alignVert_; }
  void SetAlignVert(KvUi::TdxLayoutAlignVert value);

  // Position among the parent's children, -1 without a parent. Setting moves
  // the element there; a position that cannot be taken only beeps.
  int Index() const;
  void SetIndex(int value);
  TKvUIContainer* Parent() const { return parent_; }
  void SetParent(TKvUIContainer* value) { parent_ = value; }
  TKvUIElement* Root() { return FindRootElement(this); }
  // -1 for an element that cannot have children.
  int Count() const { return GetCount(); }
  virtual int GetCount() const { return -1; }

  KvLayoutItem* LayoutItem() const { return layoutItem_; }
  void SetLayoutItem(KvLayoutItem* item) { layoutItem_ = item; }
  bool HasLayoutItem() const { return layoutItem_ != nullptr; }
  // The object composing made; nullptr once it is freed or while the element
  // is being destroyed.
  QObject* WrappedObject() const { return destroying_ ? nullptr : wrapped_.data(); }
  bool HasWrappedObject() const { return WrappedObject() != nullptr; }
  // Names the object after the element and keeps a reference to it.
  virtual void SetWrappedObject(QObject* object);

  virtual void RunClickScript();
  virtual void BeforeCompose(QObject* owner);
  virtual void AfterCompose(QObject* owner);
  // Puts the element onto the form below owner; returns what it made there
  // (callers do not use it).
  virtual QObject* Compose(QObject* owner);
  virtual QString GetCaption() const { return caption_; }
  virtual void SetCaption(const QString& value);
  virtual bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool value);
  virtual bool IsVisibleStored() const { return true; }
  // Copies the element properties of another element (nothing from another
  // kind of object). While copying, the name gets the prefix "COPY_".
  void Assign(const QObject* source) override;
  // Reports a change to the page at the root (only while designing).
  virtual void Changed(TKvElementChangeType type);
  virtual QString GetClassDescription() const { return {}; }
  // The element of that name in the subtree (pre-order, the element itself
  // excluded; ASCII letters without regard to case); raises
  // "Nie znaleziono elementu GUI [%s]" when there is none.
  TKvUIElement* FindElementByName(const QString& name) const;
  TKvUIElement* FindElement(const QString& name) const;
  // The first element of the subtree whose class is className or derives from it.
  TKvUIElement* FindElementByClass(const char* className) const;
  virtual bool CanSetFocus() const;

  void BeginCopy() { copying_ = true; }
  void EndCopy() { copying_ = false; }
  bool IsCopying() const { return copying_; }

  // The element and its subtree are being read from a stored form: changes
  // are not reported and containment rules are not consulted.
  bool IsReading() const;
  void SetReading(bool reading) { reading_ = reading; }
  bool ReadingFlag() const { return reading_; }
  bool IsDestroying() const { return destroying_; }

  // Walks up through Parent to the first element that is a page root
  // (IKvUIPageRoot) or has no parent.
  static TKvUIElement* FindRootElement(TKvUIElement* element);

 protected:
  // Applies AlignHorz, AlignVert and Enabled to the layout item, if any.
  void ApplyToLayoutItem();
  void MarkDestroying() { destroying_ = true; }
  // Whether the schema is designing and not loading.
  static bool SchemaDesigning();

 private:
  friend class TKvUIContainer;

  QPointer<QObject> wrapped_;
  QPointer<KvLayoutItem> layoutItem_;
  KvUi::TdxLayoutAlignHorz alignHorz_ = KvUi::ahParentManaged;
  KvUi::TdxLayoutAlignVert alignVert_ = KvUi::avParentManaged;
  QString caption_;
  QString description_;
  bool enabled_ = true;
  TKvUIContainer* parent_ = nullptr;
  bool visible_ = true;
  bool copying_ = false;
  bool reading_ = false;
  bool destroying_ = false;
  int tag_ = 0;
};

// Marks an element (and so its subtree) as being read for the life of the scope.
class KvElementReadScope {
 public:
  explicit KvElementReadScope(TKvUIElement* element) : element_(element), was_(element && element->ReadingFlag()) {
    if (element_) element_->SetReading(true);
  }
  ~KvElementReadScope() {
    if (element_) element_->SetReading(was_);
  }
  KvElementReadScope(const KvElementReadScope&) = delete;
  KvElementReadScope& operator=(const KvElementReadScope&) = delete;

 private:
  QPointer<TKvUIElement> element_;
  bool was_;
};
