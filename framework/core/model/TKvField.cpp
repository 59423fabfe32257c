/*
 * Resolves the attributes of a column from the field's own members or from the data-dictionary
 * entry it names. Getters of shared attributes look the entry up by name on each call, and that
 * lookup may ask the installed loader to read it from the database. Setters of shared attributes
 * do nothing while an entry is named; accepted changes go through MarkModified to the collection,
 * which marks the owning dataset. A field also listens to its entry, so it follows renames, learns
 * of destruction and can refuse the entry's deletion.
 */
#include "framework/core/model/TKvField.h"

#include "framework/core/persistence/KvDefinitionPersistence.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvNames.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "platform/base/KvUiService.h"

#include <QtCore/QMetaProperty>

#include <type_traits>

namespace {
// The function-local static is built on the first call, so the loader is ready even if another
// static object's constructor asks for it. It starts as KvReadDDFieldByName.
TKvDDFields::Loader& ddLoader() {
  static TKvDDFields::Loader l = KvReadDDFieldByName;
  return l;
}
}  // namespace

// ---- TKvCustomField ---------------------------------------------------------------

TKvCustomField::TKvCustomField() = default;

TKvCustomField::~TKvCustomField() = default;

TKvDDField* TKvCustomField::GetDictionaryField() const {
  if (dataDictionaryEntry_.isEmpty()) return nullptr;
  TKvSchema* schema = SchemaIfAlive();
  TKvDataDictionary* dd = schema ? schema->DataDictionary() : nullptr;
  // This also covers a schema that is already gone: schema is then nullptr and dd with it, so
  // reading a shared attribute of a field with a named entry raises.
  if (!dd) RaiseKvErrorMsg(QStringLiteral("nieprzypisane DataDictionary"));
  // FindByName is virtual, so a miss in memory goes on to the loader; merely calling a getter can
  // cause a database read.
  return qobject_cast<TKvDDField*>(dd->Fields()->FindByName(dataDictionaryEntry_));
}

void TKvCustomField::SetDataDictionaryEntry(const QString& value) { setOwn(dataDictionaryEntry_, value); }

void TKvCustomField::MarkModified() {
  const TKvSchema* schema = SchemaIfAlive();
  // Changed runs whether or not the flag is set, so the collection hears of the change even when
  // the schema does not allow marking.
  if (schema && schema->CanMarkModified()) modified_ = true;
  Changed(false);
}

// An entry that resolves wins over the own member. If the name finds no entry, the getter falls
// back to the member. Type is also the setter's parameter type, so const and the reference are
// stripped to return a value: const QString& becomes QString.
#define KV_ENTRY_GET(Type, Name, member)                       \
  std::remove_cvref_t<Type> TKvCustomField::Name() const {     \
    if (const TKvDDField* e = GetDictionaryField()) return e->Name(); \
    return member;                                             \
  }
#define KV_GATED_SET(Type, Name, member) \
  void TKvCustomField::Set##Name(Type value) { setGated(member, value); }
#define KV_ENTRY(Type, Name, member) KV_ENTRY_GET(Type, Name, member) KV_GATED_SET(Type, Name, member)

// KV_ENTRY lines get a getter that asks the entry first; attributes with KV_GATED_SET alone have
// an inline getter in the header that returns the own member.
KV_ENTRY(KvDb::TAlignment, Alignment, alignment_)
KV_ENTRY(KvDb::TAutoRefreshFlag, AutoGenerateValue, autoGenerateValue_)
KV_GATED_SET(const QString&, Category, category_)
KV_GATED_SET(int, Column, column_)
KV_ENTRY(const QStringList&, CustomAttributes, customAttributes_)
KV_ENTRY(const QString&, CustomConstraint, customConstraint_)
KV_ENTRY(const QString&, ConstraintErrorMessage, constraintErrorMessage_)
KV_ENTRY(KvDef::TFieldType, DataType, dataType_)
KV_ENTRY(int, DecimalPrecision, decimalPrecision_)
KV_ENTRY(int, DecimalScale, decimalScale_)
KV_ENTRY(const QString&, DefaultExpression, defaultExpression_)
KV_ENTRY(const QString&, DisplayFormat, displayFormat_)
KV_ENTRY(const QString&, DisplayLabel, displayLabel_)
KV_ENTRY(int, DisplayWidth, displayWidth_)
KV_ENTRY(const QString&, EditFormat, editFormat_)
KV_ENTRY(const QString&, EditMask, editMask_)
KV_ENTRY(const QString&, EditorPropertiesClassName, editorPropertiesClassName_)
KV_ENTRY(const QString&, EditPropertiesXML, editPropertiesXML_)
KV_GATED_SET(KvDb::TFieldKind, FieldKind, fieldKind_)
KV_GATED_SET(bool, InFieldDefs, inFieldDefs_)
KV_ENTRY(double, MinValue, minValue_)
KV_ENTRY(double, MaxValue, maxValue_)
KV_ENTRY(KvDef::TFDDataOptions, Options, options_)
KV_ENTRY(const QString&, RegExpr, regExpr_)
KV_GATED_SET(int, Row, row_)
KV_ENTRY(int, Size, size_)
KV_ENTRY(bool, Visible, visible_)
KV_GATED_SET(const QString&, Lookup, lookup_)

#undef KV_ENTRY
#undef KV_GATED_SET
#undef KV_ENTRY_GET

QString TKvCustomField::Description() const {
  if (const TKvDDField* e = GetDictionaryField()) return e->Description();
  return description_;
}

void TKvCustomField::SetDescription(const QString& value) { setGated(description_, value); }

void TKvCustomField::SetOrigin(const QString& value) { setOwn(origin_, value); }
// ProviderFlags, ReadOnly and Required go through setOwn, so they can still be changed while an
// entry is named.
void TKvCustomField::SetProviderFlags(KvDef::TProviderFlags value) { setOwn(providerFlags_, value); }
void TKvCustomField::SetReadOnly(bool value) { setOwn(readOnly_, value); }
void TKvCustomField::SetRequired(bool value) { setOwn(required_, value); }

void TKvCustomField::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvCustomField*>(source);
  if (!s) return;  // nothing happens for another class
  // The setters below may each report a change, so they run inside one update bracket. It has to
  // be closed on the exception path too, or the collection would stay in its updating state.
  TCollection* c = Collection();
  if (c) c->BeginUpdate();
  try {
    SetName(s->Name());
    // The entry name comes before the attributes because it decides whether the gated setters
    // below act. If the source names an entry, those calls do nothing and the target reads through
    // the entry. If it names none, the target's entry is cleared and the values are copied. A
    // source that is not a TKvField leaves the target's entry alone, so a target without an entry
    // takes the source's resolved values as its own.
    if (qobject_cast<const TKvField*>(s)) SetDataDictionaryEntry(s->DataDictionaryEntry());
    SetAlignment(s->Alignment());
    SetAutoGenerateValue(s->AutoGenerateValue());
    SetCategory(s->Category());
    SetColumn(s->Column());
    SetCustomAttributes(s->CustomAttributes());
    SetDataType(s->DataType());
    SetDecimalPrecision(s->DecimalPrecision());
    SetDecimalScale(s->DecimalScale());
    SetDescription(s->Description());
    SetDisplayFormat(s->DisplayFormat());
    SetDisplayLabel(s->DisplayLabel());
    SetDisplayWidth(s->DisplayWidth());
    SetEditFormat(s->EditFormat());
    SetEditMask(s->EditMask());
    SetEditorPropertiesClassName(s->EditorPropertiesClassName());
    SetEditPropertiesXML(s->EditPropertiesXML());
    SetDefaultExpression(s->DefaultExpression());
    SetCustomConstraint(s->CustomConstraint());
    SetConstraintErrorMessage(s->ConstraintErrorMessage());
    SetFieldKind(s->FieldKind());
    SetInFieldDefs(s->InFieldDefs());
    SetMinValue(s->MinValue());
    SetMaxValue(s->MaxValue());
    SetOrigin(s->Origin());
    SetReadOnly(s->ReadOnly());
    SetRequired(s->Required());
    SetRegExpr(s->RegExpr());
    SetRow(s->Row());
    SetSize(s->Size());
    SetVisible(s->Visible());
    SetOptions(s->Options());
    SetProviderFlags(s->ProviderFlags());
    SetLookup(s->Lookup());
  } catch (...) {
    if (c) c->EndUpdate();
    throw;
  }
  if (c) c->EndUpdate();
}

bool TKvCustomField::IsStored(const QMetaProperty& property) const {
  // Attributes taken from a resolving entry are the entry's to store.
  static const QSet<QByteArray> entryOwned = {
      "Category",      "CustomConstraint", "ConstraintErrorMessage", "DataType",  "DecimalPrecision",
      "DecimalScale",  "DefaultExpression", "Description",           "DisplayFormat", "DisplayLabel",
      "DisplayWidth",  "EditFormat",       "EditMask",               "EditPropertiesXML", "Origin",
      "RegExpr",       "Size"};
  if (dataDictionaryEntry_.isEmpty()) return true;
  // fromRawData wraps the property name without copying it, which is enough for a lookup that ends
  // at once. A listed attribute is still stored when the named entry cannot be found, so the own
  // value is not lost.
  if (entryOwned.contains(QByteArray::fromRawData(property.name(), qstrlen(property.name()))))
    return !HasDictionaryField();
  return true;
}

// ---- TKvField --------------------------------------------------------------------------

TKvField::TKvField() = default;

// The entry's weak guard for this listener clears only in the QObject destructor, so the
// registration is dropped here, before the field's own parts go away.
TKvField::~TKvField() { Detach(); }

// A field outside any collection, or in one that is not a TKvDataSetCollection, has no dataset.
TKvDataSet* TKvField::DataSet() const {
  auto* c = qobject_cast<TKvDataSetCollection*>(Collection());
  return c ? c->DataSet() : nullptr;
}

void TKvField::SetDataDictionaryEntry(const QString& value) {
  if (value == DataDictionaryEntry()) return;
  // The old registration is removed while the old name is still stored, because GetDictionaryField
  // resolves through that name; after the store below, the old entry could not be reached this
  // way.
  if (!DataDictionaryEntry().isEmpty())
    if (TKvDDField* old = GetDictionaryField()) old->RemoveListener(this);
  TKvCustomField::SetDataDictionaryEntry(value);
  if (!value.isEmpty())
    if (TKvDDField* now = GetDictionaryField()) now->AddListener(this);
}

// Builds the text in two parts so the flag lands inside the brackets: name ID with size 10 gives
// "ID [10]", and "ID [10, REQUIRED]" when the field is required.
QString TKvField::GetDisplayName() const {
  QString r = QStringLiteral("%1 [%2").arg(Name()).arg(Size());
  if (Required()) r += QStringLiteral(", REQUIRED");
  return r + QLatin1Char(']');
}

void TKvField::Detach() {
  TKvSchema* schema = SchemaIfAlive();
  if (!schema || DataDictionaryEntry().isEmpty() || !schema->DataDictionary()) return;
  // Only entries already in memory hold this field; no database read here.
  TKvDDFields* fields = schema->DataDictionary()->Fields();
  // The entry is found by the stored name, which ItemRenamed updates when the entry is renamed.
  // The name itself is not cleared here.
  const int i = fields->TKvCollection::IndexOf(DataDictionaryEntry());
  if (i >= 0) fields->Items(i)->RemoveListener(this);
}

// Throwing is how a listener refuses: the exception passes out of NotifyDeleting to the code that
// wanted to delete the entry.
void TKvField::ItemDeleting(TKvCollectionItem* item) {
  throw EKvError(QStringLiteral("Nie można usunąć kolumny %1. Wykorzystywane w kolumnie %2.DataSet").arg(item->Name(), Name()));
}

// The item already carries its new name when this is called. The base setter is used because
// TKvField's own would first look up the old name, which may now be missing in memory and so go to
// the loader.
void TKvField::ItemRenamed(TKvCollectionItem* item, const QString& oldName) {
  if (!KvSameName(DataDictionaryEntry(), oldName)) return;
  // The item keeps this field as a listener; only the stored name follows.
  TKvCustomField::SetDataDictionaryEntry(item->Name());
}

// The base setter clears the name without resolving it, so the dying item is not searched for
// again. From then on the getters return the own members and the gated setters accept values.
void TKvField::ItemDestroyed(TKvCollectionItem* item) {
  // Called while the item is being destroyed: its class is no longer known,
  // and a field listens only to its dictionary entry.
  if (KvSameName(item->Name(), DataDictionaryEntry()))
    TKvCustomField::SetDataDictionaryEntry(QString());
  KvUiService::instance().showInfo(
      QStringLiteral("Usunięto źródło danych [Field : %1; DataDictionaryField : %2]").arg(Name(), item->Name()));
}

// ---- TKvDDField -------------------------------------------------------------------------

TKvDDField::TKvDDField() = default;

// ---- collections ---------------------------------------------------------------------------

TKvCustomFields::TKvCustomFields(QObject* owner, const QMetaObject* itemClass, ItemFactory factory)
    : TKvDataSetCollection(owner, itemClass, std::move(factory), true) {}

TKvFields::TKvFields(QObject* owner) : TKvCustomFields(owner, &TKvField::staticMetaObject, FactoryOf<TKvField>()) {}

// With a TKvDataDictionary as owner, DataSet() gives nullptr, so changes to entries mark no
// dataset although TKvCustomFields asks for marking.
TKvDDFields::TKvDDFields(QObject* owner)
    : TKvCustomFields(owner, &TKvDDField::staticMetaObject, FactoryOf<TKvDDField>()) {}

TKvCollectionItem* TKvDDFields::FindByName(const QString& name) {
  // An entry the loader has added is found here next time. A name the loader cannot find is not
  // remembered, so each later lookup asks it again.
  if (TKvCollectionItem* found = TKvCollection::FindByName(name)) return found;
  if (!ddLoader()) return nullptr;
  // Opened only for a real read and held until the loader returns or throws.
  KvSchemaLoading loading;
  return ddLoader()(*this, name);
}

void TKvDDFields::SetLoader(Loader loader) { ddLoader() = std::move(loader); }

TKvDataDictionary::TKvDataDictionary(QObject* owner) : TPersistent(owner), fields_(new TKvDDFields(this)) {}

TKvDataDictionary::~TKvDataDictionary() = default;

// The answer is the same for each property: a dictionary with no entries in memory is not written.
bool TKvDataDictionary::IsStored(const QMetaProperty&) const { return fields_->Count() > 0; }

bool TKvDDField::SaveToRDBMS() { return KvSaveDDField(*this); }
