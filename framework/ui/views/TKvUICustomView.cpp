/*
 * Connects a view control to its data: a named dataset definition that supplies the columns, and a
 * provider that supplies the records. Setting the dataset makes the view a listener of the
 * definition and, while designing, fills empty columns from it. The provider is fetched from the
 * page form during linking; the view then observes it, and a reflector turns its data events into
 * calls on the view. linking_ guards that sequence, and assigned_ remembers that a provider was
 * given even after it has been freed. The field tests combine the provider's data set with the
 * view's own columns.
 */
#include "framework/ui/views/TKvUICustomView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/views/KvHiddenTabRule.h"
#include "framework/ui/views/KvViewDesign.h"
#include "framework/ui/views/TDataLinkReflector.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/layout/KvLayoutItem.h"

#include <QtCore/QMetaProperty>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// The definition of that name when it is in memory (never read from the
// database: used on the way out).
TKvDataSet* loadedDefinition(const QString& name) {
  TKvSchema* schema = SchemaIfAlive();
  if (!schema || name.isEmpty() || !schema->Datasets()) return nullptr;
  // The qualified call bypasses any override of FindByName in the datasets collection, which keeps
  // this lookup to what is in memory.
  return qobject_cast<TKvDataSet*>(schema->Datasets()->TKvCollection::FindByName(name));
}

TKvDataSet* definition(const QString& name) {
  TKvSchema* schema = SchemaIfAlive();
  if (!schema || name.isEmpty()) return nullptr;
  return schema->GetDatasetByName(name);
}

}  // namespace

TKvUICustomView::TKvUICustomView(QObject* owner)
    : TKvUIContainer(owner), reflector_(std::make_unique<TDataLinkReflector>()), guid_(QUuid::createUuid()) {
  KvHiddenTabRule::Install();
}

// Marks the view as destroying, then leaves the dataset's listeners and the provider, and only
// then frees the reflector and the columns. The reflector's callbacks capture this view, so it
// must not outlive it. Nothing thrown by Detach may escape, since an exception leaving a
// destructor ends the program.
TKvUICustomView::~TKvUICustomView() {
  MarkDestroying();
  try {
    Detach();
  } catch (...) {
  }
  dropProvider();
  reflector_.reset();
  delete fields_;
  fields_ = nullptr;
}

// ---- switches ---------------------------------------------------------------

void TKvUICustomView::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  Changed(ectLight);
}

void TKvUICustomView::SetCanValidate(bool value) {
  if (value == canValidate_) return;
  canValidate_ = value;
  Changed(ectLight);
}

void TKvUICustomView::SetDisconnectInvisible(bool value) {
  if (value == disconnectInvisible_) return;
  disconnectInvisible_ = value;
  Changed(ectLight);
}

void TKvUICustomView::SetFocusOnEdit(bool value) {
  if (value == focusOnEdit_) return;
  focusOnEdit_ = value;
  Changed(ectLight);
}

void TKvUICustomView::SetReadOnly(bool value) {
  if (value == readOnly_) return;
  readOnly_ = value;
  Changed(ectLight);
}

// ---- data source ------------------------------------------------------------

QString TKvUICustomView::GetDataset() const {
  // A parent that implements IKvBusinessObjectGetter decides the name; dataset_ counts only
  // without one.
  if (auto* getter = qobject_cast<IKvBusinessObjectGetter*>(Parent())) return getter->GetBusinessObjectNameIntf();
  return dataset_;
}

// The old columns and the old definition's listener go before the new name is stored. An unknown
// name is still stored, but gets no listener and no columns.
void TKvUICustomView::SetDataset(const QString& value) {
  if (value == dataset_) return;
  if (!dataset_.isEmpty()) {
    Fields()->Clear();
    if (TKvDataSet* old = definition(dataset_)) old->RemoveListener(this);
  }
  dataset_ = value;
  Changed(ectLight);
  if (value.isEmpty()) return;
  TKvDataSet* def = definition(value);
  if (!def) return;
  def->AddListener(this);
  // A name the schema does not know gets no fields (and no internal error).
  if (KvViewDesign::DesigningNotLoading(this) && Fields()->Count() == 0) SynchronizeWithDataSet(true, true);
}

// Adds a column for each definition field that has none of that name yet. With columns A and B
// present and a definition of A, B and C, only C is added; with clearFields all three are made
// anew. An unknown dataset throws before the columns are touched.
void TKvUICustomView::SynchronizeWithDataSet(bool importReadOnly, bool clearFields) {
  TKvDataSet* def = definition(dataset_);
  if (!def)
    throw EKvException(
        QStringLiteral("Nie znaleziono źródła danych %1 widoku %2").arg(dataset_, viewMessageName(this)));
  TKvCustomViewFields* fields = Fields();
  fields->BeginUpdate();
  try {
    if (clearFields) fields->Clear();
    TKvFields* defFields = def->Fields();
    for (int i = 0; defFields && i < defFields->Count(); ++i) {
      TKvField* f = defFields->Items(i);
      if (fields->FindByName(f->Name())) continue;
      fields->Add()->Setup(f, importReadOnly);
    }
  } catch (...) {
    fields->EndUpdate();
    throw;
  }
  fields->EndUpdate();
}

// ---- GUID -------------------------------------------------------------------

QString TKvUICustomView::GetGUID() const { return guid_.toString(QUuid::WithBraces).toUpper(); }

void TKvUICustomView::SetGUID(const QString& value) {
  if (value == GetGUID()) return;
  const QUuid parsed(value);
  // QUuid turns unreadable text into the null GUID, so "abc" throws here, while the null GUID
  // written out in full is accepted.
  if (parsed.isNull() && value.trimmed() != QStringLiteral("{00000000-0000-0000-0000-000000000000}"))
    throw EKvConvertError(QStringLiteral("'%1' nie jest poprawnym identyfikatorem GUID").arg(value));
  guid_ = parsed;
  Changed(ectLight);
}

// ---- fields -----------------------------------------------------------------

TKvViewFieldsClass TKvUICustomView::GetViewFieldsClass() const { return KvViewFieldsClassOf<TKvCustomViewFields>(); }

TKvCustomViewFields* TKvUICustomView::Fields() const {
  // Created on first use, also when the caller holds a const view; the view owns it and deletes it
  // in the destructor.
  if (!fields_) fields_ = GetViewFieldsClass()(const_cast<TKvUICustomView*>(this));
  return fields_;
}

// Reads fields_ directly, so asking does not create an empty collection.
bool TKvUICustomView::IsFieldsStored() const { return fields_ && fields_->Count() > 0; }

bool TKvUICustomView::IsStored(const QMetaProperty& property) const {
  if (qstrcmp(property.name(), "Fields") == 0) return IsFieldsStored();
  return TKvUIContainer::IsStored(property);
}

TKvUIContainerValidatorClass TKvUICustomView::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIContainerValidator>();
}

// ---- provider ---------------------------------------------------------------

TKvCustomProvider* TKvUICustomView::CurrentProvider() const {
  TKvCustomProvider* p = provider_.data();
  return (p && !p->IsDestroying()) ? p : nullptr;
}

// Links on demand. During linking it returns what is there already, which keeps Link from starting
// itself again.
TKvCustomProvider* TKvUICustomView::GetProvider() {
  // A provider that is going answers nothing and is not replaced meanwhile.
  if (provider_.isNull() && !linking_) Link();
  return CurrentProvider();
}

// Accepts a provider only while linking; nullptr is accepted at any time and drops the current
// one. The order matters: leave the old provider, record the new one, observe it, then connect the
// reflector.
void TKvUICustomView::SetProvider(TKvCustomProvider* value) {
  if (value && !linking_)
    throw EKvException(QStringLiteral("Widok %1 dostaje provider tylko podczas łączenia (Link)")
                           .arg(viewMessageName(this)));
  if (isCurrentProvider(value)) return;
  // The factory may free the old provider here (left without observers).
  if (CurrentProvider()) ProviderFactory()->UnRegisterObserver(this);
  AssignProvider(value);
  if (!value) return;
  value->AddObserver(this);
  bindReflector();
}

void TKvUICustomView::bindReflector() {
  TKvCustomProvider* p = CurrentProvider();
  if (!p) return;
  reflector_->SetDataSource(p->DataSource());
  reflector_->OnActiveChanged = [this](QObject* s) { DataActiveChanged(s); };
  reflector_->OnDataSetChanged = [this](QObject* s) { DataSetChanged(s); };
  reflector_->OnEditingChanged = [this](QObject* s) { EditingChanged(s); };
  reflector_->OnRecordChanged = [this](QObject* s, KvField* f) { RecordChanged(s, f); };
  reflector_->OnDataSetScrolled = [this](QObject* s, int d) { DataSetScrolled(s, d); };
}

bool TKvUICustomView::isCurrentProvider(const TKvCustomProvider* value) const {
  // A provider freed since it was assigned is still the one to drop.
  return value ? value == provider_.data() : !assigned_;
}

// assigned_ is kept apart from provider_, because provider_ goes null by itself when the provider
// is freed. A nullptr after such a loss still reaches Unlink; a second nullptr returns early.
void TKvUICustomView::AssignProvider(TKvCustomProvider* value) {
  if (isCurrentProvider(value)) return;
  provider_ = value;
  assigned_ = value != nullptr;
  if (!value) Unlink();
  else if (!linking_) Link();
}

// Leaves the provider without going through SetProvider, so Unlink is not called. The earlier
// linking_ value is put back, as this may run while linking is already under way.
void TKvUICustomView::dropProvider() {
  if (CurrentProvider()) {
    // The factory asks the view for its provider while it lets go of it (and
    // frees a provider nobody observes any more): a view that is leaving its
    // provider, or being destroyed, must not link a new one then.
    const bool linking = linking_;
    linking_ = true;
    ProviderFactory()->UnRegisterObserver(this);
    linking_ = linking;
  }
  provider_.clear();
  assigned_ = false;
}

// Asks the page form for the provider of this view's dataset. BeginLinking and EndLinking bracket
// the call because SetProvider refuses a provider outside linking. With no page form, or one that
// is no IKvPage, the current provider is kept and returned.
TKvCustomProvider* TKvUICustomView::LinkProvider() {
  BeginLinking();
  try {
    if (auto* page = dynamic_cast<IKvPage*>(PageForm())) {
      QObject* answer = page->GetProviderByDatasetName(Dataset(), QString(), true);
      SetProvider(qobject_cast<TKvCustomProvider*>(answer));
    }
  } catch (...) {
    EndLinking();
    throw;
  }
  EndLinking();
  return CurrentProvider();
}

// Climbs from this view through its parents and returns the first form found, trying each
// element's wrapped control before its layout item. A view without a control of its own can thus
// find a parent's form.
QObject* TKvUICustomView::PageForm() const {
  for (const TKvUIElement* e = this; e; e = e->Parent()) {
    if (QObject* form = KvUiScripting::FormOf(e->WrappedObject())) return form;
    if (QObject* form = KvUiScripting::FormOf(e->LayoutItem())) return form;
  }
  return nullptr;
}

bool TKvUICustomView::ValidateEditors(bool) { return true; }

// ---- data-set notifications -------------------------------------------------

void TKvUICustomView::DataActiveChanged(QObject*) {}
// Changes of data, editing state or record trigger a new validation; activation and scrolling do
// nothing at this level.
void TKvUICustomView::DataSetChanged(QObject*) { ValidateEditors(true); }
void TKvUICustomView::DataSetScrolled(QObject*, int) {}
void TKvUICustomView::EditingChanged(QObject*) { ValidateEditors(true); }
void TKvUICustomView::RecordChanged(QObject*, KvField*) { ValidateEditors(true); }

// ---- the dataset definition -------------------------------------------------

void TKvUICustomView::Detach() {
  if (KvViewDesign::SchemaDestroying() || dataset_.isEmpty()) return;
  // Uses the in-memory lookup, so leaving does not load a definition just to drop a listener.
  if (TKvDataSet* def = loadedDefinition(dataset_)) def->RemoveListener(this);
}

void TKvUICustomView::ItemDeleting(TKvCollectionItem* item) {
  throw EKvError(QStringLiteral("Nie można usunąć źródła danych %1. Wykorzystywane w widoku %2.DataSet")
                     .arg(item ? item->Name() : QString(), Name()));
}

void TKvUICustomView::ItemRenamed(TKvCollectionItem* item, const QString& oldName) {
  if (item && GetDataset() == oldName) SetDataset(item->Name());
}

void TKvUICustomView::ItemDestroyed(TKvCollectionItem* item) {
  if (!item) return;
  if (qobject_cast<TKvDataSet*>(item) && dataset_ == item->Name()) SetDataset(QString());
  KvUiService::instance().messageDialog(
      QStringLiteral("Usunięto źródło danych [View : %1; DataSet : %2]").arg(Name(), item->Name()), mtInformation,
      kvButtons({mbOK}), mbOK);
}

// ---- field tests ------------------------------------------------------------

KvField* TKvUICustomView::ProviderField(const QString& fieldName) {
  TKvCustomProvider* p = Provider();
  KvDataSet* ds = p ? p->DataSet() : nullptr;
  try {
    // A missing data set raises the same exception type as an unknown column, so both end in one
    // message naming the column and the view.
    if (!ds) throw EKvDatabaseError(QString());
    return ds->fieldByName(fieldName);
  } catch (const EKvDatabaseError&) {
    throw EKvDatabaseError(QStringLiteral("Nie znaleziono kolumny %1 w widoku %2").arg(fieldName, Name()));
  }
}

bool TKvUICustomView::IsAutoEditField(const QString&) { return false; }

bool TKvUICustomView::IsPageLink(const QString& fieldName) {
  // Called only for its exception when the column does not exist in the data set.
  ProviderField(fieldName);
  TKvCustomViewField* f = Fields()->FieldByName(fieldName);
  return f && f->PageLink() != nullptr;
}

// Answers false without a provider or a name. Otherwise an inactive data set, a read-only view or
// an unmodifiable field gives true at once; after that the view's column decides, and a field
// without a column is writable.
bool TKvUICustomView::IsReadOnlyField(const QString& fieldName) {
  TKvCustomProvider* p = CurrentProvider();
  if (!p || fieldName.isEmpty()) return false;
  KvField* field = ProviderField(fieldName);
  // ProviderField throws when there is no data set, so it must stay ahead of this access.
  if (!p->DataSet()->active() || readOnly_ || !field->canModify()) return true;
  TKvCustomViewField* f = Fields()->FieldByName(fieldName);
  return f && f->ReadOnly();
}

bool TKvUICustomView::IsReadOnlyField(TKvCustomViewField* viewField) {
  if (!CurrentProvider() || !viewField) return false;
  KvField* field = ProviderField(viewField->FieldName());
  if (readOnly_) return true;
  return !field->canModify() || viewField->ReadOnly();
}

bool TKvUICustomView::IsRequiredField(const QString& fieldName) {
  TKvCustomProvider* p = CurrentProvider();
  if (!p || !p->DataSet()) return false;
  return p->DataSet()->fieldByName(fieldName)->required();
}

// ---- the composed control ---------------------------------------------------

void TKvUICustomView::SetFocus() {
  try {
    if (!CanSetFocus()) return;
    if (auto* w = qobject_cast<QWidget*>(WrappedObject())) w->setFocus();
  } catch (...) {
  }
}

bool TKvUICustomView::Focused() {
  try {
    auto* w = qobject_cast<QWidget*>(WrappedObject());
    // Focus in a child widget of the control counts as focus of the view.
    return w && CanSetFocus() && (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
  } catch (...) {
    return false;
  }
}

bool TKvUICustomView::IsVisible() { return LayoutItem() && LayoutItem()->isActuallyVisible(); }

void TKvUICustomView::Refresh(bool) {}

void TKvUICustomView::BeforeCompose(QObject* owner) {
  TKvUIContainer::BeforeCompose(owner);
  // A name equal to the class description counts as no name.
  if (Name().isEmpty() || Name() == GetClassDescription())
    throw EKvError(QStringLiteral("Brak nazwy widoku [klasa : %1]").arg(QString::fromLatin1(metaObject()->className())));
}

void TKvUICustomView::SetWrappedObject(QObject* object) {
  TKvUIContainer::SetWrappedObject(object);
  if (!object) return;
  auto* view = qobject_cast<IKvView*>(object);
  if (!view)
    throw EKvError(QStringLiteral("Klasa %1 nie implementuje interfejsu IKvView")
                       .arg(QString::fromLatin1(metaObject()->className())));
  view->SetView(this);
}

void TKvUICustomView::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvUICustomView*>(source)) {
    SetActive(src->Active());
    SetCanValidate(src->CanValidate());
    SetDisconnectInvisible(src->DisconnectInvisible());
    SetFocusOnEdit(src->FocusOnEdit());
    SetGUID(src->GetGUID());
    SetReadOnly(src->ReadOnly());
    TKvCustomViewFields* fields = Fields();
    fields->BeginUpdate();
    try {
      TKvCustomViewFields* from = src->Fields();
      for (int i = 0; i < from->Count(); ++i) fields->Add()->Assign(from->Items(i));
    } catch (...) {
      fields->EndUpdate();
      throw;
    }
    fields->EndUpdate();
    // Comes after the columns: on a view without a dataset so far, their nonzero count keeps
    // SetDataset from importing the definition's columns on top.
    SetDataset(src->GetDataset());
  }
  TKvUIContainer::Assign(source);
}

QString TKvUICustomView::viewMessageName(const TKvUICustomView* view) {
  // Falls back to the class name so that messages still identify an unnamed view.
  return view->Name().isEmpty() ? QString::fromLatin1(view->metaObject()->className()) : view->Name();
}

// ---- options ----------------------------------------------------------------

TKvUICustomViewOptions::TKvUICustomViewOptions(TKvUICustomView* view) : TKvUICustomOptions(view), view_(view) {}

// Copies nothing and does not call the base Assign.
void TKvUICustomViewOptions::Assign(const QObject*) {}
