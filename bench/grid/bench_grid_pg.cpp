// Grid mode over a provider on the test server, as a page shows a data
// source: a header sort of 100,000 rows (the rows not fetched yet come
// first, then the provider orders them) beside the same ORDER BY run by bare
// libpq and read once; and the exact sum of a decimal column of 100,000 rows
// beside the same sum in double. Needs a server: KAVRIN_TEST_PGHOST/PGPORT/
// PGUSER/PGPASSWORD (as scripts/test.sh sets them) and the database
// kavrin_test (KAVRIN_BENCH_DB overrides).

#include "bench/support/KvBenchLibpq.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/providers/TKvADQueryProvider.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridDataController.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 100000;
const char* kSelect =
    "SELECT g AS id, 'pozycja ' || g AS nazwa, (((g::bigint * 7919) % 100003) / 100.0)::numeric(12,2) AS kwota "
    "FROM generate_series(1, 100000) g";

// The data source "BenchGrid" over the statement, connections to the test server.
bool setUp(benchmark::State& state) {
  static bool done = false;
  if (done) return true;
  KvConnectionManager::instance().setConnectionFactory([](const QString& name) {
    auto c = std::make_unique<KvConnection>();
    c->setConnectionName(name);
    c->params() = kvBenchConnectionDef();
    c->open();
    return c;
  });
  try {
    KvConnection* probe = KvConnectionManager::instance().acquire(QStringLiteral("BENCH_PROBE"));
    KvConnectionManager::instance().release(probe);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return false;
  }
  TKvCustomQuery::SetPermissionCheck([](const QString&) { return true; });
  TKvDataSet* def = SchemaInstance()->Datasets()->Add();
  def->SetName(QStringLiteral("BenchGrid"));
  def->SetCacheable(false);
  TKvStatement* s = def->Statements()->Add(QString::fromLatin1(kSelect) + QStringLiteral(" ORDER BY id"), true);
  s->SetCommandType(arSelect);
  const struct {
    const char* name;
    KvDef::TFieldType type;
  } fields[] = {{"id", KvDef::ftInteger}, {"nazwa", KvDef::ftWideString}, {"kwota", KvDef::ftFMTBcd}};
  for (const auto& [name, type] : fields) {
    TKvField* f = def->Fields()->Add();
    f->SetName(QString::fromLatin1(name));
    f->SetDataType(type);
    if (type == KvDef::ftWideString) f->SetSize(40);
    if (type == KvDef::ftFMTBcd) {
      f->SetDecimalPrecision(12);
      f->SetDecimalScale(2);
    }
    if (qstrcmp(name, "id") == 0) f->SetProviderFlags(KvDef::TProviderFlags::fromInt(KvDef::pfInKey));
  }
  done = true;
  return true;
}

// A provider as a page opens it (one fetch) and a grid in grid mode over it.
struct Page {
  std::unique_ptr<TKvADQueryProvider> provider;
  std::unique_ptr<TKvGridDBTableView> view;
  Page() {
    provider = std::make_unique<TKvADQueryProvider>(QStringLiteral("BenchGrid"), QString(), QStringLiteral("BENCH"),
                                                    nullptr, true);
    view = std::make_unique<TKvGridDBTableView>();
    view->SetProvider(provider.get());
    KvGridDataController* c = view->controller();
    c->setKeyFieldNames(QStringLiteral("id"));
    c->setDataSource(provider->DataSource());
    c->createDefaultColumns();
    view->resize(1000, 700);
  }
  ~Page() {
    view.reset();
    provider.reset();
  }
  KvGridColumn* column(const char* field) const { return view->controller()->columnByField(QString::fromLatin1(field)); }
};

void BM_GridModeHeaderSort100k(benchmark::State& state) {
  if (!setUp(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<Page>();
    KvGridDataController* c = page->view->controller();
    state.ResumeTiming();
    c->setSorting(page->column("kwota"), KvGridSortOrder::Descending);
    benchmark::DoNotOptimize(c->displayText(0, 0));
    state.PauseTiming();
    if (c->dataRowCount() != kRows) state.SkipWithError("the sort did not take every row");
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GridModeHeaderSort100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same ORDER BY through bare libpq, every value read once.
void BM_LibpqOrderBy100k(benchmark::State& state) {
  PGconn* conn = kvBenchRawConnect(state);
  if (!conn) return;
  const QByteArray sql = QByteArray(kSelect) + " ORDER BY kwota DESC";
  for (auto _ : state) {
    PGresult* r = PQexec(conn, sql.constData());
    size_t total = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
      for (int col = 0; col < cols; ++col) total += static_cast<size_t>(PQgetvalue(r, i, col)[0]);
    benchmark::DoNotOptimize(total);
    PQclear(r);
  }
  PQfinish(conn);
}
BENCHMARK(BM_LibpqOrderBy100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The footer's sum of the decimal column over every row: exact, and the same
// rows added as doubles.
void sumOfKwota(benchmark::State& state, bool exact) {
  if (!setUp(state)) return;
  Page page;
  KvGridDataController* c = page.view->controller();
  c->fetchAll();
  const int column = c->indexOf(page.column("kwota"));
  KvDataSet* ds = c->dataSet();
  const KvField* field = page.column("kwota")->field;
  for (auto _ : state) {
    if (exact) {
      benchmark::DoNotOptimize(c->summary(column, KvGridSummaryKind::Sum, 0, c->dataRowCount()));
    } else {
      double sum = 0;
      for (int sr : c->dataRows()) {
        const QVariant v = ds->rowValue(sr, field);
        if (!kvIsNull(v)) sum += kvVarToFloat(v);
      }
      benchmark::DoNotOptimize(sum);
    }
  }
  state.counters["rows"] = c->dataRowCount();
}
void BM_SumDecimalExact100k(benchmark::State& state) { sumOfKwota(state, true); }
void BM_SumDecimalAsDouble100k(benchmark::State& state) { sumOfKwota(state, false); }
BENCHMARK(BM_SumDecimalExact100k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SumDecimalAsDouble100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
