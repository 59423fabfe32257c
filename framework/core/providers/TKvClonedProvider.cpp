/*
 * Gives a second view on the rows of another provider by running a KvCloneDataSet over that
 * provider's dataset. Construction binds the source's definition to the clone, opens the source if
 * needed, sets filter and sort and only then attaches the cursor. The refresh methods all come
 * down to refreshing the clone as a whole, and FetchAll is passed to the source dataset.
 */
#include "framework/core/providers/TKvClonedProvider.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/query/KvFieldBinding.h"
#include "platform/db/update/KvCloneDataSet.h"

namespace {
// What a definition binds onto a clone: its fields (with their lookups and
// calculations), its sort order and aggregates. A clone is read-only, so
// update options and constraints do not apply.
class KvCloneBindTarget : public IKvDataSetBindTarget {
 public:
  // Borrows the dataset; the target lives only for the duration of one Bind call.
  explicit KvCloneBindTarget(KvDataSet* ds) : m_ds(ds) {}
  bool IsKvQuery() const override { return false; }
  bool SetScript(const QString&) override { return false; }
  void SetUpdateOptions(const KvBindUpdateOptions&) override {}
  void SetFetchOptions(KvDb::TFDFetchMode, KvDb::TFDRecordCountMode) override {}
  void SetCmdExecMode(KvDef::TFDStanAsyncMode) override {}
  void ClearConstraints() override {}
  void SetConstraintsEnabled(bool) override {}
  void AddCheckConstraint(const QString&, const QString&, const QString&, KvDb::TFDDatSCheckTime) override {}
  void CreateFields(TKvFields* fields) override { KvCreateFields(fields, m_ds); }
  void SetIndexFieldNames(const QString& names) override { m_ds->setIndexFieldNames(names); }
  void ClearAggregates() override { m_ds->clearAggregates(); }
  void SetAggregatesActive(bool active) override { m_ds->setAggregatesActive(active); }
  void AddAggregate(const QString& name, const QString& expression, int groupingLevel, const QString&) override {
    m_ds->addAggregate(name, expression, groupingLevel);
  }

 private:
  KvDataSet* m_ds;
};
}  // namespace

// A null provider hands an empty name to the base constructor, which throws, so the body can use
// the pointer without testing it.
TKvClonedProvider::TKvClonedProvider(const KvPageLinkCommandList* pageLinkCommands, TKvCustomProvider* provider,
                                     QObject* parent)
    : TKvCustomProvider(provider ? provider->DataSetName() : QString(), QString(), parent) {
  // DoInitialize binds the definition to DataSet(), so the clone must be stored first.
  SetDataSet(std::make_unique<KvCloneDataSet>());
  DoInitialize(pageLinkCommands, false);
  FCloneSource = provider;
  if (!provider->DataSet()) throw EKvException(QStringLiteral("Provider nie ma zbioru danych do sklonowania"));
  if (!provider->IsActive()) provider->DataSet()->open();
  // The clone's own filter and sort stay as set; opening applies them.
  ApplyFilterAndSort();
  CloneDataSet()->cloneCursor(provider->DataSet());
}

TKvClonedProvider::~TKvClonedProvider() = default;

KvCloneDataSet* TKvClonedProvider::CloneDataSet() const { return static_cast<KvCloneDataSet*>(DataSet()); }

// The base call finds the definition that is bound here. The constructor passes active as false
// and applies filter and sort itself once the source is open.
void TKvClonedProvider::DoInitialize(const KvPageLinkCommandList* pageLinkCommands, bool active) {
  TKvCustomProvider::DoInitialize(pageLinkCommands, active);
  KvCloneBindTarget target(DataSet());
  SchemaDataSet()->Bind(&target, true);
  if (active) RefreshFilter();
}

void TKvClonedProvider::ApplyFilterAndSort() {
  KvDataSet* ds = DataSet();
  if (!ds) return;
  const QString filter = Filters()->GetFilterExpression();
  ds->setFilterOptions(foCaseInsensitive);
  ds->setFilter(filter);
  ds->setFiltered(!filter.isEmpty());
  const QString index = SortIndexFieldNames();
  // An empty sort order leaves the clone's current index fields alone instead of clearing them.
  if (!index.isEmpty()) ds->setIndexFieldNames(index);
}

void TKvClonedProvider::FetchAll() {
  // Without a source there is nothing to fetch and the call does nothing.
  if (CloneDataSet()->cloneSource()) CloneDataSet()->cloneSource()->fetchAll();
}

bool TKvClonedProvider::IsLinked() { return false; }

// A closed or detached clone is not refreshed, yet observers still get UpdateItems.
void TKvClonedProvider::Refresh() {
  KvCloneDataSet* ds = CloneDataSet();
  if (ds->cloneSource() && ds->active()) ds->refresh();
  UpdateItems(false);
}

// There is no refresh of a single row here: the whole clone is refreshed, and the answer is true
// even when it is closed.
bool TKvClonedProvider::RefreshRecord() {
  if (DataSet()->active()) DataSet()->refresh();
  return true;
}

// Key fields and values are ignored, so the position is not moved to the row they name.
bool TKvClonedProvider::RefreshRecordEx(const QString&, const QVariantList&) {
  if (DataSet()->active()) DataSet()->refresh();
  return true;
}

void TKvClonedProvider::RefreshUnknownRecord(const QVariantList&, bool, bool) {
  if (DataSet()->active()) DataSet()->refresh();
}
