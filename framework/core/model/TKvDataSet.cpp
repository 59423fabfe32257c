/*
 * Keeps a dataset definition together: it copies one definition into another, tells which
 * properties are worth storing, moves them through XML files and pushes them onto a query. Edits
 * reach MarkModified, where the schema or a running Assign can hold back the modified mark.
 * TKvDatasets searches the definitions in memory first and calls the loader on a miss, inside a
 * KvSchemaLoading scope. The loader and the table check are static hooks, so replacing one affects
 * every definition in the process.
 */
#include "framework/core/model/TKvDataSet.h"

#include "framework/core/persistence/KvDefinitionPersistence.h"

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvText.h"
#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/KvDataSetParts.h"
#include "framework/core/model/KvNames.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvParam.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaProperty>
#include <QtCore/QSaveFile>

namespace {

// A function-local static is built on first use, whatever the order in which other files
// initialise. It starts empty, so callers test it before calling.
TKvDataSet::TableCheck& tableCheck() {
  static TKvDataSet::TableCheck c;
  return c;
}

// The definition table's readers until something else is installed.
TKvDatasets::Loader& datasetLoader() {
  // The order must follow the members of Loader: by name, by id, by GUID.
  static TKvDatasets::Loader l{KvReadDataSetByName, KvReadDataSetById, KvReadDataSetByGuid};
  return l;
}

const QString kFileFilter = QStringLiteral("(*.xml)|*.XML");

// Delphi's Trim: blanks and control characters off both ends.
QString trimControls(const QString& s) {
  // For " ab\n" b stops at 1 and e at 3, which gives "ab"; text made of blanks only ends with b ==
  // e and gives an empty string. Unlike trimmed(), this also drops control characters such as NUL.
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= 0x20) ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

}  // namespace

// Each part receives this while later members are still uninitialised, so the constructor of a
// part may keep the pointer but must not call back through it.
TKvDataSet::TKvDataSet()
    : advisoryLockOptions_(new TKvAdvisoryLockOptions(this)),
      updateOptions_(new TKvUpdateOptions(this)),
      aggregates_(new TKvAggregates(this)),
      constraints_(new TKvConstraints(this)),
      indexes_(new TKvIndexes(this)),
      statements_(new TKvStatements(this)),
      fields_(new TKvFields(this)),
      macros_(new TKvMacros(this)),
      params_(new TKvParams(this)),
      businessObjectOptions_(new TKvBusinessObjectOptions(this)),
      listenNotifyOptions_(new TKvListenNotifyOptions(this)),
      masterDetailsOptions_(new TKvMasterDetailsOptions(this)),
      events_(new TKvEvents(this)),
      variables_(new TKvVariables(this)) {}

TKvDataSet::~TKvDataSet() {
  // Owned lists go before the item itself, while it is still a definition.
  delete fields_;
  fields_ = nullptr;
}

void TKvDataSet::MarkModified() {
  const TKvSchema* schema = SchemaIfAlive();
  // Needs a living schema that permits marking and no Assign in progress. It can only set the
  // mark; clearing it takes SetModified(false).
  if (schema && schema->CanMarkModified() && !loading_) modified_ = true;
}

// The refresh and update modes are kept in updateOptions_ alone; these four accessors forward to
// it, so there is no second copy to keep in step.
KvUpd::TFDRefreshMode TKvDataSet::RefreshMode() const { return updateOptions_->RefreshMode(); }

void TKvDataSet::SetRefreshMode(KvUpd::TFDRefreshMode value) { updateOptions_->SetRefreshMode(value); }

KvUpd::TUpdateMode TKvDataSet::UpdateMode() const { return updateOptions_->UpdateMode(); }

void TKvDataSet::SetUpdateMode(KvUpd::TUpdateMode value) { updateOptions_->SetUpdateMode(value); }

void TKvDataSet::SetScriptCode(const QStringList& lines) {
  scriptCode_ = lines;
  MarkModified();
}

void TKvDataSet::SetUpdateTableName(const QString& value) {
  if (value == updateTableName_) return;
  const TKvSchema* schema = SchemaIfAlive();
  // An empty name is let through while the schema is loading. Without a schema the refusal still
  // applies, because only a schema that is loading lifts it.
  if (value.isEmpty() && !(schema && schema->IsLoading()) && advisoryLockOptions_->Active())
    throw EKvError(QStringLiteral(
        "Nie można wyczyścić właściowści UpdateTableName jeżeli włączone są FDvisoryLocks"));
  if (schema && schema->IsDesigning() && !value.isEmpty() && tableCheck()) {
    bool missing = false;
    try {
      // Only EKvError and its descendants count as a missing table; another exception leaves the
      // method here, before the new name is stored.
      tableCheck()(value);
    } catch (const EKvError&) {
      missing = true;
    }
    // The message is shown outside the handler: it may pump events.
    if (missing)
      KvUiService::instance().showInfo(
          QStringLiteral("Tabela nie istnieje [%1]. Podaj wartość jako schemat.tabela").arg(value));
  }
  updateTableName_ = value;
  MarkModified();
}

void TKvDataSet::SetName(const QString& value) {
  if (value == Name()) return;
  // The base call comes first, so if it throws, the definition is not marked as modified.
  TKvListenersCollectionItem::SetName(value);
  MarkModified();
}

void TKvDataSet::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvDataSet*>(source);
  if (!s) return;  // nothing happens for another class
  TCollection* c = Collection();
  if (c) c->BeginUpdate();
  // Keeps the setters below from marking this definition as modified; a caller that wants the mark
  // after a copy has to set it itself.
  loading_ = true;
  try {
    // Two items of one list never get the same name by assignment.
    if (s->Collection() != Collection()) SetName(s->Name());
    advisoryLockOptions_->Assign(s->advisoryLockOptions_);
    listenNotifyOptions_->Assign(s->listenNotifyOptions_);
    businessObjectOptions_->Assign(s->businessObjectOptions_);
    masterDetailsOptions_->Assign(s->masterDetailsOptions_);
    updateOptions_->Assign(s->updateOptions_);

    SetAggregatesEnabled(s->AggregatesEnabled());
    SetCacheable(s->Cacheable());
    SetCachedUpdates(s->CachedUpdates());
    // A copy runs its statements the way its source does.
    SetCmdExecMode(s->CmdExecMode());
    SetConstraintsEnabled(s->ConstraintsEnabled());
    SetCountUpdatedRecords(s->CountUpdatedRecords());
    eventName_ = s->eventName_;
    SetFieldEventsEnabled(s->FieldEventsEnabled());
    SetFetchGeneratorsPoint(s->FetchGeneratorsPoint());
    SetFetchMode(s->FetchMode());
    SetGeneratorName(s->GeneratorName());
    SetIndexFieldNames(s->IndexFieldNames());
    SetReadOnly(s->ReadOnly());
    SetRecordCountMode(s->RecordCountMode());
    SetRefreshMode(s->RefreshMode());
    SetScriptCode(scriptCode_ + s->scriptCode_);
    SetSearchFields(s->SearchFields());
    SetUpdateMode(s->UpdateMode());
    SetUpdateNonBaseFields(s->UpdateNonBaseFields());
    // Comes after the lock options were copied, so the refusal of an empty name is judged by the
    // options this definition has just received.
    SetUpdateTableName(s->UpdateTableName());
    SetUseSchemaAdapter(s->UseSchemaAdapter());
    SetUseStandardPermissions(s->UseStandardPermissions());

    // The lists are emptied and refilled with new items in source order, so the two definitions
    // share no item objects.
    aggregates_->Clear();
    for (int i = 0; i < s->aggregates_->Count(); ++i) {
      const TKvAggregate* a = s->aggregates_->Items(i);
      TKvAggregate* n = aggregates_->Add();
      n->SetActive(a->Active());
      n->SetExpression(a->Expression());
      n->SetGroupingLevel(a->GroupingLevel());
      n->SetIndexName(a->IndexName());
      n->SetName(a->Name());
    }
    constraints_->Clear();
    for (int i = 0; i < s->constraints_->Count(); ++i) {
      const TKvConstraint* a = s->constraints_->Items(i);
      TKvConstraint* n = constraints_->Add();
      n->SetEnabled(a->Enabled());
      n->SetCustomConstraint(a->CustomConstraint());
      n->SetErrorMessage(a->ErrorMessage());
      n->SetImportedConstraint(a->ImportedConstraint());
      n->SetName(a->Name());
    }
    events_->Clear();
    for (int i = 0; i < s->events_->Count(); ++i) events_->Add()->SetName(s->events_->Items(i)->Name());
    macros_->Clear();
    for (int i = 0; i < s->macros_->Count(); ++i) {
      const TKvMacro* a = s->macros_->Items(i);
      TKvMacro* n = macros_->Add();
      n->SetName(a->Name());
      n->SetDataType(a->DataType());
      n->SetValue(a->Value());
      n->SetVariableEnabled(a->VariableEnabled());
      n->SetVariableValue(a->VariableValue());
      n->SetTrustedText(a->TrustedText());
    }
    statements_->Clear();
    for (int i = 0; i < s->statements_->Count(); ++i) statements_->Add()->Assign(s->statements_->Items(i));
    // The schema's variables of this definition (those in memory), not the
    // source's own list.
    variables_->Clear();
    TKvVariables* global = KvSchemaVariables();
    // Without a schema list the loop does not run, and variables_ stays empty.
    for (int i = 0; global && i < global->Count(); ++i) {
      TKvVariable* v = global->Items(i);
      // Compares with the name of this definition. After a copy from another list that is the
      // source's name; within one list the name was not copied, so the variables of the target are
      // taken, not those of the source.
      if (!KvSameName(v->Dataset(), Name())) continue;
      TKvVariable* n = variables_->Add();
      n->SetName(v->Name());
      n->SetScript(v->Script());
      n->SetVarType(v->VarType());
      n->SetDataset(v->Dataset());
      // The value is read only when the source variable has one; otherwise the new variable keeps
      // its initial state.
      if (v->Assigned()) n->SetValue(v->StoredValue());
    }
    params_->Clear();
    for (int i = 0; i < s->params_->Count(); ++i) {
      const TKvParam* a = s->params_->Items(i);
      TKvParam* n = params_->Add();
      n->SetName(a->Name());
      n->SetDataType(a->DataType());
      n->SetSize(a->Size());
      n->SetVariable(a->Variable());
    }
    fields_->Clear();
    for (int i = 0; i < s->fields_->Count(); ++i) fields_->Add()->Assign(s->fields_->Items(i));
  } catch (...) {
    // Undoes the flag and the update bracket as the normal path does, then passes the exception
    // on. Whatever was copied before it stays copied, so the definition may be a mixture of old
    // and new.
    loading_ = false;
    if (c) c->EndUpdate();
    throw;
  }
  loading_ = false;
  if (c) c->EndUpdate();
}

bool TKvDataSet::IsStored(const QMetaProperty& property) const {
  // Matches the published property names as text. A property renamed in the header but not here
  // would fall through to the final true and be stored even when empty.
  const QByteArray n(property.name());
  if (n == "Aggregates") return aggregates_->Count() > 0;
  if (n == "Constraints") return constraints_->Count() > 0;
  if (n == "Events") return events_->Count() > 0;
  if (n == "Fields") return fields_->Count() > 0;
  if (n == "Indexes") return indexes_->Count() > 0;
  if (n == "Macros") return macros_->Count() > 0;
  if (n == "Params") return params_->Count() > 0;
  if (n == "Statements") return statements_->Count() > 0;
  if (n == "Variables") return variables_->Count() > 0;
  if (n == "MasterDetailsOptions") return masterDetailsOptions_->HasLink();
  if (n == "ScriptCode") {
    return KvScriptIsPresent(KvStringsText(scriptCode_));
  }
  if (n == "SearchFields") return !searchFields_.isEmpty();
  if (n == "UpdateTableName") return !updateTableName_.isEmpty();
  return true;
}

TKvStatement* TKvDataSet::FindDefaultStatement(TFDActionRequest request) const {
  return statements_->FindDefault(request);
}

TKvStatement* TKvDataSet::FindAllStatement() const { return statements_->FindAll(); }

QString TKvDataSet::GetMaxStatementTitle() const {
  QString best;
  for (int i = 0; i < statements_->Count(); ++i) {
    const TKvStatement* s = statements_->Items(i);
    // Picks the longest title, not the last in alphabetical order, among active selects that are
    // not marked All. The strict comparison keeps the first of equals: lengths 4, 9, 9 give the
    // second title. With no match the result is empty.
    if (s->Active() && s->CommandType() == KvUpd::arSelect && !s->All() && s->Title().size() > best.size())
      best = s->Title();
  }
  return best;
}

QString TKvDataSet::GetUpdateTableName() const {
  if (updateTableName_.isEmpty()) throw EKvError(QStringLiteral("Uzupełnij UpdateTableName"));
  return updateTableName_;
}

QString TKvDataSet::GetKeyFieldNames() const {
  QStringList names;
  for (int i = 0; i < fields_->Count(); ++i)
    if (fields_->Items(i)->ProviderFlags().testFlag(KvDef::pfInKey)) names << fields_->Items(i)->Name();
  // With ID and POS as key fields among ID, NAME, POS the result is "ID;POS"; without key fields
  // it is empty.
  return names.join(QLatin1Char(';'));
}

bool TKvDataSet::SaveToFile() {
  QString file = KvUiService::instance().saveFileName(QString(), kFileFilter, Name() + QStringLiteral(".xml"));
  // False means that no file was chosen; failures are raised as EKvError.
  if (file.isEmpty()) return false;
  // "orders" becomes "orders.xml", while "orders.v2" is kept because it already has a suffix.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xml");
  // Written aside and renamed, so a failed save leaves the old file whole.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly))
    throw EKvError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(file, out.errorString()));
  TKvXMLStreamer streamer(nullptr, {QStringLiteral("owner"), QStringLiteral("count")});
  streamer.Serialize(this, &out, KvStreamMode::WaitWindow);
  // QSaveFile remembers an earlier write error and refuses to commit, so errors met while
  // serializing also surface here.
  if (!out.commit()) throw EKvError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(file, out.errorString()));
  return true;
}

bool TKvDataSet::LoadFromFile() {
  KvSchemaLoading loading;
  // Whatever happens, the definition counts as a new, unsaved one.
  struct MarkNew {
    TKvDataSet* ds;
    ~MarkNew() {
      // Runs on every way out, after Deserialize, so an Idx read from the file is replaced too.
      // Both members are written directly, because MarkModified would leave the decision to the
      // schema.
      ds->idx_ = -1;
      ds->modified_ = true;
    }
  } markNew{this};
  const QString file = KvUiService::instance().openFileName(QString(), kFileFilter);
  if (file.isEmpty()) return false;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly))
    throw EKvError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(file, in.errorString()));
  TKvXMLStreamer streamer(nullptr, {QStringLiteral("owner"), QStringLiteral("count")});
  streamer.Deserialize(this, &in, KvStreamMode::WaitWindow);
  return true;
}

void TKvDataSet::Bind(IKvDataSetBindTarget* target, bool recreateFields) {
  if (!target) throw EKvError(QStringLiteral("Brak zbioru danych do powiązania"));
  // Script, update, fetch and execution settings go only to a target that reports itself as a Kv
  // query; other targets receive just the constraint, field, index and aggregate settings further
  // down.
  if (target->IsKvQuery()) {
    const QString script = KvStringsText(scriptCode_);
    QString compact = trimControls(script);
    // Detects the empty script frame: "begin\r\nend.\r\n" is trimmed, loses its inner line break
    // and becomes "beginend.", which is not passed on. The test is case-sensitive and keeps inner
    // blanks, so "begin\r\n  end." does go to the target, in its original form.
    compact.remove(QStringLiteral("\r\n"));
    if (KvScriptIsPresent(script) && compact != QLatin1String("beginend."))
      target->SetScript(script);
    KvBindUpdateOptions u;
    u.readOnly = readOnly_;
    u.generatorName = generatorName_;
    u.fastUpdates = updateOptions_->FastUpdates();
    u.fetchGeneratorsPoint = fetchGeneratorsPoint_;
    u.lockMode = updateOptions_->LockMode();
    u.updateMode = updateOptions_->UpdateMode();
    u.updateNonBaseFields = updateNonBaseFields_;
    u.refreshMode = updateOptions_->RefreshMode();
    u.countUpdatedRecords = countUpdatedRecords_;
    // Takes the member and not GetUpdateTableName(), which would raise an error for a definition
    // without an update table.
    u.updateTableName = updateTableName_;
    target->SetUpdateOptions(u);
    target->SetFetchOptions(fetchMode_, recordCountMode_);
    target->SetCmdExecMode(cmdExecMode_);
  }
  target->ClearConstraints();
  target->SetConstraintsEnabled(constraintsEnabled_);
  // Recreated fields come before the index field names that refer to them; otherwise the target
  // keeps the fields it has.
  if (recreateFields) target->CreateFields(fields_);
  target->SetIndexFieldNames(indexFieldNames_);
  // Cleared before aggregates_->Bind, so binding the same target again does not start with the
  // aggregates of the previous time.
  target->ClearAggregates();
  target->SetAggregatesActive(aggregatesEnabled_);
  aggregates_->Bind(target);
}

// An empty function switches the check off.
void TKvDataSet::SetTableCheck(TableCheck check) { tableCheck() = std::move(check); }

// ---- TKvDatasets -------------------------------------------------------------------

TKvDatasets::TKvDatasets(QObject* owner)
    : TKvCollection(owner, &TKvDataSet::staticMetaObject, FactoryOf<TKvDataSet>()) {}

template <class F>
TKvDataSet* TKvDatasets::load(F&& read) {
  // The guard lives until read returns or throws, so the loading state ends on both paths.
  KvSchemaLoading loading;
  return read();
}

TKvCollectionItem* TKvDatasets::FindByName(const QString& name) {
  // A lookup by name can therefore read the database and add to the list. To ask only about what
  // is in memory, use IndexOf, which does not go through the loader.
  if (TKvCollectionItem* found = TKvCollection::FindByName(name)) return found;
  if (!datasetLoader().byName) return nullptr;
  return load([&] { return datasetLoader().byName(*this, name); });
}

TKvDataSet* TKvDatasets::GetByID(int id) {
  // Definitions not yet saved share the default Idx -1, so -1 does not identify a single one.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Idx() == id) return Items(i);
  if (!datasetLoader().byId) return nullptr;
  return load([&] { return datasetLoader().byId(*this, id); });
}

QString TKvDatasets::NormalizeGUID(const QString& guid) {
  QString t = guid.trimmed();
  // Strips at most one brace from each end and puts both back, so "abc" and "{abc}" both give
  // "{ABC}". The content is not checked: empty text gives "{}", where KvStringToGUID would throw.
  if (t.startsWith(QLatin1Char('{'))) t.remove(0, 1);
  if (t.endsWith(QLatin1Char('}'))) t.chop(1);
  return QLatin1Char('{') + t.toUpper() + QLatin1Char('}');
}

TKvDataSet* TKvDatasets::GetByGUID(const QString& guid) {
  const QString key = NormalizeGUID(guid);
  // The comparison is exact, so a definition is found in memory only if its stored GUID is already
  // braced and upper case.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->BusinessObjectOptions()->GUID() == key) return Items(i);
  if (!datasetLoader().byGuid) return nullptr;
  return load([&] { return datasetLoader().byGuid(*this, key); });
}

// Replaces all three readers at once. One left empty does not fall back to the default reader: a
// miss of that kind then returns nullptr.
void TKvDatasets::SetLoader(Loader loader) { datasetLoader() = std::move(loader); }

bool TKvDataSet::SaveToRDBMS() { return KvSaveDataSet(*this); }
