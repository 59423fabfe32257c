// Scrolling 100,000 rows of an in-memory data set, followed once by a bare
// function data link and once by a view's data-link reflector (the view's
// handlers bound as a linked view binds them, and the data set's script
// checks made on every row). The data set owns a script owner whose script
// has not been made, as for a data source without script events.

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/views/TDataLinkReflector.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 100000;

class BenchScriptedDataSet : public KvMemDataSet, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
 public:
  IKvScriptingProvider* GetScriptingProvider() override { return nullptr; }
  bool IsScriptingProviderExists() override { return false; }
};

class TKvBenchView : public TKvUICustomView {
  Q_OBJECT
 public:
  void Link() override {}
  void Unlink() override {}
  void UpdateItems(bool) override {}
  void DataSetScrolled(QObject*, int distance) override { moved += distance; }
  long long moved = 0;
};

BenchScriptedDataSet& data() {
  static std::unique_ptr<BenchScriptedDataSet> ds = [] {
    auto d = std::make_unique<BenchScriptedDataSet>();
    d->addFieldDef(QStringLiteral("id"), ftInteger);
    d->addFieldDef(QStringLiteral("name"), ftWideString, 30);
    d->open();
    d->disableControls();
    for (int i = 0; i < kRows; ++i) d->appendRecord({i, QStringLiteral("wiersz")});
    d->commitUpdates();
    d->enableControls();
    return d;
  }();
  return *ds;
}

long long scrollAll(KvDataSet& ds) {
  long long rows = 0;
  ds.first();
  while (!ds.eof()) {
    ds.next();
    ++rows;
  }
  return rows;
}

void BM_ScrollBareLink(benchmark::State& state) {
  KvDataSource source;
  source.setDataSet(&data());
  KvFunctionDataLink link;
  long long moved = 0;
  link.OnDataSetScrolled = [&](int d) { moved += d; };
  link.setDataSource(&source);
  for (auto _ : state) benchmark::DoNotOptimize(scrollAll(data()));
  benchmark::DoNotOptimize(moved);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScrollBareLink)->Unit(benchmark::kMillisecond);

void BM_ScrollViewReflector(benchmark::State& state) {
  KvDataSource source;
  source.setDataSet(&data());
  TKvBenchView view;
  TDataLinkReflector* r = view.DataLinkReflector();
  r->SetDataSource(&source);
  r->OnActiveChanged = [&](QObject* s) { view.DataActiveChanged(s); };
  r->OnDataSetChanged = [&](QObject* s) { view.DataSetChanged(s); };
  r->OnEditingChanged = [&](QObject* s) { view.EditingChanged(s); };
  r->OnRecordChanged = [&](QObject* s, KvField* f) { view.RecordChanged(s, f); };
  r->OnDataSetScrolled = [&](QObject* s, int d) { view.DataSetScrolled(s, d); };
  for (auto _ : state) benchmark::DoNotOptimize(scrollAll(data()));
  benchmark::DoNotOptimize(view.moved);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScrollViewReflector)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_reflector.moc"
