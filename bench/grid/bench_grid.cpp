// Rows come from a dataset that makes them in memory as a fetch would (an
// integer key, a text, a small-range integer and an amount), so the figures
// compare the grid with the dataset's own work on the same rows.

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kRegions[] = {QStringLiteral("Północ"), QStringLiteral("Południe"), QStringLiteral("Wschód"),
                            QStringLiteral("Zachód"), QStringLiteral("Centrum"),  QStringLiteral("Łęczyca")};

class RowsDataSet : public KvDataSet {
 public:
  explicit RowsDataSet(int total) : m_total(total) {}

 protected:
  void openCursor() override {
    QList<KvFieldDef> defs;
    defs << KvFieldDef{QStringLiteral("ID"), ftInteger};
    defs << KvFieldDef{QStringLiteral("NAZWA"), ftWideString, 30};
    defs << KvFieldDef{QStringLiteral("REGION"), ftWideString, 20};
    defs << KvFieldDef{QStringLiteral("GRUPA"), ftInteger};
    defs << KvFieldDef{QStringLiteral("KWOTA"), ftInteger};
    bindFieldDefs(defs);
    const int first = appendFetchedRows(m_total);
    for (int i = 0; i < m_total; ++i) {
      const int r = first + i;
      storeRef().setValue(r, defColumns()[0], i + 1);
      storeRef().setValue(r, defColumns()[1], QStringLiteral("Kontrahent %1").arg((i * 7919) % m_total));
      storeRef().setValue(r, defColumns()[2], kRegions[i % 6]);
      storeRef().setValue(r, defColumns()[3], (i / 3) % 25);
      storeRef().setValue(r, defColumns()[4], i % 1000);
    }
    finishFetchedRows(first);
  }

 private:
  int m_total;
};

struct Shown {
  RowsDataSet ds;
  KvDataSource src;
  KvGridTableView view;
  explicit Shown(int rows) : ds(rows) {}
  void attach() {
    src.setDataSet(&ds);
    view.controller()->setGridMode(false);
    view.controller()->setDataSource(&src);
    view.controller()->createDefaultColumns();
  }
};

// The fetch alone: 100,000 rows into the dataset.
void BM_Fetch100k(benchmark::State& state) {
  for (auto _ : state) {
    auto ds = std::make_unique<RowsDataSet>(100000);
    ds->open();
    benchmark::DoNotOptimize(ds->recordCount());
    state.PauseTiming();
    ds.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Fetch100k)->Unit(benchmark::kMillisecond)->Iterations(1);

// The grid's rows and the first paint of the view (the fetch not counted).
void BM_FirstPaint100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Shown>(100000);
    s->ds.open();
    state.ResumeTiming();
    s->attach();
    s->view.resize(1000, 700);
    QImage img(s->view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    s->view.viewport()->render(&img);
    if (s->view.lastPaintedRows() == 0) state.SkipWithError("nothing painted");
    state.PauseTiming();  // the teardown is not the paint's
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPaint100k)->Unit(benchmark::kMillisecond)->Iterations(1);

// Painting at 30 positions spread over the rows.
void paintPositions(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Shown s(rows);
  s.ds.open();
  s.attach();
  s.view.resize(1000, 700);
  QImage img(s.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  s.view.viewport()->render(&img);  // fonts and caches warm
  int painted = 0;
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) {
      s.view.verticalScrollBar()->setValue(static_cast<int>(static_cast<qint64>(rows) * i / 30));
      s.view.viewport()->render(&img);
      painted += s.view.lastPaintedRows();
    }
  }
  state.counters["rows_painted"] = painted;
}
BENCHMARK(paintPositions)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Grouping by two columns (REGION, GRUPA) in the grid.
void BM_Group100k(benchmark::State& state) {
  Shown s(100000);
  s.ds.open();
  s.attach();
  for (auto _ : state) {
    KvGridDataController* c = s.view.controller();
    c->columnByField(QStringLiteral("REGION"))->groupIndex = 0;
    c->columnByField(QStringLiteral("GRUPA"))->groupIndex = 1;
    c->rebuild();  // one grouping pass by both columns
    benchmark::DoNotOptimize(c->groupCount());
  }
  state.counters["grid_bytes_per_row"] = static_cast<double>(s.view.controller()->bytesUsed()) / 100000.0;
  state.counters["dataset_bytes_per_row"] = static_cast<double>(s.ds.bytesUsed()) / 100000.0;
}
BENCHMARK(BM_Group100k)->Unit(benchmark::kMillisecond)->Iterations(1);

// The dataset's own sort on the same two columns.
void BM_IndexFieldNames100k(benchmark::State& state) {
  RowsDataSet ds(100000);
  ds.open();
  for (auto _ : state) {
    ds.setIndexFieldNames(QStringLiteral("REGION;GRUPA"));
    benchmark::DoNotOptimize(ds.recordCount());
  }
}
BENCHMARK(BM_IndexFieldNames100k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
