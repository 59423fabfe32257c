// Lookup editors over a list of 100,000 rows: the texts of 10,000 cells
// through the lookup beside the texts of 10,000 plain cells, and opening a
// lookup drop-down beside making the list's clone alone.

#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/db/update/KvCloneDataSet.h"
#include "platform/widgets/editors/KvLookupEdits.h"
#include "platform/widgets/editors/KvTextEditProperties.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Times the text lookup of cells and the opening of a drop-down, each next to a cheaper baseline.
// One list, built on first use and kept until the process ends, feeds both lookup benchmarks and
// the clone baseline. The plain-text benchmark needs no list, because it makes its texts from the
// same keys. Widgets are created inside the benchmarks, so main constructs the QApplication before
// running them.
constexpr int kListRows = 100000;
constexpr int kCells = 10000;

std::unique_ptr<KvMemDataSet> listRows() {
  auto ds = std::make_unique<KvMemDataSet>();
  ds->addFieldDef("ID", ftInteger);
  ds->addFieldDef("NAZWA", ftString, 60);
  ds->createDataSet();
  for (int i = 1; i <= kListRows; ++i) ds->appendRecord({i, QStringLiteral("Towar numer %1").arg(i)});
  ds->first();
  return ds;
}

// The fixed seed gives the same keys on each call, so both text benchmarks format the same cells.
// Keys stay within 1..kListRows and so match a row; repeats are possible.
QList<QVariant> cellKeys() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(1, kListRows);
  QList<QVariant> keys;
  for (int i = 0; i < kCells; ++i) keys.append(pick(rng));
  return keys;
}

// Members are destroyed in reverse order, so props and src go before the rows they point to. Keep
// ds first.
struct List {
  std::unique_ptr<KvMemDataSet> ds = listRows();
  KvDataSource src;
  TcxLookupComboBoxProperties props;
  List() {
    src.setDataSet(ds.get());
    props.setProperty("KeyFieldNames", "ID");
    props.setProperty("ListFieldNames", "NAZWA");
    props.SetListSource(&src);
  }
};

List& sharedList() {
  static List list;
  return list;
}

void BM_LookupCellTexts(benchmark::State& state) {
  List& list = sharedList();
  const QList<QVariant> keys = cellKeys();
  list.props.GetDisplayText(1);  // the index is built once per change of the rows
  for (auto _ : state) {
    qsizetype total = 0;
    for (const QVariant& k : keys) total += list.props.GetDisplayText(k).size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_LookupCellTexts)->Unit(benchmark::kMillisecond);

void BM_PlainCellTexts(benchmark::State& state) {
  TcxTextEditProperties props;
  QList<QVariant> values;
  // Key 5 becomes "Towar numer 5", the text the list holds for it, made before timing starts.
  for (const QVariant& k : cellKeys()) values.append(QStringLiteral("Towar numer %1").arg(k.toInt()));
  for (auto _ : state) {
    qsizetype total = 0;
    for (const QVariant& v : values) total += props.GetDisplayText(v).size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PlainCellTexts)->Unit(benchmark::kMillisecond);

void BM_OpenLookupDropDown(benchmark::State& state) {
  List& list = sharedList();
  for (auto _ : state) {
    // Declaration order matters: edit is destroyed first, then the source, then the clone. That
    // teardown falls inside the timed iteration.
    KvCloneDataSet clone;
    clone.cloneCursor(list.ds.get());
    KvDataSource cloneSource;
    cloneSource.setDataSet(&clone);
    TcxLookupComboBox edit;
    auto* p = static_cast<TcxLookupComboBoxProperties*>(edit.Properties());
    p->setProperty("KeyFieldNames", "ID");
    p->setProperty("ListFieldNames", "NAZWA");
    p->SetListSource(&cloneSource);
    edit.show();
    edit.DropDown();
    benchmark::DoNotOptimize(edit.findChild<QComboBox*>()->count());
    edit.CloseUp();
  }
}
BENCHMARK(BM_OpenLookupDropDown)->Unit(benchmark::kMillisecond);

void BM_CloneAlone(benchmark::State& state) {
  List& list = sharedList();
  for (auto _ : state) {
    KvCloneDataSet clone;
    // The same call as in the drop-down benchmark, so the difference between the two is the
    // editor's share.
    clone.cloneCursor(list.ds.get());
    benchmark::DoNotOptimize(clone.recordCount());
  }
}
BENCHMARK(BM_CloneAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, which picks its platform plugin on construction. A value
  // already set in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
