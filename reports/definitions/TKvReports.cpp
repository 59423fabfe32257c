/*
 * Keeps loaded reports in memory and fills gaps from the table on demand. A lookup scans the list
 * first and only then reads a row. During a read the Loading guard keeps a counter raised, which
 * makes TKvReport::MarkModified do nothing.
 */
#include "reports/definitions/TKvReports.h"

#include "framework/core/persistence/KvPersistenceContext.h"
#include "reports/definitions/KvReportRows.h"

namespace {

// Brackets nest, hence a counter and not a flag: LoadAllReports raises it to 1, each row read
// inside it to 2 and back to 1. The destructor lowers it also when a read throws.
class Loading {
 public:
  explicit Loading(TKvReports& r) : r_(r) { r_.BeginLoading(); }
  ~Loading() { r_.EndLoading(); }

 private:
  TKvReports& r_;
};

}  // namespace

TKvReports::TKvReports(QObject* owner)
    : TKvCollection(owner, &TKvReport::staticMetaObject, FactoryOf<TKvReport>()) {}

void TKvReports::SetItemName(TCollectionItem* item) {
  auto* report = static_cast<TKvReport*>(item);
  const bool was = report->Modified();
  // A report moved in from outside (read from its row) keeps its name.
  if (report->Name().isEmpty()) TKvCollection::SetItemName(item);
  // Giving the default name can pass through TKvReport::SetName, which marks the report, so the
  // earlier state is put back.
  report->SetModified(was);
}

TKvCollectionItem* TKvReports::FindByName(const QString& name) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0) return Items(i);
  if (!KvPersistenceContext::CurrentOrNull()) return nullptr;
  return GetReportFromRDBMSByName(name, true, true);
}

TKvReport* TKvReports::GetReportFromRDBMSByName(const QString& name, bool production, bool active) {
  KvReportRow row;
  if (!KvReadReportRow(name, production, active, row)) return nullptr;
  Loading loading(*this);
  // Read into a report outside the list first: a payload that does not read
  // leaves nothing behind.
  std::unique_ptr<TKvReport> fresh(new TKvReport());
  KvLoadReportPayload(row, *fresh);
  TKvReport* report = fresh.release();
  report->SetCollection(this);
  report->SetIdx(row.id);
  report->SetReadFlags(active, production);
  report->SetVersion(row.version);
  report->SetModified(false);
  return report;
}

void TKvReports::LoadAllReports() {
  Loading loading(*this);
  for (const QString& name : KvListReportNames())
    FindByName(name);
}
