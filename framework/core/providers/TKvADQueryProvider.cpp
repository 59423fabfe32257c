/*
 * Implements the provider operations over a TKvQuery that the provider owns, mostly by forwarding
 * to that query or to its table adapter. The constructor creates the query, initializes it from
 * the schema definition and applies filter and sort; later calls reach it through Query(). A
 * relation links the table adapters of master and detail, and ApplyUpdates walks the query with
 * its details as one tree and writes them together. Rebuild, Refresh and RefreshRecordEx bracket
 * their work with control or observer calls that are balanced on exceptions too.
 */
#include "framework/core/providers/TKvADQueryProvider.h"
#include "platform/base/KvErrorText.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "framework/core/routines/KvUtils.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/update/KvSchemaAdapter.h"
#include "platform/db/update/KvTableAdapter.h"

namespace {
// The query, then depth first the detail datasets of each.
void collectTree(KvDataSet* ds, QList<KvDataSet*>& out) {
  // The contains test ends the recursion when a dataset is reached a second time, so a shared or
  // circular detail is listed once. Adding a dataset before its details puts masters ahead of
  // their details.
  if (!ds || out.contains(ds)) return;
  out << ds;
  if (auto* q = qobject_cast<TKvCustomQuery*>(ds))
    for (KvDataSet* d : q->detailDataSets()) collectTree(d, out);
}

// Switches refresh-delete and count-updated-records on for a scope.
class RefreshOptions {
 public:
  // Remembers both options before switching them on. A null query leaves the adapter null, and the
  // scope then changes nothing.
  explicit RefreshOptions(TKvQuery* q) : m_adapter(q ? q->updateAdapter() : nullptr) {
    if (!m_adapter) return;
    m_refreshDelete = m_adapter->options().refreshDelete;
    m_count = m_adapter->options().countUpdatedRecords;
    m_adapter->options().refreshDelete = true;
    m_adapter->options().countUpdatedRecords = true;
  }
  // Puts the remembered values back however the scope ends, exceptions included. The adapter is
  // only borrowed, so the query must outlive this object.
  ~RefreshOptions() {
    if (!m_adapter) return;
    m_adapter->options().refreshDelete = m_refreshDelete;
    m_adapter->options().countUpdatedRecords = m_count;
  }
  RefreshOptions(const RefreshOptions&) = delete;
  RefreshOptions& operator=(const RefreshOptions&) = delete;

 private:
  KvTableAdapter* m_adapter;
  bool m_refreshDelete = true, m_count = true;
};
}  // namespace

TKvADQueryProvider::TKvADQueryProvider(const QString& dataSetName, const QString& queryName,
                                       const QString& connectionName, const KvPageLinkCommandList* pageLinkCommands,
                                       bool active, QObject* parent)
    : TKvCustomProvider(dataSetName, queryName, parent) {
  std::unique_ptr<TKvQuery> q = KvCreateDataSourceQuery(dataSetName, queryName, connectionName, active);
  if (!q) throw EKvException(QStringLiteral("nie znaleziono źródła danych [") + dataSetName + QLatin1Char(']'));
  // The dataset has to be in place before DoInitialize, which reaches it through Query(). If a
  // later step throws, the base class already owns the query and releases it.
  SetDataSet(std::move(q));
  DoInitialize(pageLinkCommands, active);
  ApplyFilterAndSort();
}

TKvADQueryProvider::~TKvADQueryProvider() = default;

// The cast is unchecked: it relies on the constructor having stored a TKvQuery with SetDataSet.
// Replacing the dataset by another type would break the methods that call this.
TKvQuery* TKvADQueryProvider::Query() const { return static_cast<TKvQuery*>(DataSet()); }

void TKvADQueryProvider::DoAddRelation(TKvCustomProvider* masterProvider) {
  TKvQuery* q = Query();
  // An adapter that already belongs to a schema adapter keeps its present link, and the checks
  // below are not run again.
  if (q->updateAdapter()->schemaAdapter()) return;
  TKvDataSet* def = SchemaDataSet();
  if (!def) return;
  // A detail must define its own sort fields and at least one parameter; both are checked before
  // anything is linked, so a refusal here leaves the adapters untouched.
  if (def->IndexFieldNames().trimmed().isEmpty())
    RaiseKvError(QStringLiteral("DetailDataset.IndexFieldNames = ', DS [%s]"), {def->Name()});
  if (def->Params()->Count() == 0)
    RaiseKvError(QStringLiteral("Brak zdefiniownaego parametru w DetailDataset łączącego z MasterDatasetem, DS [%s]"),
                 {def->Name()});
  // The base compares the caching flags of the two definitions and raises when they differ, so
  // from here on master and detail agree on them.
  TKvCustomProvider::DoAddRelation(masterProvider);
  auto* masterQuery = qobject_cast<TKvQuery*>(masterProvider->DataSet());
  const QString masterName =
      masterProvider->SchemaDataSet() ? masterProvider->SchemaDataSet()->Name() : masterProvider->DataSetName();
  if (!masterQuery) RaiseKvError(QStringLiteral("AMasterProvider.DataSet = nil, DS [%s]"), {masterName});

  TKvMasterDetailsOptions* md = def->MasterDetailsOptions();
  KvMasterLink link;
  if (!md->MasterFields().trimmed().isEmpty()) {
    link.masterFields = md->MasterFields();
  } else {
    // Without master fields the parameters take the master fields of their names.
    QStringList names;
    // Parameters named ID and YEAR give the master fields "ID;YEAR", in parameter order.
    for (int i = 0; i < def->Params()->Count(); ++i) names << def->Params()->Items(i)->Name();
    link.masterFields = names.join(QLatin1Char(';'));
  }
  if (!md->DetailFields().trimmed().isEmpty()) link.detailFields = md->DetailFields();
  link.detailDelay = md->DetailDelay();
  KvSchemaAdapter* schema = nullptr;
  // Only a detail with both cached updates and a schema adapter in its definition joins the
  // master's schema adapter. The master must therefore have its own by now, which means relating
  // providers from the top of the hierarchy downwards.
  if (def->CachedUpdates() && def->UseSchemaAdapter()) {
    link.serverCascade = md->DetailServerCascade();
    schema = masterQuery->updateAdapter()->schemaAdapter();
    if (!schema) RaiseKvError(QStringLiteral("AMasterProvider.DataSet,SchemaAdapter = nil, DS [%s]"), {masterName});
  }
  q->updateAdapter()->setMaster(masterQuery->updateAdapter(), link);
  if (schema) schema->add(q->updateAdapter());
  ApplyFilterAndSort();
}

void TKvADQueryProvider::DoInitialize(const KvPageLinkCommandList* pageLinkCommands, bool active) {
  TKvCustomProvider::DoInitialize(pageLinkCommands, active);
  // The base call must come first, because it looks up the definition that SchemaDataSet() hands
  // to the query here.
  Query()->Initialize(this, active, SchemaDataSet(), pageLinkCommands, QueryName(), true);
  if (active) RefreshFilter();
}

// Copies the provider's filter and sort order to the dataset. An empty filter expression also
// switches filtering off, and an empty sort order is passed on as it is, clearing the index
// fields.
void TKvADQueryProvider::ApplyFilterAndSort() {
  KvDataSet* ds = DataSet();
  if (!ds) return;
  const QString filter = Filters()->GetFilterExpression();
  ds->setFilterOptions(foCaseInsensitive);
  ds->setFilter(filter);
  ds->setFiltered(!filter.isEmpty());
  ds->setIndexFieldNames(SortIndexFieldNames());
}

int TKvADQueryProvider::ApplyUpdates() {
  QList<KvDataSet*> tree;
  collectTree(Query(), tree);
  // Every dataset of the tree goes to browse mode before the apply starts, so an exception raised
  // here leaves the database untouched.
  for (KvDataSet* ds : tree) ds->checkBrowseMode();
  KvConnection* conn = Query()->connection();
  if (!conn) throw EKvException(QStringLiteral("Brak połączenia z bazą danych"));
  const QString head = QStringLiteral("Wystąpił błąd. Zmiany nie zostały zapisane do bazy danych\r\n");
  // The apply is its own transaction (or joins a caller's): it ends before the
  // saving-error dialog and the after-apply script run, so nothing another data
  // source writes on the shared connection meanwhile can be rolled back with it.
  // Rows count as saved only when the outermost transaction commits.
  int errors = 0;
  // Stays null unless the generic handler below fills it, so the isNull test tells whether the
  // apply threw.
  QString failure;
  try {
    if (KvSchemaAdapter* schema = Query()->updateAdapter()->schemaAdapter()) {
      errors = schema->applyUpdates(0);
    } else {
      // Without a schema adapter every cached dataset of the tree applies its
      // own changes, in the one transaction, stopping at the first error.
      QList<KvTableAdapter*> adapters;
      for (KvDataSet* ds : tree)
        if (auto* q = qobject_cast<TKvCustomQuery*>(ds); q && q->cachedUpdates()) adapters << q->updateAdapter();
      errors = KvTableAdapter::applyTogether(adapters, 0);
    }
  } catch (const EKvAbort&) {
    // These two pass through unchanged; as the more specific handlers they must stand before the
    // std::exception one, which would otherwise reword them.
    throw;
  } catch (const EKvException&) {
    throw;
  } catch (const std::exception& e) {
    // A failing COMMIT, a lost connection, a refused apply: the changes stay
    // pending and the user is told, with the server's text.
    failure = DBErrorMessage(e);
  }
  if (!failure.isNull()) throw EKvException(head + failure);
  // Here the apply returned normally but counted row errors. The message gathers the last errors
  // of the whole tree, since the failing row may belong to a detail.
  if (errors) {
    QString message = head;
    for (KvDataSet* ds : tree)
      if (auto* q = qobject_cast<TKvQuery*>(ds)) message += q->GetLastErrors() + QStringLiteral("\r\n");
    // Rolled back; the rows keep their cached changes.
    throw EKvException(message);
  }
  // Errors were thrown above, so the value returned here is 0.
  return errors;
}

// Cancels the details before the own rows. The first detail that fails has its error shown and
// ends the loop, but the own rows are still cancelled.
void TKvADQueryProvider::CancelUpdates() {
  for (KvDataSet* d : Query()->detailDataSets()) {
    auto* q = qobject_cast<TKvQuery*>(d);
    if (!q) continue;
    QString error;
    try {
      q->CancelUpdates();
    } catch (const std::exception& e) {
      error = kvErrorText(e);
    }
    if (!error.isNull()) {
      KvUiService::instance().showError(error);
      break;
    }
  }
  // Cancel drops the row being edited; cached changes are cancelled afterwards, and only when the
  // adapter counts some.
  Cancel();
  if (Query()->updateAdapter()->changeCount() > 0) Query()->CancelUpdates();
}

// Both sides must agree for insert, update and delete alike: the base provider and the table
// adapter.
bool TKvADQueryProvider::CanInsert() { return TKvCustomProvider::CanInsert() && Query()->updateAdapter()->canInsert(); }
bool TKvADQueryProvider::CanUpdate() { return TKvCustomProvider::CanUpdate() && Query()->updateAdapter()->canUpdate(); }
bool TKvADQueryProvider::CanDelete() { return TKvCustomProvider::CanDelete() && Query()->updateAdapter()->canDelete(); }

// Goes down through the detail providers recursively and stops at the first one with pending
// changes. The provider's own changes are not counted; UpdatesPending answers for those.
bool TKvADQueryProvider::DetailDatasetsUpdatesPending() {
  for (TKvCustomProvider* d : DetailProviders())
    if (d->UpdatesPending() || d->DetailDatasetsUpdatesPending()) return true;
  return false;
}

void TKvADQueryProvider::DisableControls() { DataSet()->disableControls(); }
void TKvADQueryProvider::EnableControls() { DataSet()->enableControls(); }

// Leaves edit mode while the query is still open, closes it, and then takes its adapter out of the
// schema adapter if it has one.
void TKvADQueryProvider::Disconnect() {
  TKvQuery* q = Query();
  if (q->active()) q->checkBrowseMode();
  q->close();
  if (KvSchemaAdapter* s = q->updateAdapter()->schemaAdapter()) s->remove(q->updateAdapter());
}

void TKvADQueryProvider::DuplicateRow() { Query()->updateAdapter()->duplicateRow(); }
void TKvADQueryProvider::FetchAll() { DataSet()->fetchAll(); }
void TKvADQueryProvider::ForceCancel() { Query()->ForceCancel(); }
bool TKvADQueryProvider::IsCloned() { return false; }
bool TKvADQueryProvider::IsLinked() { return Query()->masterDataSet() != nullptr; }

bool TKvADQueryProvider::LocateEx(const QString& expression, TFDDataSetLocateOptions options, int* recordIndex) {
  return DataSet()->locateEx(expression, options, recordIndex);
}

bool TKvADQueryProvider::LocateEx(const QString& keyFields, const QVariant& keyValues, TFDDataSetLocateOptions options,
                                  int* recordIndex) {
  return DataSet()->locateEx(keyFields, keyValues, options, recordIndex);
}

void TKvADQueryProvider::NotifyBeforePost() { NotifyObservers(ntValidateEditors); }
void TKvADQueryProvider::Offline() { Query()->updateAdapter()->offline(); }
void TKvADQueryProvider::Open() { TKvCustomProvider::Open(); }

void TKvADQueryProvider::Rebuild() {
  // A rebuild can be triggered again from observers or events that run during it; the nested call
  // returns at once.
  if (FIsRebuilding) return;
  FIsRebuilding = true;
  BeginUpdate();
  // Records whether DisableControls was reached, so that the handler does not enable controls that
  // were never disabled when Disconnect throws.
  bool disabled = false;
  try {
    Disconnect();
    DisableControls();
    disabled = true;
    TKvQuery* q = Query();
    // The old statement is dropped before the definition is bound again. Filter and sort are set
    // while the query is closed, so it opens with them in place.
    q->setSQL(QString());
    q->Initialize(this, false, SchemaDataSet(), nullptr, QueryName(), false);
    ApplyFilterAndSort();
    q->open();
  } catch (...) {
    if (disabled) EnableControls();
    EndUpdate();
    FIsRebuilding = false;
    throw;
  }
  EnableControls();
  EndUpdate();
  FIsRebuilding = false;
}

// UpdateItems runs inside the BeginUpdate and EndUpdate pair, and EndUpdate is called on failure
// too, so observers are not left in the middle of an update.
void TKvADQueryProvider::Refresh() {
  BeginUpdate();
  try {
    TKvCustomProvider::Refresh();
    UpdateItems(false);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

bool TKvADQueryProvider::RefreshRecord() {
  // Holds both options on until the return value has been computed.
  RefreshOptions options(Query());
  return DataSet()->refreshRecord(true);
}

bool TKvADQueryProvider::RefreshRecordEx(const QString& dstFields, const QVariantList& srcValues) {
  DisableControls();
  bool result = true;
  try {
    RefreshOptions options(Query());
    // A single value is passed bare and several as a list: (7) becomes 7, while (7, 2) stays a
    // list matching two fields in dstFields.
    const QVariant values = srcValues.size() == 1 ? srcValues.first() : QVariant(srcValues);
    // A row found among those already fetched is refreshed alone; otherwise the whole dataset is
    // refreshed.
    if (DataSet()->locateEx(dstFields, values, lxoNoFetchAll))
      result = DataSet()->refreshRecord(true);
    else
      DataSet()->refresh();
  } catch (...) {
    EnableControls();
    UpdateItems(false);
    throw;
  }
  EnableControls();
  UpdateItems(false);
  return result;
}

// Rereads the row with the given key, or has the query bring it in when it is not among the
// fetched rows. The two flags are ignored.
void TKvADQueryProvider::RefreshUnknownRecord(const QVariantList& values, bool, bool) {
  KvDataSet* ds = DataSet();
  const bool required = ds->checkRequired();
  const bool constraints = ds->constraintsEnabled();
  // Required-field and constraint checks are off while the row is merged. The previous settings
  // are put back on both exits, before the observers are told.
  ds->setCheckRequired(false);
  ds->setConstraintsEnabled(false);
  auto restore = [&] {
    ds->setCheckRequired(required);
    ds->setConstraintsEnabled(constraints);
  };
  try {
    const QVariant keys = values.size() == 1 ? values.first() : QVariant(values);
    if (ds->locateEx(GetKeyFieldNames(), keys, lxoNoFetchAll))
      ds->refreshRecord(false);
    else
      Query()->refreshUnknownRecord(keys, true);
  } catch (...) {
    restore();
    UpdateItems(false);
    throw;
  }
  restore();
  UpdateItems(false);
}

void TKvADQueryProvider::RevertRecord() { Query()->updateAdapter()->revertRecord(); }

bool TKvADQueryProvider::UndoLastChange(bool followChange) {
  return Query()->updateAdapter()->undoLastChange(followChange);
}

bool TKvADQueryProvider::UpdatesPending() { return Query()->updatesPending(); }
