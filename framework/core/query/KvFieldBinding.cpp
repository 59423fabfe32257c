/*
 * Turns field definitions of a data source into live dataset fields and ties the script's field
 * procedures to the fields' events. KvCreateFields empties the dataset and passes each new field
 * to KvBindField, which copies the attributes, then lets bindLookup connect a lookup field and
 * hookScriptEvents wrap its event handlers. The lookup datasets come from one process-wide
 * function, so it must be installed through KvSetLookupDataSetSource before a lookup field is
 * bound. KvApplyFieldOptions works on fields that exist already and matches them to definitions by
 * name.
 */
#include "framework/core/query/KvFieldBinding.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvText.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

namespace {
// The static is built on the first call and returned by reference, so the installer swaps the same
// object that bindLookup reads.
KvLookupDataSetSource& lookupSource() {
  static KvLookupDataSetSource source;
  return source;
}

// Types the data layer has no field class for.
bool hasFieldClass(TFieldType t) {
  // Types not listed count as having a class, so a type added to the enum goes on to
  // KvField::create unless it is listed here.
  switch (t) {
    case ftUnknown: case ftCursor: case ftConnection: case ftParams: case ftStream: case ftObject:
      return false;
    default:
      return true;
  }
}

bool isNumeric(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
      return true;
    default:
      return false;
  }
}

bool isBcd(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }

bool isDateTime(TFieldType t) {
  return t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp || t == ftTimeStampOffset;
}

// The scripting provider of the field's query when field events run.
IKvScriptingProvider* fieldScripting(TKvField* def, KvField* f) {
  // Looked up at each event, not when the handler is hooked, because events can be switched off
  // and the field's query decides whether a provider exists. A null result tells the handler to
  // stop without calling the script.
  TKvDataSet* owner = def->DataSet();
  if (!owner) throw EKvError(QStringLiteral("Pole bez definicji źródła danych [%1]").arg(def->Name()));
  if (!owner->FieldEventsEnabled()) return nullptr;
  auto* q = qobject_cast<TKvQuery*>(f->dataSet());
  if (!q || !q->IsScriptingProviderExists()) return nullptr;
  return q->ScriptingProvider();
}

// The cast to QObject* makes the variant hold the base pointer type, which generic code can read
// without knowing KvField.
QVariant fieldArg(KvField* f) { return QVariant::fromValue(static_cast<QObject*>(f)); }

// Resolves the lookup by name in the schema, takes a dataset for its source from the installed
// function, and sizes the field after the result field's definition. Each missing link raises
// EKvError, so a lookup field is never left half connected without notice.
void bindLookup(TKvField* def, KvField* f) {
  TKvSchema* schema = SchemaInstance();
  auto* lookup = qobject_cast<TKvLookup*>(schema->Lookups() ? schema->Lookups()->FindByName(def->Lookup()) : nullptr);
  if (!lookup) throw EKvError(QStringLiteral("Nieprzypisany lookup dla pola : ") + def->Name());
  // The function is tested before the call because calling an empty std::function throws
  // std::bad_function_call instead of the error below.
  KvDataSet* source = lookupSource() ? lookupSource()(lookup->LookupSource()) : nullptr;
  if (!source)
    throw EKvError(QStringLiteral("Nie znaleziono źródła danych [%1] dla pola : %2").arg(lookup->LookupSource(), def->Name()));
  f->setLookupDataSet(source);
  f->setLookupResultField(lookup->LookupResultField());
  f->setLookupKeyFields(lookup->LookupKeyFields());
  f->setKeyFields(lookup->KeyFields());
  f->setLookupCache(lookup->LookupCache());
  // The size is taken from the schema definition of the lookup source, so the live dataset need
  // not have its fields yet.
  TKvDataSet* sourceDef = schema->GetDatasetByName(lookup->LookupSource());
  auto* result = sourceDef ? qobject_cast<TKvField*>(sourceDef->Fields()->FindByName(lookup->LookupResultField()))
                           : nullptr;
  if (!result)
    throw EKvError(QStringLiteral("Nieznaleziony lookup : ") + lookup->LookupSource() + QLatin1Char('.') +
                   lookup->LookupResultField());
  f->setSize(result->Size());
  // For decimal fields the size is the number of decimals, so the value set just above is
  // replaced. A result field with precision 18 and scale 4 ends with size 4.
  if (isBcd(f->dataType())) {
    f->setPrecision(result->DecimalPrecision());
    f->setSize(result->DecimalScale());
  }
}

// Finds out from the script text which events a field handles and wraps just those, so a field
// without procedures keeps its handlers untouched.
void hookScriptEvents(TKvField* def, KvField* f) {
  TKvDataSet* owner = def->DataSet();
  if (!owner) return;
  const QString script = KvStringsText(owner->ScriptCode());
  // The test is a text search without regard to case: for a definition KWOTA and the event
  // OnChange it looks for "procedure KWOTA_OnChange", with exactly one space after the keyword.
  auto defines = [&](const QString& event) {
    return script.contains(QStringLiteral("procedure ") + def->Name() + QLatin1Char('_') + event, Qt::CaseInsensitive);
  };
  if (defines(QStringLiteral("OnChange"))) {
    // The earlier handler is copied into the lambda, since the lambda replaces it and outlives
    // this call; it then runs after the script's procedure.
    auto saved = f->OnChange;
    f->OnChange = [def, saved](KvField* field) {
      IKvScriptingProvider* p = fieldScripting(def, field);
      if (!p) return;
      p->CallFunction(field->fieldName() + QStringLiteral("_OnChange"), QVariantList{fieldArg(field)});
      if (saved) saved(field);
    };
  }
  if (defines(QStringLiteral("OnValidate"))) {
    auto saved = f->OnValidate;
    f->OnValidate = [def, saved](KvField* field) {
      IKvScriptingProvider* p = fieldScripting(def, field);
      if (!p) return;
      // This hook alone passes the Veto call mode; the other three use the default one.
      p->CallFunction(field->fieldName() + QStringLiteral("_OnValidate"), QVariantList{fieldArg(field)},
                      KvScriptCallMode::Veto);
      if (saved) saved(field);
    };
  }
  if (defines(QStringLiteral("OnGetText"))) {
    auto saved = f->OnGetText;
    f->OnGetText = [def, saved](KvField* field, QString& text, bool displayText) {
      IKvScriptingProvider* p = fieldScripting(def, field);
      if (!p) return;
      // The arguments go in as one variant that CallFunction1 may change, and are read back by
      // position: 1 is the text, 2 is displayText. The size checks keep the present values when
      // fewer come back.
      QVariant args = QVariantList{fieldArg(field), text, displayText};
      p->CallFunction1(field->fieldName() + QStringLiteral("_OnGetText"), args);
      const QVariantList back = args.toList();
      if (back.size() > 1) text = back.at(1).toString();
      // displayText is a by-value parameter, so a change made by the script reaches the saved
      // handler but not the caller.
      if (back.size() > 2) displayText = back.at(2).toBool();
      if (saved) saved(field, text, displayText);
    };
  }
  if (defines(QStringLiteral("OnSetText"))) {
    auto saved = f->OnSetText;
    f->OnSetText = [def, saved](KvField* field, const QString& text) {
      IKvScriptingProvider* p = fieldScripting(def, field);
      if (!p) return;
      p->CallFunction(field->fieldName() + QStringLiteral("_OnSetText"), QVariantList{fieldArg(field), text});
      if (saved) saved(field, text);
    };
  }
}
}  // namespace

// After the swap the parameter holds the previous function, which is what the caller gets back and
// can install again later.
KvLookupDataSetSource KvSetLookupDataSetSource(KvLookupDataSetSource source) {
  std::swap(lookupSource(), source);
  return source;
}

void KvCreateFields(TKvFields* fields, KvDataSet* ds) {
  if (!fields || !ds) return;
  // Old fields and field definitions both go first, so nothing of an earlier layout mixes with the
  // fields built below.
  ds->clearFields();
  ds->setFieldDefs({});
  for (int i = 0; i < fields->Count(); ++i) {
    TKvField* def = fields->Items(i);
    if (!def->InFieldDefs()) continue;
    const auto type = static_cast<TFieldType>(def->DataType());
    if (!hasFieldClass(type)) {
      // The answer to the message is not used: the column is left out whichever button is pressed,
      // and outside the designer it is left out silently.
      if (SchemaInstance()->IsDesigning())
        KvUiService::instance().messageDialog(QStringLiteral("Brak definicji typu kolumny ") + def->Name() +
                                                  QStringLiteral("\r\n") +
                                                  QStringLiteral("W runtime powyższa kolumna nie będzie uwzględniana!"),
                                              mtWarning, kvButtons({mbOK, mbCancel}), mbOK);
      continue;
    }
    KvField* f = KvField::create(type, ds);
    f->setObjectName(def->Name());
    // Name and dataset are set before binding, since the hooked handlers build the procedure name
    // from fieldName() and find the provider through dataSet().
    f->setFieldName(def->Name());
    f->setDataSet(ds);
    KvBindField(def, f);
  }
}

// Order matters here: general attributes first, then the lookup, which overrides the size, then
// the size check, then the script hooks. An error on the way leaves the field without hooks.
void KvBindField(TKvField* def, KvField* f) {
  if (!f) throw EKvError(QStringLiteral("Brak pola do powiązania z definicją [%1]").arg(def->Name()));
  def->SetField(f);
  f->setProviderFlags(static_cast<int>(def->ProviderFlags()));
  f->setAlignment(def->Alignment());
  f->setAutoGenerateValue(def->AutoGenerateValue());
  f->setDefaultExpression(def->DefaultExpression());
  f->setCustomConstraint(def->CustomConstraint());
  f->setConstraintErrorMessage(def->ConstraintErrorMessage());
  f->setDisplayLabel(def->DisplayLabel());
  f->setDisplayWidth(def->DisplayWidth());
  f->setEditMask(def->EditMask());
  f->setFieldKind(def->FieldKind());
  f->setOrigin(def->Origin());
  f->setReadOnly(def->ReadOnly());
  f->setRequired(def->Required());
  // A currency field gets the currency flag in place of a size.
  if (f->dataType() == ftCurrency)
    f->setCurrency(true);
  else
    f->setSize(def->Size());
  f->setVisible(def->Visible());
  if (isNumeric(f->dataType())) {
    f->setDisplayFormat(def->DisplayFormat());
    f->setEditFormat(def->EditFormat());
    if (isBcd(f->dataType())) {
      f->setPrecision(def->DecimalPrecision());
      f->setSize(def->Size());
    }
  } else if (isDateTime(f->dataType())) {
    f->setDisplayFormat(def->DisplayFormat());
  }
  if (def->FieldKind() == fkLookup) bindLookup(def, f);
  // Checked after all size changes. A calculated string field has no server column to take a
  // length from, so size 0 is an error here.
  if (f->fieldKind() == fkCalculated && f->dataType() == ftString && f->size() == 0)
    throw EKvException(QStringLiteral("Błędny rozmiar danych (DataSize = 0) dla FieldType = fkCalculated"));
  hookScriptEvents(def, f);
}

// Pairs fields and definitions by name without regard to case. Flags are only switched on, so
// calling it again is harmless, and a field without a matching definition keeps its settings.
void KvApplyFieldOptions(TKvFields* fields, KvDataSet* ds) {
  if (!fields || !ds) return;
  for (KvField* f : ds->fields()) {
    for (int i = 0; i < fields->Count(); ++i) {
      TKvField* def = fields->Items(i);
      if (def->Name().compare(f->fieldName(), Qt::CaseInsensitive) != 0) continue;
      const auto options = def->Options();
      if (options.testFlag(KvDef::coAfterInsChanged)) f->setServerChangedAfter(KvField::AfterInsert, true);
      if (options.testFlag(KvDef::coAfterUpdChanged)) f->setServerChangedAfter(KvField::AfterUpdate, true);
    }
  }
}
