/*
 * Implements the settings that view fields of all kinds share, with their layout options and
 * optional page link. A setter compares, stores and reports; the report goes from the field to its
 * collection, and from there to the view as a light change. Layout options take the same path
 * through their field. The field owns both its options and its page link, and replaces the link
 * when the link class changes. Copying a field runs through these same setters inside one update
 * of the collection.
 */
#include "framework/ui/views/TKvCustomViewField.h"

#include "framework/core/model/TKvField.h"
#include "framework/ui/elements/TKvUIElement.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/views/KvViewDesign.h"

#include <QtCore/QMetaProperty>

// ---- layout options ---------------------------------------------------------

TKvCustomViewFieldLayoutOptions::TKvCustomViewFieldLayoutOptions(TKvCustomViewField* field)
    : TPersistent(field), field_(field) {}

void TKvCustomViewFieldLayoutOptions::FieldChanged() {
  if (field_) field_->ReportChange();
}

void TKvCustomViewFieldLayoutOptions::SetAlignHorz(KvUi::TdxLayoutAlignHorz value) {
  if (value == alignHorz_) return;
  alignHorz_ = value;
  FieldChanged();
}

void TKvCustomViewFieldLayoutOptions::SetAlignVert(KvUi::TdxLayoutAlignVert value) {
  if (value == alignVert_) return;
  alignVert_ = value;
  FieldChanged();
}

void TKvCustomViewFieldLayoutOptions::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvCustomViewFieldLayoutOptions*>(source)) {
    SetAlignHorz(src->AlignHorz());
    SetAlignVert(src->AlignVert());
    return;
  }
  TPersistent::Assign(source);
}

// ---- the field --------------------------------------------------------------

TKvCustomViewField::TKvCustomViewField() : layoutOptions_(new TKvCustomViewFieldLayoutOptions(this)) {}

TKvCustomViewField::~TKvCustomViewField() {
  // In a destructor the virtual call runs this class's version, not an override of a derived
  // class.
  FreePageLink();
  delete layoutOptions_;
}

// Takes ownership of the new options and deletes the old ones, so pointers to the old object must
// not be kept. Passing the current object has to be a no-op, or it would be deleted while still in
// use. Nothing is reported.
void TKvCustomViewField::SetLayoutOptionsObject(TKvCustomViewFieldLayoutOptions* options) {
  if (options == layoutOptions_) return;
  delete layoutOptions_;
  layoutOptions_ = options;
}

void TKvCustomViewField::SetEnabled(bool value) { setReporting(enabled_, value); }
void TKvCustomViewField::SetUseEditPropertiesFromField(bool value) { setReporting(useEditPropertiesFromField_, value); }
void TKvCustomViewField::SetBoldCaption(bool value) { setReporting(boldCaption_, value); }
void TKvCustomViewField::SetFieldName(const QString& value) { setReporting(fieldName_, value); }
void TKvCustomViewField::SetReadOnly(bool value) { setReporting(readOnly_, value); }
void TKvCustomViewField::SetVisible(bool value) { setReporting(visible_, value); }

void TKvCustomViewField::SetName(const QString& value) {
  // The old name must be read before the base replaces it, as the test below needs it. While
  // designing, a field with Name and FieldName both "Price" that is renamed to "Cost" gets
  // FieldName "Cost"; had FieldName been "Code", it would stay.
  const QString old = Name();
  TKvCollectionItem::SetName(value);
  if (KvViewDesign::Designing() && (fieldName_.isEmpty() || fieldName_ == old)) SetFieldName(value);
}

void TKvCustomViewField::CreatePageLink() {
  if (!pageLinkClass_) return;
  // The class needs an invokable constructor taking a QObject*; without one newInstance returns
  // null and the field has no link. An object of another type is deleted again.
  QObject* made = pageLinkClass_->newInstance(Q_ARG(QObject*, this));
  pageLink_ = qobject_cast<TKvCustomPageLink*>(made);
  if (!pageLink_) delete made;
}

void TKvCustomViewField::FreePageLink() {
  delete pageLink_;
  // Clearing the pointer makes the field read as having no link and lets this be called again
  // without a second delete.
  pageLink_ = nullptr;
}

void TKvCustomViewField::SetPageLinkClass(const QMetaObject* value) {
  if (value == pageLinkClass_) return;
  // The old link goes before the class changes, and the report comes last, when the new link is
  // already in place.
  FreePageLink();
  pageLinkClass_ = value;
  CreatePageLink();
  FieldChanged();
}

QString TKvCustomViewField::LinkClassName() const {
  // Read from the link itself and not from pageLinkClass_, so a class that yielded no link gives
  // an empty name.
  return pageLink_ ? QString::fromLatin1(pageLink_->metaObject()->className()) : QString();
}

void TKvCustomViewField::SetLinkClassName(const QString& value) {
  SetPageLinkClass(value.isEmpty() ? nullptr : PageLinkClasses().FindClass(value));
}

void TKvCustomViewField::Setup(TKvField* field, bool importReadOnly) {
  if (!field) return;
  SetName(field->Name());
  // While designing, SetName may or may not have carried the field name along; this call settles
  // it either way.
  SetFieldName(field->Name());
  if (importReadOnly) SetReadOnly(field->ReadOnly());
  SetVisible(field->Visible());
}

int TKvCustomViewField::GetVisibleFieldIndex() const {
  TCollection* c = Collection();
  if (!c) return -1;
  int visible = 0;
  for (TCollectionItem* item : c->ItemList()) {
    auto* f = static_cast<TKvCustomViewField*>(item);
    // Counting before the comparison lets a visible field include itself. For visible, hidden,
    // visible the answers are 0, 0 and 1; a hidden field in first place gives -1.
    if (f->Visible()) ++visible;
    if (f == this) return visible - 1;
  }
  return -1;
}

void TKvCustomViewField::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvCustomViewField*>(source);
  if (!src) {
    TKvCollectionItem::Assign(source);
    return;
  }
  TCollection* c = Collection();
  // The update has to be closed on both ways out, so the catch block ends it before passing the
  // exception on.
  if (c) c->BeginUpdate();
  try {
    SetBoldCaption(src->BoldCaption());
    SetDescription(src->Description());
    SetEnabled(src->Enabled());
    SetFieldName(src->FieldName());
    SetName(src->Name());
    SetReadOnly(src->ReadOnly());
    SetUseEditPropertiesFromField(src->UseEditPropertiesFromField());
    SetVisible(src->Visible());
    layoutOptions_->Assign(src->LayoutOptions());
    // The class name comes first: it keeps, replaces or removes the link to match the source, so
    // the line below copies the contents into a link of the right class.
    SetLinkClassName(src->LinkClassName());
    if (pageLink_ && src->PageLink()) pageLink_->Assign(src->PageLink());
  } catch (...) {
    if (c) c->EndUpdate();
    throw;
  }
  if (c) c->EndUpdate();
}

bool TKvCustomViewField::IsStored(const QMetaProperty& property) const {
  const char* name = property.name();
  // Both link properties are stored exactly when a link exists, without asking the base rule.
  if (qstrcmp(name, "PageLink") == 0 || qstrcmp(name, "LinkClassName") == 0) return pageLink_ != nullptr;
  return TKvCollectionItem::IsStored(property);
}

TKvCustomViewFields* TKvCustomViewField::Fields() const { return qobject_cast<TKvCustomViewFields*>(Collection()); }

TKvUIElement* TKvCustomViewField::View() const {
  TKvCustomViewFields* f = Fields();
  return f ? f->View() : nullptr;
}

// ---- the collection ---------------------------------------------------------

TKvCustomViewFields::TKvCustomViewFields(TKvUIElement* view, const QMetaObject* itemClass, ItemFactory factory)
    : TKvCollection(view, itemClass, std::move(factory)), view_(view) {}

TKvCustomViewFields::TKvCustomViewFields(TKvUIElement* view)
    : TKvCustomViewFields(view, &TKvCustomViewField::staticMetaObject, FieldFactory<TKvCustomViewField>()) {}

TKvUIElement* TKvCustomViewFields::View() const { return view_.data(); }

void TKvCustomViewFields::Update(TCollectionItem* item) {
  TKvCollection::Update(item);
  // The view pointer becomes null when the view is destroyed, so a late report is dropped.
  if (view_) view_->Changed(ectLight);
}
