// Opening 100,000 rows through a data source's query (Initialize: ten fields
// bound from the definition, script hooks on scroll and on the fields)
// against a bare KvQueryDataSet over the same statement; and SUM over a
// numeric column against a float8 column in the dataset's aggregates.
// Needs a server: KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD (as
// scripts/test.sh sets them) and the database kavrin_test.

#include "bench/support/KvBenchMain.h"
#include "bench/support/KvBenchPg.h"
#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvAggregate.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"

#include <benchmark/benchmark.h>

namespace {

// Reads one generated result of 100,000 rows through a plain dataset and through a query set up
// from a definition, then times aggregates over the plain dataset. The rows come from
// generate_series, so no table is needed. definition() registers the dataset, its fields, its
// script and the scripting factory once per process, and must run before a TKvQuery is initialized
// from it. The opening benchmarks create a new dataset in each iteration, while sumOver() opens
// one and repeats only the aggregate work.
const char* kSql =
    "SELECT g AS id, g::bigint * 1000 AS big, 'name ' || g AS name, (g * 1.25)::numeric(12,2) AS amount, "
    "timestamp '2024-01-01' + g * interval '1 minute' AS ts, date '2024-01-01' + (g % 365) AS d, "
    "g % 2 = 0 AS flag, g / 3.0::float8 AS ratio, md5(g::text)::varchar(32) AS code, "
    "(g * 1.2345)::numeric(30,10) AS exact FROM generate_series(1, 100000) g";

// A provider that runs nothing: the cost measured is the query's own.
class NullScripting : public IKvScriptingProvider {
 public:
  QString Script() const override { return m_script; }
  void SetScript(const QString& s) override { m_script = s; }
  // Stays true whatever SetEnabled is given, so the hooks cannot be switched off during a run.
  bool Enabled() const override { return true; }
  void SetEnabled(bool) override {}
  // The answer does not come from the stored script: only the two scroll names are found, in any
  // letter case. A name such as id_OnChange gives false.
  bool FindLocal(const QString& name) const override {
    return name.compare(QLatin1String("AfterScroll"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("BeforeScroll"), Qt::CaseInsensitive) == 0;
  }
  QVariant CallFunction(const QString&, const QVariant&, KvScriptCallMode) override { return {}; }
  // Leaves the arguments passed by reference as they were and returns an invalid QVariant, so a
  // caller sees no changed value.
  QVariant CallFunction1(const QString&, QVariant&, KvScriptCallMode) override { return {}; }

 private:
  QString m_script;
};

// Reports a failed connection through SkipWithError and returns null; the benchmarks test for that
// before their loops.
std::unique_ptr<KvConnection> connect(benchmark::State& state) {
  auto c = std::make_unique<KvConnection>();
  c->params() = kvBenchConnectionDef();
  try {
    c->open();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
  return c;
}

TKvDataSet* definition() {
  static TKvDataSet* def = nullptr;
  // Later calls get the same definition, so BenchQuery and its fields are added only once however
  // often the benchmark function is started.
  if (def) return def;
  def = SchemaInstance()->Datasets()->Add();
  def->SetName("BenchQuery");
  // The same fetch mode that the plain dataset sets for itself, so both opening benchmarks load
  // the full result.
  def->SetFetchMode(KvDb::fmAll);
  def->SetUseStandardPermissions(false);
  TKvStatement* s = def->Statements()->Add(QString::fromLatin1(kSql), false);
  s->SetCommandType(arSelect);
  s->SetDefault(true);
  // The names must match the column aliases in kSql, and the types follow its casts: numeric(12,2)
  // as currency, numeric(30,10) as ftFMTBcd.
  const QList<std::pair<QString, KvDef::TFieldType>> fields = {
      {"id", KvDef::ftInteger},   {"big", KvDef::ftLargeint}, {"name", KvDef::ftString},
      {"amount", KvDef::ftCurrency}, {"ts", KvDef::ftDateTime}, {"d", KvDef::ftDate},
      {"flag", KvDef::ftBoolean}, {"ratio", KvDef::ftFloat},  {"code", KvDef::ftString},
      {"exact", KvDef::ftFMTBcd}};
  QStringList script;
  for (const auto& [name, type] : fields) {
    TKvField* f = def->Fields()->Add();
    f->SetName(name);
    f->SetDataType(type);
    // Large enough for both text columns: the longest name, 'name 100000', has 11 characters and
    // an md5 code has 32.
    if (type == KvDef::ftString) f->SetSize(40);
    if (type == KvDef::ftFMTBcd) {
      f->SetDecimalPrecision(30);
      // For this type the size holds the digits after the decimal point: precision 30 and size 10
      // mirror numeric(30,10).
      f->SetSize(10);
    }
    // Adds three lines for each field, so ten fields give 30; AfterScroll and the main block bring
    // the script to 35 lines.
    script << QStringLiteral("procedure %1_OnChange(Sender: TField);").arg(name) << "begin" << "end;";
  }
  def->SetFieldEventsEnabled(true);
  script << "procedure AfterScroll;" << "begin" << "end;" << "begin" << "end.";
  def->SetScriptCode(script);
  // The factory is set globally and returns a new provider on each call, so queries do not share
  // one.
  KvSetDatasetScriptingProviderFactory([](QObject*) { return std::make_unique<NullScripting>(); });
  return def;
}

void BM_BareQueryDataSet(benchmark::State& state) {
  auto c = connect(state);
  if (!c) return;
  for (auto _ : state) {
    KvQueryDataSet q;
    q.setConnection(c.get());
    q.fetchOptions().mode = fmAll;
    q.setSQL(QString::fromLatin1(kSql));
    q.open();
    // Passing the count to DoNotOptimize keeps it in use; the 100,000 in the item count below must
    // follow the limit in kSql.
    benchmark::DoNotOptimize(q.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_InitializedQuery(benchmark::State& state) {
  auto c = connect(state);
  if (!c) return;
  TKvDataSet* def = definition();
  for (auto _ : state) {
    TKvQuery q(nullptr, "BenchQuery");
    q.setConnection(c.get());
    q.Initialize(nullptr, true, def, nullptr, {}, true);
    // The count is read without a separate open(), since Initialize already loads the rows here.
    benchmark::DoNotOptimize(q.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

void sumOver(benchmark::State& state, const char* column) {
  auto c = connect(state);
  if (!c) return;
  KvQueryDataSet q;
  q.setConnection(c.get());
  q.fetchOptions().mode = fmAll;
  q.setSQL(QString::fromLatin1(kSql));
  q.open();
  for (auto _ : state) {
    // Switches the aggregates off and removes the old one before adding the next. Without this
    // step the aggregates would pile up, and later iterations would compute more sums than the
    // first.
    q.setAggregatesActive(false);
    q.clearAggregates();
    KvAggregate* a = q.addAggregate(QStringLiteral("total"), QStringLiteral("SUM(%1)").arg(QLatin1String(column)));
    a->setActive(true);
    q.setAggregatesActive(true);
    benchmark::DoNotOptimize(a->value());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

// Both run over the same rows: exact is numeric(30,10) and ratio is float8, so the difference lies
// in how the two types are added up.
void BM_SumNumeric(benchmark::State& state) { sumOver(state, "exact"); }
void BM_SumFloat8(benchmark::State& state) { sumOver(state, "ratio"); }

}  // namespace

BENCHMARK(BM_BareQueryDataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitializedQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumNumeric)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumFloat8)->Unit(benchmark::kMillisecond);
KV_BENCHMARK_MAIN();
