#pragma once
// A view field: one view's settings for one column of its data source (the
// data-set field it shows, visible, read-only, enabled, an optional page
// link opened from it) and the layout settings of the view kind. The fields
// of a view form one collection; each view kind has its own collection class,
// which names its item class. Every change of a field is reported on the view.
//
// The base publishes Enabled, UseEditPropertiesFromField, Name and
// Description; each kind publishes what it stores of the rest.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/ui/elements/KvUiTypes.h"
#include "platform/base/meta/KvMeta.h"

#include <QtCore/QPointer>

class TKvCustomPageLink;
class TKvCustomViewField;
class TKvCustomViewFields;
class TKvField;
class TKvUIElement;

// Where a view field's editor sits in a layout.
class TKvCustomViewFieldLayoutOptions : public TPersistent {
  Q_OBJECT
  KV_PROP_D(KvUi::TdxLayoutAlignHorz, AlignHorz, "ahClient", "", "")
  KV_PROP_D(KvUi::TdxLayoutAlignVert, AlignVert, "avParentManaged", "", "")
 public:
  explicit TKvCustomViewFieldLayoutOptions(TKvCustomViewField* field);
  TKvCustomViewField* Field() const { return field_; }
  KvUi::TdxLayoutAlignHorz AlignHorz() const { return alignHorz_; }
  void SetAlignHorz(KvUi::TdxLayoutAlignHorz value);
  KvUi::TdxLayoutAlignVert AlignVert() const { return alignVert_; }
  void SetAlignVert(KvUi::TdxLayoutAlignVert value);
  void Assign(const QObject* source) override;

 protected:
  void FieldChanged();

 private:
  TKvCustomViewField* field_;
  KvUi::TdxLayoutAlignHorz alignHorz_ = KvUi::ahClient;
  KvUi::TdxLayoutAlignVert alignVert_ = KvUi::avParentManaged;
};

class TKvCustomViewField : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP_D(bool, Enabled, "True", "", "")
  KV_PROP_D(bool, UseEditPropertiesFromField, "True", "", "")

 public:
  Q_INVOKABLE TKvCustomViewField();
  ~TKvCustomViewField() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool UseEditPropertiesFromField() const { return useEditPropertiesFromField_; }
  void SetUseEditPropertiesFromField(bool value);
  bool BoldCaption() const { return boldCaption_; }
  void SetBoldCaption(bool value);
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& value);
  bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool value);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  TKvCustomViewFieldLayoutOptions* LayoutOptions() const { return layoutOptions_; }

  // Renaming while the schema is being designed carries FieldName along when
  // it was empty or equal to the old name.
  void SetName(const QString& value) override;

  // The page link opened from the field (nullptr without one) and its class.
  TKvCustomPageLink* PageLink() const { return pageLink_; }
  const QMetaObject* PageLinkClass() const { return pageLinkClass_; }
  // The same class keeps the link; another one replaces it with a new link.
  void SetPageLinkClass(const QMetaObject* value);
  // The page link's class name, empty without one. Writing looks the class up
  // in the page-link class registry: an unknown or empty name removes the link.
  QString LinkClassName() const;
  void SetLinkClassName(const QString& value);

  // Fills a new view field from a dataset field definition; read-only is
  // taken over only when asked.
  virtual void Setup(TKvField* field, bool importReadOnly);
  // The field's position among the visible fields of its collection (an
  // invisible field answers the last visible one before it, or -1); -1
  // outside a collection.
  int GetVisibleFieldIndex() const;

  void Assign(const QObject* source) override;
  bool IsStored(const QMetaProperty& property) const override;

  TKvCustomViewFields* Fields() const;
  // The view the field belongs to (nullptr outside a view).
  TKvUIElement* View() const;
  // Reports a change of this field to its collection (its option objects call it).
  void ReportChange() { Changed(false); }

 protected:
  virtual void CreatePageLink();
  virtual void FreePageLink();
  // Replaces the layout options (kinds with options of their own, in their constructor).
  void SetLayoutOptionsObject(TKvCustomViewFieldLayoutOptions* options);
  void FieldChanged() { ReportChange(); }
  template <class T>
  void setReporting(T& field, const T& value) {
    if (field == value) return;
    field = value;
    FieldChanged();
  }

 private:
  QString fieldName_;
  bool readOnly_ = true;
  bool visible_ = true;
  TKvCustomPageLink* pageLink_ = nullptr;
  const QMetaObject* pageLinkClass_ = nullptr;
  bool boldCaption_ = false;
  TKvCustomViewFieldLayoutOptions* layoutOptions_;
  bool enabled_ = true;
  bool useEditPropertiesFromField_ = true;
};

class TKvCustomViewFields : public TKvCollection {
  Q_OBJECT
 public:
  // The view (which also owns the collection) and the item class.
  TKvCustomViewFields(TKvUIElement* view, const QMetaObject* itemClass, ItemFactory factory);
  explicit TKvCustomViewFields(TKvUIElement* view);
  template <class T>
  static ItemFactory FieldFactory() {
    return [] { return new T(); };
  }

  TKvUIElement* View() const;
  TKvCustomViewField* Add() { return static_cast<TKvCustomViewField*>(TCollection::Add()); }
  TKvCustomViewField* Items(int index) const { return static_cast<TKvCustomViewField*>(TCollection::Items(index)); }
  TKvCustomViewField* FieldByName(const QString& name) { return static_cast<TKvCustomViewField*>(FindByName(name)); }

  // Places the fields of banded collections in their bands; nothing here.
  virtual void RecalcColIndexes() {}

 protected:
  // Every change of a field is a light change of the view.
  void Update(TCollectionItem* item) override;

 private:
  QPointer<TKvUIElement> view_;
};

// The collection class a view kind names.
using TKvViewFieldsClass = TKvCustomViewFields* (*)(TKvUIElement* view);
template <class T>
TKvViewFieldsClass KvViewFieldsClassOf() {
  return [](TKvUIElement* view) -> TKvCustomViewFields* { return new T(view); };
}
