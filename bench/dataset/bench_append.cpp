// Appending and posting 1,000 and 10,000 rows one by one into an in-memory
// dataset: plain, sorted by two fields, and filtered. Post places each new row
// in the view; the time per row should not grow with the row count.

#include "bench/support/KvBenchMain.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <benchmark/benchmark.h>

namespace {

void appendRows(KvMemDataSet& ds, int n) {
  KvField* id = ds.fieldByName(QStringLiteral("ID"));
  KvField* name = ds.fieldByName(QStringLiteral("NAME"));
  for (int i = 0; i < n; ++i) {
    ds.append();
    id->setValue((i * 7919) % n);
    name->setValue(QStringLiteral("name %1").arg(i));
    ds.post();
  }
}

void run(benchmark::State& state, const QString& sort, const QString& filter) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    KvMemDataSet ds;
    ds.addFieldDef(QStringLiteral("ID"), ftInteger);
    ds.addFieldDef(QStringLiteral("NAME"), ftString, 40);
    ds.open();
    if (!sort.isEmpty()) ds.setIndexFieldNames(sort);
    if (!filter.isEmpty()) {
      ds.setFilter(filter);
      ds.setFiltered(true);
    }
    appendRows(ds, n);
    benchmark::DoNotOptimize(ds.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_AppendPlain(benchmark::State& state) { run(state, {}, {}); }
void BM_AppendSorted(benchmark::State& state) { run(state, QStringLiteral("ID:D;NAME"), {}); }
void BM_AppendFiltered(benchmark::State& state) { run(state, {}, QStringLiteral("ID >= 0")); }

}  // namespace

BENCHMARK(BM_AppendPlain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendSorted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendFiltered)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
KV_BENCHMARK_MAIN();
