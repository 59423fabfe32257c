/*
 * Builds a live dataset out of a stored definition and ties it to a connection, a table adapter
 * and an optional script. A query is created, given a connection through AcquireConnection and
 * then passed to Initialize, which assembles the SQL, binds macros and parameters, fills in the
 * write statements and opens it if asked. The setters under "bind target" take settings from a
 * definition. Events then flow from the dataset and its adapter into the script provider, which is
 * shared by the handlers and may be absent. The definition's parameters keep raw pointers into the
 * query, so these links must be cut before their targets are freed.
 */
#include "framework/core/query/TKvQuery.h"
#include "platform/base/KvErrorText.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvNames.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/KvFieldBinding.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/session/TKvConnection.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvMacro.h"
#include "platform/db/dataset/KvAggregate.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/update/KvSchemaAdapter.h"
#include "platform/db/update/KvTableAdapter.h"

#include <QtCore/QUuid>

namespace {
// A query parameter fed by a definition parameter.
class KvQueryParamTarget : public IKvParamTarget {
 public:
  // The query pointer is not owned, so a target must not outlive its query; TKvQuery keeps the
  // targets in m_paramTargets and drops them in unlinkParams.
  KvQueryParamTarget(KvQueryDataSet* q, const QString& name) : m_query(q), m_name(name) {}
  QString ParamName() const override { return m_name; }
  // The cast carries the number across unchanged, so the definition's field types and those of the
  // database layer must keep equal values.
  void SetParamDataType(KvDef::TFieldType type) override { param().setDataType(static_cast<TFieldType>(type)); }
  void SetParamSize(int size) override { param().setSize(size); }
  void SetParamValue(const QVariant& value) override { param().setValue(value); }

 private:
  // Looked up by name on each call rather than kept as a reference, which would dangle if the
  // parameter list were rebuilt after new SQL.
  KvParam& param() { return m_query->paramByName(m_name); }
  KvQueryDataSet* m_query;
  QString m_name;
};

// The requests whose statements go to the update object. arSelect is not among them, because the
// reading statement becomes the query's own SQL.
const TFDUpdateRequest kUpdateRequests[] = {arInsert, arUpdate, arDelete, arFetchRow, arLock, arUnlock};

}  // namespace

// Refuses an empty name, since later lookups and error texts depend on it. The object name is set
// only for a valid identifier, with dots turned into underscores: "A.B" would become "A_B". The
// adapter events can be installed before any script exists because they test m_scripting when they
// fire.
TKvQuery::TKvQuery(QObject* parent, const QString& datasetName) : TKvCustomQuery(parent) {
  if (datasetName.isEmpty()) throw EKvError(QStringLiteral("Brak nazwy źródła danych"));
  m_datasetName = datasetName;
  if (KvIsValidIdent(datasetName)) setObjectName(QString(datasetName).replace(QLatin1Char('.'), QLatin1Char('_')));
  setEmptyStringsAsNull(true);
  installAdapterEvents();
}

TKvQuery::~TKvQuery() {
  // Set first, so that update events raised during the teardown no longer reach the script.
  setDestroying();
  // The definition may outlive this query, so its parameters must let go of the targets before
  // those are destroyed.
  unlinkParams();
  // Closing comes before the script provider is reset, since close events may still call it.
  // Nothing may escape, because an exception leaving a destructor ends the program.
  try {
    if (active()) close();
  } catch (...) {
  }
  m_scripting.reset();
  // Deleted here, while the query and its update adapter are still whole, instead of being left to
  // the QObject base, which removes children after the derived members are gone.
  delete m_internalSchemaAdapter;
  m_internalSchemaAdapter = nullptr;
  releaseConnection();
}

QString TKvQuery::DBProviderGUID() const { return QUuid().toString(QUuid::WithBraces).toUpper(); }

// Creates the provider on first use and keeps it. Without a registered factory the result is null,
// and the next call tries again.
IKvScriptingProvider* TKvQuery::ScriptingProvider() {
  if (!m_scripting) {
    const auto& factory = KvDatasetScriptingProviderFactory();
    if (factory) m_scripting = factory(this);
  }
  return m_scripting.get();
}

IKvScriptingProvider* TKvQuery::GetScriptingProvider() { return ScriptingProvider(); }

void TKvQuery::AcquireConnection(const QString& connectionName, const QString& connectionDefName) {
  // The new connection is acquired before the old one is given up, so a failure here leaves the
  // query with the connection it had.
  KvConnection* c = KvConnectionManager::instance().acquire(connectionName, connectionDefName);
  releaseConnection();
  m_acquired = connectionName;
  setConnection(c);
}

void TKvQuery::releaseConnection() {
  // m_acquired is filled only by AcquireConnection. A connection set from outside leaves it empty
  // and is therefore never handed to the manager here.
  if (m_acquired.isEmpty()) return;
  KvConnection* c = connection();
  try {
    if (active()) close();
  } catch (...) {
  }
  // The query is closed and detached before the manager gets the connection back, as the manager
  // may then dispose of it. The pointer was saved above because connection() is null from here on.
  setConnection(nullptr);
  m_acquired.clear();
  if (c) KvConnectionManager::instance().release(c);
}

// ---- Initialize ----------------------------------------------------------------

void TKvQuery::Initialize(QObject* provider, bool active, TKvDataSet* def,
                          const KvPageLinkCommandList* pageLinkCommands, const QString& queryName,
                          bool recreateFields) {
  if (!def) throw EKvError(QStringLiteral("Brak definicji źródła danych [%1]").arg(m_datasetName));
  m_provider = provider;
  // Event names are registered only on a TKvConnection; other connection types skip this. Clearing
  // first keeps names from an earlier definition from staying registered.
  if (auto* tc = qobject_cast<TKvConnection*>(connection())) {
    tc->ClearEvents();
    for (int i = 0; i < def->Events()->Count(); ++i) tc->RegisterEvent(def->Events()->Items(i)->Name());
  }
  setSchemaDataSet(def);
  // Must come before setSQL, because switching the cached mode clears the SQL text.
  setCachedUpdates(def->CachedUpdates());

  // The statement, narrowed by the page link's Where commands for this data source.
  QStringList wheres;
  if (pageLinkCommands)
    for (const KvPageLinkCommand& c : *pageLinkCommands)
      if (c.kind == plctWhere && c.dataSet == m_datasetName) wheres << c.customWhere;
  QString text;
  // The statement is wrapped as a subquery, so the conditions work on its result columns and need
  // no knowledge of its own WHERE or ORDER BY. Conditions X = 1 and Y = 2 give: SELECT * FROM (
  // statement ) AS "TW" WHERE (X = 1) AND (Y = 2).
  if (!wheres.isEmpty()) text = QStringLiteral("SELECT * FROM ( ");
  TKvStatement* select = nullptr;
  if (!queryName.isEmpty())
    select = qobject_cast<TKvStatement*>(def->Statements()->FindByName(queryName));
  else
    select = def->FindDefaultStatement(arSelect);
  // Reached both when there is no default select and when queryName matches no statement, so the
  // text about a missing default can also mean a wrong name.
  if (!select) RaiseKvError(QStringLiteral("Brak domyślnego zapytania dla źródła danych [%s]"), {m_datasetName});
  text += select->SQLText();
  if (!wheres.isEmpty()) {
    QString condition;
    if (wheres.size() == 1) {
      condition = wheres.first();
    } else {
      QStringList parts;
      // Each condition gets its own parentheses, otherwise an OR inside one would bind more
      // loosely than the joining AND. A single condition needs none.
      for (const QString& w : wheres) parts << QLatin1Char('(') + w + QLatin1Char(')');
      condition = parts.join(QStringLiteral(" AND "));
    }
    text += QStringLiteral(" ) AS \"TW\" WHERE ") + condition;
  }
  setSQL(text);

  def->Macros()->Bind(this);
  // The owner's filter: text the program generated (names checked, values
  // quoted), so it goes in as SQL; this query's copy only, never the definition.
  if (auto* owner = qobject_cast<IKvQueryOwner*>(m_provider.data())) {
    const QString filter = owner->FilterMacroText();
    if (!filter.isEmpty()) {
      const QString name = QString::fromLatin1(kKvFilterMacroName);
      // Done after the definition's macros are bound, so a macro of the same name is overwritten;
      // it is added only when none exists. An empty filter leaves the definition's value in place.
      KvMacro* m = command().macros().findMacro(name);
      if (!m) m = &command().macros().add(name);
      m->setAsRaw(filter);
      m->setTrusted(true);
    }
  }
  // Called for its effect, as the returned text is dropped. It stands between the macros and
  // bindParams so that parameter names are read with the macros already filled in.
  command().preparedSQL();
  bindParams(def);
  if (pageLinkCommands)
    for (const KvPageLinkCommand& c : *pageLinkCommands)
      if (c.kind == plctParam && c.dataSet == m_datasetName) paramByName(c.paramName).setValue(c.value);

  // Only a query without a master dataset creates its own schema adapter. An adapter that already
  // belongs to one keeps it, and a second Initialize reuses the first internal one.
  if (def->UseSchemaAdapter()) {
    if (def->MasterDetailsOptions()->MasterDataSet().isEmpty() && !m_internalSchemaAdapter) {
      m_internalSchemaAdapter = new KvSchemaAdapter(this);
      m_internalSchemaAdapter->setObjectName(QStringLiteral("InternalSchemaAdapter"));
    }
    if (!updateAdapter()->schemaAdapter() && m_internalSchemaAdapter) m_internalSchemaAdapter->add(updateAdapter());
  }

  KvUpdateSQL& u = updateAdapter()->updateSQL();
  for (TFDUpdateRequest request : kUpdateRequests) {
    TKvStatement* st = def->FindDefaultStatement(request);
    // A request without a default statement gets an empty text, so nothing from a previous
    // Initialize remains.
    u.setSQL(request, st ? st->SQLText() : QString());
  }

  def->Bind(this, recreateFields);
  // Follows Bind because the handlers depend on which functions the script has, and precedes
  // opening so that the first scroll and calculated fields already reach them.
  hookScriptEvents();

  if (!active) {
    setActive(false);
    return;
  }
  QString error;
  try {
    // An abort passes through unchanged so that callers can still tell it from an error. Other
    // standard exceptions are rethrown as EKvError with the definition's name, which loses their
    // original type. Both paths first re-enable the controls that opening had disabled.
    setActive(true);
  } catch (const EKvAbort&) {
    restoreOpenControls();
    throw;
  } catch (const std::exception& e) {
    error = kvErrorText(e);
  }
  if (!error.isNull()) {
    restoreOpenControls();
    throw EKvError(QStringLiteral("Podczas otwierania źródła danych [%1] wystąpił błąd [%2]").arg(def->Name(), error));
  }
}

void TKvQuery::bindParams(TKvDataSet* def) {
  // Old links go first, since m_paramTargets is about to be refilled. The list passed to Bind
  // holds plain pointers, while ownership stays with m_paramTargets.
  unlinkParams();
  QList<IKvParamTarget*> targets;
  for (const QString& name : params().names()) {
    m_paramTargets.push_back(std::make_unique<KvQueryParamTarget>(this, name));
    targets << m_paramTargets.back().get();
  }
  m_paramsOf = def;
  def->Params()->Bind(targets);
}

void TKvQuery::unlinkParams() {
  if (m_paramsOf) {
    TKvParams* ps = m_paramsOf->Params();
    for (int i = 0; i < ps->Count(); ++i) {
      TKvParam* p = ps->Items(i);
      // Only links that point to this query's targets are cut; a parameter meanwhile bound to
      // another query keeps its link. This must run before the targets are cleared, or the
      // definition would hold dangling pointers.
      for (const auto& t : m_paramTargets)
        if (p->Param() == t.get()) p->SetParam(nullptr);
    }
  }
  m_paramTargets.clear();
  m_paramsOf = nullptr;
}

void TKvQuery::hookScriptEvents() {
  // The flags record which handlers were installed here, so only those are removed and one
  // assigned from outside survives, unless the script defines a function for the same event and
  // replaces it.
  if (m_hookedAfterScroll) AfterScroll = nullptr;
  if (m_hookedBeforeScroll) BeforeScroll = nullptr;
  if (m_hookedCalcFields) OnCalcFields = nullptr;
  m_hookedAfterScroll = m_hookedBeforeScroll = m_hookedCalcFields = false;
  if (!m_scripting) return;
  if (m_scripting->FindLocal(QStringLiteral("AfterScroll"))) {
    AfterScroll = [this](KvDataSet*) { callScript(QStringLiteral("AfterScroll")); };
    m_hookedAfterScroll = true;
  }
  if (m_scripting->FindLocal(QStringLiteral("BeforeScroll"))) {
    BeforeScroll = [this](KvDataSet*) { callScript(QStringLiteral("BeforeScroll")); };
    m_hookedBeforeScroll = true;
  }
  if (m_scripting->FindLocal(QStringLiteral("OnCalcFields"))) {
    OnCalcFields = [this](KvDataSet*) { callScript(QStringLiteral("OnCalcFields")); };
    m_hookedCalcFields = true;
  }
}

void TKvQuery::callScript(const QString& name, bool veto) {
  // Never creates a provider, so dataset events can call this freely for queries that have no
  // script.
  if (!m_scripting) return;
  m_scripting->CallFunction(name, kvNull(), veto ? KvScriptCallMode::Veto : KvScriptCallMode::CarryOn);
}

void TKvQuery::beforePostChecks() {
  if (updateAdapter()->isOffline()) updateAdapter()->online();
  // The cast yields null for a provider that is absent or is not a query owner, and the post then
  // goes on without its validation.
  if (auto* owner = qobject_cast<IKvQueryOwner*>(m_provider.data())) owner->NotifyBeforePost();
}

void TKvQuery::afterOpenBind() {
  TKvDataSet* def = SchemaDataSet();
  if (!def) return;
  // A definition registered in the schema under the dataset name takes precedence over the one
  // given to Initialize, which serves only when none is registered.
  if (TKvDataSet* named = SchemaInstance()->GetDatasetByName(m_datasetName)) def = named;
  if (constraintsEnabled()) def->Constraints()->Bind(this);
  KvApplyFieldOptions(def->Fields(), this);
}

// ---- adapter events: updates, reconcile, apply -----------------------------------

void TKvQuery::installAdapterEvents() {
  KvTableAdapter* a = updateAdapter();
  a->OnUpdateRecord = [this](KvDataSet*, TFDUpdateRequest request, TFDErrorAction& action, TFDUpdateRowOptions) {
    if (destroying() || !m_scripting || !m_scripting->FindLocal(QStringLiteral("OnUpdateRecord"))) return;
    // The script gets the request, the proposed action and a constant 0, and answers by changing
    // the list. Only the second element is read back; if the list comes back with fewer than two
    // elements, the action stays as it was.
    QVariant args = QVariantList{static_cast<int>(request), static_cast<int>(action), 0};
    m_scripting->CallFunction1(QStringLiteral("OnUpdateRecord"), args);
    const QVariantList back = args.toList();
    if (back.size() > 1) action = static_cast<TFDErrorAction>(back.at(1).toInt());
  };
  a->OnUpdateRecordWanted = [this] {
    // Uses the same condition as the OnUpdateRecord handler above; the two must stay in step, or
    // the adapter would be told wrongly whether the handler has work to do.
    return !destroying() && m_scripting && m_scripting->FindLocal(QStringLiteral("OnUpdateRecord"));
  };
  a->OnReconcileError = [](KvDataSet*, const KvRowError& error, TFDDAptReconcileAction& action) {
    KvTaskDialogSpec spec;
    spec.caption = QStringLiteral("Kavrin");
    spec.type = mtError;
    spec.title = QStringLiteral("Podczas zapisu danych wystąpił błąd. Wybierz jedną z poniższych opcji.");
    spec.text = QStringLiteral(
        "Ten problem może wystąpić z różnych przyczyn, w tym:\r\n- Łączność z siecią została utracona\r\n- Serwer "
        "bazy danych przestał poprawnie działać\r\n- Plik definiujący połączenia nie jest poprawny");
    spec.details = CleanDBErrorText(error.message);
    enum { kSkip = 100, kCancel, kAbort };
    spec.commandButtons = {
        {kSkip, QStringLiteral("Pomiń"),
         QStringLiteral("Pomiń zapis tego rekordu i zignoruj błąd. Możesz skorygować błąd poprzez edytując rekord.")},
        {kCancel, QStringLiteral("Anuluj zmiany"),
         QStringLiteral("Anuluj zmiany dotyczące tego rekordu - wszystkie zmiany od ostatniego zapisu w bieżącym "
                        "rekordzie zostaną utracone.")},
        {kAbort, QStringLiteral("Przerwij"),
         QStringLiteral("Zatrzymaj operację zapisu zmian do bazy danych. Żadne zmiany nie zostaną utracone.")}};
    spec.defaultResult = kSkip;
    switch (KvUiService::instance().taskDialog(spec)) {
      case kCancel:
        action = raCancel;
        break;
      case kAbort:
        action = raAbort;
        break;
      // Every answer other than the cancel and abort buttons skips the row, which leaves its
      // change unsaved without stopping the run.
      default:
        action = raSkip;
        break;
    }
  };
  // Locks are checked before anything is written, and a lost one refuses the whole run by an
  // exception. Afterwards only the holds of rows no longer pending are released, so rows that
  // failed stay locked. That happens before the script call, so a failing script cannot keep them.
  a->BeforeApplyUpdates = [this](KvDataSet*) { checkLostLocks(KvLockHoldKind::Pending); };
  a->AfterApplyUpdates = [this](KvDataSet*, int errors) {
    releasePendingHolds(false);
    if (m_scripting) m_scripting->CallFunction(QStringLiteral("AfterApplyUpdates"), QVariantList{errors});
  };
}

int TKvQuery::ApplyUpdates(int maxErrors) {
  // When the adapter belongs to a schema adapter, the call goes to that one, so it can also write
  // the rows of other adapters in the group.
  if (KvSchemaAdapter* s = updateAdapter()->schemaAdapter()) return s->applyUpdates(maxErrors);
  return updateAdapter()->applyUpdates(maxErrors);
}

QString TKvQuery::GetLastErrors() {
  QString out;
  QList<int> rows = updateAdapter()->rowErrors().keys();
  // Sorted so that messages appear in ascending row order. Each one is preceded by a line break,
  // so errors A and B give "\r\nA\r\nB", and no errors give an empty result.
  std::sort(rows.begin(), rows.end());
  for (int row : rows) out += QStringLiteral("\r\n") + CleanDBErrorText(updateAdapter()->rowErrors().value(row).message);
  return out;
}

void TKvQuery::CancelUpdates() {
  updateAdapter()->cancelUpdates();
  // No change is pending any more, so all pending holds go, unlike after an apply, where unsaved
  // rows keep theirs.
  releasePendingHolds(true);
}

void TKvQuery::ForceCancel() {
  // The flag covers this one cancel. It is reset on failure too, otherwise a later ordinary cancel
  // would also count as forced.
  setForceCancel(true);
  try {
    cancel();
  } catch (...) {
    setForceCancel(false);
    throw;
  }
  setForceCancel(false);
}

// ---- bind target ---------------------------------------------------------------

bool TKvQuery::SetScript(const QString& script) {
  IKvScriptingProvider* p = ScriptingProvider();
  // False tells the caller that no provider is available and the script was not taken.
  if (!p) return false;
  p->SetScript(script);
  return true;
}

void TKvQuery::SetUpdateOptions(const KvBindUpdateOptions& u) {
  KvUpdateOptions& o = updateAdapter()->options();
  o.readOnly = u.readOnly;
  o.generatorName = u.generatorName;
  o.fetchGeneratorsPoint = u.fetchGeneratorsPoint;
  o.lockMode = u.lockMode;
  o.updateMode = u.updateMode;
  o.updateNonBaseFields = u.updateNonBaseFields;
  o.refreshMode = u.refreshMode;
  o.countUpdatedRecords = u.countUpdatedRecords;
  o.updateTableName = u.updateTableName;
  o.setFastUpdates(u.fastUpdates);
  // Read-only is set twice on purpose: the adapter option governs writing, and this one the
  // dataset itself.
  setReadOnly(u.readOnly);
}

void TKvQuery::SetFetchOptions(KvDb::TFDFetchMode mode, KvDb::TFDRecordCountMode recordCountMode) {
  fetchOptions().mode = mode;
  fetchOptions().recordCountMode = recordCountMode;
}

void TKvQuery::SetCmdExecMode(KvDef::TFDStanAsyncMode mode) {
  command().setExecMode(static_cast<TFDStanAsyncMode>(mode));
}

void TKvQuery::ClearConstraints() { constraints().clear(); }
void TKvQuery::SetConstraintsEnabled(bool enabled) { setConstraintsEnabled(enabled); }

void TKvQuery::AddCheckConstraint(const QString& name, const QString& expression, const QString& errorMessage,
                                  KvDb::TFDDatSCheckTime checkTime) {
  // The first constraint with a given name wins and a repeat is ignored. Unnamed ones cannot be
  // matched, so they are appended every time.
  for (const KvRecordConstraint& c : std::as_const(constraints()))
    if (!name.isEmpty() && c.name == name) return;
  constraints().append(KvRecordConstraint{name, expression, errorMessage, checkTime});
}

void TKvQuery::CreateFields(TKvFields* fields) { KvCreateFields(fields, this); }
void TKvQuery::SetIndexFieldNames(const QString& names) { setIndexFieldNames(names); }
void TKvQuery::ClearAggregates() { clearAggregates(); }
void TKvQuery::SetAggregatesActive(bool a) { setAggregatesActive(a); }

void TKvQuery::AddAggregate(const QString& name, const QString& expression, int groupingLevel, const QString&) {
  // The last argument is not used; the aggregate is defined by its name, expression and grouping
  // level alone.
  addAggregate(name, expression, groupingLevel);
}

void TKvQuery::ClearMacros() { command().macros().clear(); }

void TKvQuery::AddMacro(const QString& name, KvDef::TFDMacroDataType dataType, const QVariant& value, bool hasValue,
                        bool trusted) {
  // Without hasValue the macro is still added, but with a null value, so its name is known and can
  // be filled later.
  command().macros().add(name, static_cast<TFDMacroDataType>(dataType), hasValue ? value : QVariant()).setTrusted(trusted);
}

// ---- creation for a data source ----------------------------------------------

QString KvDataSourceConnectionName(const TKvDataSet* def, const QString& connectionName) {
  // With definition name D, connection name P gives "P_D", while an empty name gives
  // "KVMAINCONNECTION_D". A cacheable definition always uses the main name, whatever the caller
  // passed. The suffix keeps different connection definitions apart under one name.
  const QString defName = def ? def->ConnectionDefName() : QString();
  if (connectionName.isEmpty() || (def && def->Cacheable()))
    return QStringLiteral("KVMAINCONNECTION_") + defName;
  return connectionName + QLatin1Char('_') + defName;
}

std::unique_ptr<TKvQuery> KvCreateDataSourceQuery(const QString& dataSetName, const QString& queryName,
                                                  const QString& connectionName, bool active) {
  (void)queryName;
  TKvDataSet* def = SchemaInstance()->GetDatasetByName(dataSetName);
  // An unknown data source gives a null result, not an exception, so callers must test it.
  if (!def) return nullptr;
  auto q = std::make_unique<TKvQuery>(nullptr, dataSetName);
  q->AcquireConnection(KvDataSourceConnectionName(def, connectionName), def->ConnectionDefName());
  // The active flag only selects blocking execution here. The returned query is neither
  // initialized nor open; the caller owns it and still has to call Initialize.
  if (active) q->command().setExecMode(amBlocking);
  return q;
}
