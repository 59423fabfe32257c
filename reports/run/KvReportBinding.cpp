/*
 * Connects a report's data set entries to live providers for a run or for the designer. For each
 * entry a provider is found or made, opened and fully fetched, added to the run and wrapped in a
 * TfrxDBDataset. Entries are handled in list order, and a failing one is reported and skipped.
 */
#include "reports/run/KvReportBinding.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/update/KvTableAdapter.h"
#include "reports/definitions/TKvReport.h"
#include "reports/definitions/TKvReportDataset.h"
#include "reports/run/TKvfrxReport.h"
#include "reports/run/TfrxDBDataset.h"

using namespace KvReportTypes;

namespace KvReportBinding {

namespace {

ProviderMaker& maker() {
  static ProviderMaker m;
  return m;
}

TKvCustomProvider* makeProvider(const QString& name) {
  if (maker()) return maker()(name);
  return ProviderFactory()->CreateProvider(name);
}

void addDataSet(TKvfrxReport& run, const TKvReportDataset& rds, TKvCustomProvider& provider, bool keepOpen) {
  TfrxDBDataset* d = run.AddDataSet();
  d->SetName(rds.Name());
  d->SetUserName(rds.DatasetName());
  d->SetDataSet(provider.DataSet());
  d->SetRangeBegin(rds.RangeBegin());
  d->SetRangeEnd(rds.RangeEnd());
  d->SetRangeEndCount(rds.RangeEndCount());
  if (keepOpen) d->SetCloseDataSource(false);
  // A detail of a bound master reads its rows for each master row at once.
  TKvCustomProvider* master = provider.MasterProvider();
  // The master must already be in the run, so its entry has to come before the detail's. With the
  // master at index 0 and the detail at 1 the adapter is set; the other way round the test fails
  // and the detail gets none.
  if (master && run.ProviderList().contains(master))
    if (auto* q = qobject_cast<TKvCustomQuery*>(provider.DataSet()))
      if (KvTableAdapter* a = q->updateAdapter(); a && a->master()) d->SetAdapter(a);
}

// The guard of one data set: any failure is shown and binding goes on.
template <class F>
void guarded(const TKvReportDataset& rds, F&& bindOne) {
  // Stays empty for EKvAbort, so the message then has only its first line.
  QString why;
  try {
    bindOne();
    return;
  } catch (const EKvAbort&) {
  } catch (const EKvError& e) {
    why = e.message();
  } catch (const std::exception& e) {
    why = QString::fromUtf8(e.what());
  }
  QString text = QStringLiteral("Nie dodano źródła danych [%1]").arg(rds.DatasetName());
  if (!why.isEmpty()) text += QStringLiteral("\r\n") + why;
  KvUiService::instance().messageDialog(text, mtError, kvButtons({mbOK}), mbOK);
}

TKvCustomProvider* ownProvider(const TKvReport& report, const TKvReportDataset& rds) {
  TKvCustomProvider* p = makeProvider(rds.DatasetName());
  if (!p) throw EKvAbort();  // the factory has shown why
  p->CheckActive();
  p->FetchAll();
  if (report.AutoOffline()) p->Offline();
  return p;
}

}  // namespace

// After the swap m holds the previous maker, which the caller can keep and put back later. An
// empty maker returns makeProvider to the factory.
ProviderMaker SetProviderMaker(ProviderMaker m) {
  std::swap(maker(), m);
  return m;
}

void BindDatasets(TKvfrxReport& run, const QList<TKvCustomProvider*>* providers) {
  TKvReport* report = run.Report();
  // A null provider list binds nothing. An empty list is different: each entry then either raises
  // or gets its own provider, depending on ThrowExceptionIfNotExists.
  if (!providers || !report) return;
  TKvReportDatasets* list = report->ReportDatasets();
  for (int i = 0; i < list->Count(); ++i) {
    const TKvReportDataset& rds = *list->Items(i);
    guarded(rds, [&] {
      TKvCustomProvider* found = nullptr;
      for (TKvCustomProvider* p : *providers)
        if (p && p->DataSetName().compare(rds.DatasetName(), Qt::CaseInsensitive) == 0) {
          found = p;
          break;
        }
      if (found) {
        found->CheckActive();
        // Every row, wherever the cursor stands (a cursor on the last fetched
        // row says nothing of the rows not fetched yet).
        found->FetchAll();
        // Refresh applies only to a provider the caller passed in; one made by ownProvider has
        // just been opened and fetched.
        if (rds.Refresh() == rdrRecord) found->RefreshRecord();
        else if (rds.Refresh() == rdrAll) found->Refresh();
      } else if (rds.ThrowExceptionIfNotExists()) {
        RaiseKvError(QStringLiteral("Nie znaleziono Providera [%s]"), {rds.DatasetName()});
      } else {
        found = ownProvider(*report, rds);
      }
      // Must come before addDataSet for later entries to find their master, and after the steps
      // that can fail, so an entry that fails above adds no provider.
      run.AddProvider(found);
      addDataSet(run, rds, *found, true);
    });
  }
}

void BindDesignDatasets(TKvfrxReport& run) {
  TKvReport* report = run.Report();
  if (!report) return;
  TKvReportDatasets* list = report->ReportDatasets();
  for (int i = 0; i < list->Count(); ++i) {
    const TKvReportDataset& rds = *list->Items(i);
    guarded(rds, [&] {
      // The designer makes a provider for every entry, whatever its Refresh and
      // ThrowExceptionIfNotExists say.
      TKvCustomProvider* p = ownProvider(*report, rds);
      run.AddProvider(p);
      addDataSet(run, rds, *p, false);
    });
  }
}

}  // namespace KvReportBinding
