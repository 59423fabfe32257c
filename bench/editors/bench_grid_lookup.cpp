// Opening the grid lookup's drop-down over a data source of 100,000 rows
// (the clone, the system grid view bound to it, the popup shown) beside
// making the clone alone.

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/ui/editors/TKvExtLookupComboBox.h"
#include "framework/ui/editors/TKvExtLookupGrid.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times a drop-down that finds its rows by dataset name, with copying the provider as the
// baseline. A schema definition and an in-memory provider are registered once under one name and
// serve both benchmarks. Each iteration removes the provider it caused to be made, so the next one
// starts from the same state.
constexpr int kRows = 100000;

// A provider over rows made in memory: ID (key), NAZWA.
class KvRowsProvider : public TKvCustomProvider {
 public:
  explicit KvRowsProvider(const QString& name) : TKvCustomProvider(name, QString()) {
    auto ds = std::make_unique<KvMemDataSet>();
    ds->addFieldDef("ID", ftInteger);
    ds->addFieldDef("NAZWA", ftString, 60);
    ds->open();
    ds->fieldByName("ID")->setProviderFlags(pfInKey | pfInWhere);
    for (int i = 1; i <= kRows; ++i) ds->appendRecord({i, QStringLiteral("Towar numer %1").arg(i)});
    ds->first();
    SetDataSet(std::move(ds));
  }
  bool IsCloned() override { return false; }
  void ApplyFilterAndSort() override {}
  // Sets the inherited field directly; source() calls it once the provider has been added to the
  // factory.
  void SetDefinition(TKvDataSet* def) { FSchemaDataSet = def; }
};

// The lambda runs on the first call only, so repeated benchmark runs don't register "Towary"
// again. The definition and the provider must share that name, which the editor later passes to
// SetDatasetName.
TKvCustomProvider* source() {
  static TKvCustomProvider* shared = [] {
    TKvDataSet* d = SchemaInstance()->Datasets()->Add();
    d->SetName("Towary");
    d->SetCacheable(true);
    auto* p = static_cast<KvRowsProvider*>(ProviderFactory()->Add(std::make_unique<KvRowsProvider>("Towary")));
    p->SetDefinition(d);
    return p;
  }();
  return shared;
}

void BM_OpenGridLookupDropDown(benchmark::State& state) {
  // Called for its registration only, ahead of the timed loop.
  source();
  for (auto _ : state) {
    TKvExtLookupComboBox edit;
    auto* p = edit.ActiveProperties();
    p->setProperty("KeyFieldNames", "ID");
    p->setProperty("ListFieldNames", "NAZWA");
    p->SetDatasetName("Towary");
    edit.show();
    edit.DropDown();
    benchmark::DoNotOptimize(edit.DropDownGrid()->isVisible());
    edit.CloseUp();
    // Taken before the name is cleared, while the editor still refers to its provider. If clearing
    // the name destroys that provider, the QPointer turns null and the removal is skipped instead
    // of using a dangling pointer.
    QPointer<TKvCustomProvider> clone = p->Provider();
    p->SetDatasetName(QString());
    if (clone) ProviderFactory()->RemoveProvider(clone);
  }
}
BENCHMARK(BM_OpenGridLookupDropDown)->Unit(benchmark::kMillisecond);

void BM_CloneAlone(benchmark::State& state) {
  TKvCustomProvider* s = source();
  for (auto _ : state) {
    // Copy and removal are both timed, so the figure covers the full life of a clone.
    TKvCustomProvider* clone = ProviderFactory()->Copy(s);
    benchmark::DoNotOptimize(clone->DataSet()->recordCount());
    ProviderFactory()->RemoveProvider(clone);
  }
}
BENCHMARK(BM_CloneAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
