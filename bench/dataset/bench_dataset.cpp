// Opening 100,000 rows (integer, text, numeric, timestamp) into a query
// dataset and reading every field of every row, against PQexec with a
// PQgetvalue loop over the same result; then sorting the open dataset by two
// columns and filtering it with an expression. Reports the bytes the dataset
// holds per row beside the raw text size of the result. Then a clone of a
// source holding the ten mixed columns, opened with a filter and a sort,
// against the source's fetch: the clone shares the rows, so its open is a
// small fraction of the fetch and its bytes are its view.
// Needs a server: KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD (as scripts/test.sh
// sets them) and the database kavrin_test (KAVRIN_BENCH_DB overrides).

#include "bench/support/KvBenchMain.h"
#include "bench/support/KvBenchPg.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvCloneDataSet.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100000;
const char* kSql =
    "SELECT g AS id, 'name ' || g AS name, (g * 1.25)::numeric(12,2) AS amount, "
    "timestamp '2024-01-01' + g * interval '1 minute' AS ts FROM generate_series(1, 100000) g";

// Ten mixed columns (as bench/db reads them through the command layer).
const char* kSqlMixed =
    "SELECT g AS id, g::bigint * 1000 AS big, 'name ' || g AS name, (g * 1.25)::numeric(12,2) AS amount, "
    "timestamp '2024-01-01' + g * interval '1 minute' AS ts, date '2024-01-01' + (g % 365) AS d, "
    "g % 2 = 0 AS flag, g / 3.0::float8 AS ratio, md5(g::text)::varchar(32) AS code, "
    "CASE WHEN g % 10 = 0 THEN NULL ELSE g END AS maybe FROM generate_series(1, 100000) g";

KvConnectionDef definition() { return kvBenchConnectionDef(); }

std::unique_ptr<KvConnection> connect(benchmark::State& state) {
  auto conn = std::make_unique<KvConnection>();
  conn->params() = definition();
  try {
    conn->open();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
  return conn;
}

void rawLibpq(benchmark::State& state, const char* sql) {
  auto conn = connect(state);
  if (!conn) return;
  double rawBytes = 0;
  for (auto _ : state) {
    PGresult* r = PQexec(conn->handle(), sql);
    size_t total = 0, bytes = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
      for (int c = 0; c < cols; ++c) {
        const char* v = PQgetvalue(r, i, c);
        total += static_cast<size_t>(v[0]) + static_cast<size_t>(PQgetisnull(r, i, c));
        bytes += static_cast<size_t>(PQgetlength(r, i, c));
      }
    benchmark::DoNotOptimize(total);
    rawBytes = static_cast<double>(bytes) / rows;
    PQclear(r);
  }
  state.counters["raw_text_bytes_per_row"] = rawBytes;
  state.SetItemsProcessed(state.iterations() * kRows);
}

void dataSetOpenAndRead(benchmark::State& state, const char* sql) {
  auto conn = connect(state);
  if (!conn) return;
  double bytesPerRow = 0;
  for (auto _ : state) {
    KvQueryDataSet ds;
    ds.setConnection(conn.get());
    ds.fetchOptions().mode = fmAll;
    ds.setSQL(QString::fromLatin1(sql));
    ds.open();
    const QList<KvField*> fields = ds.fields();
    size_t total = 0;
    for (ds.first(); !ds.eof(); ds.next())
      for (KvField* f : fields) total += static_cast<size_t>(f->value().isValid());
    benchmark::DoNotOptimize(total);
    bytesPerRow = static_cast<double>(ds.bytesUsed()) / ds.recordCount();
  }
  state.counters["held_bytes_per_row"] = bytesPerRow;
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawLibpq(benchmark::State& state) { rawLibpq(state, kSql); }
void BM_DataSetOpenAndRead(benchmark::State& state) { dataSetOpenAndRead(state, kSql); }
// The ratio the data layer is held to: ten mixed columns, open and read every value.
void BM_RawLibpqMixed10(benchmark::State& state) { rawLibpq(state, kSqlMixed); }
void BM_DataSetOpenAndReadMixed10(benchmark::State& state) { dataSetOpenAndRead(state, kSqlMixed); }

void BM_DataSetOnDemandAndRead(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  for (auto _ : state) {
    KvQueryDataSet ds;
    ds.setConnection(conn.get());
    ds.fetchOptions().mode = fmOnDemand;
    ds.fetchOptions().rowsetSize = 5000;
    ds.setSQL(kSql);
    ds.open();
    const QList<KvField*> fields = ds.fields();
    size_t total = 0;
    for (ds.first(); !ds.eof(); ds.next())
      for (KvField* f : fields) total += static_cast<size_t>(f->value().isValid());
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetSortTwoColumns(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  KvQueryDataSet ds;
  ds.setConnection(conn.get());
  ds.fetchOptions().mode = fmAll;
  ds.setSQL(QStringLiteral("SELECT g % 100 AS grp, 'name ' || (g * 7919 % 100000) AS name, "
                           "(g * 1.25)::numeric(12,2) AS amount FROM generate_series(1, 100000) g"));
  ds.open();
  bool desc = false;
  for (auto _ : state) {
    ds.setIndexFieldNames(desc ? QStringLiteral("grp:D;amount") : QStringLiteral("grp;amount:D"));
    desc = !desc;
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetFilterExpression(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  KvQueryDataSet ds;
  ds.setConnection(conn.get());
  ds.fetchOptions().mode = fmAll;
  ds.setSQL(kSql);
  ds.open();
  int visible = 0;
  bool flip = false;
  for (auto _ : state) {
    ds.setFilter(flip ? QStringLiteral("amount > 1000 AND name LIKE 'name 1%'")
                      : QStringLiteral("amount > 1000.5 AND name LIKE 'name 1%'"));
    ds.setFiltered(true);
    visible = ds.recordCount();
    flip = !flip;
  }
  state.counters["visible"] = visible;
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetLocateLastRow(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  KvQueryDataSet ds;
  ds.setConnection(conn.get());
  ds.fetchOptions().mode = fmAll;
  ds.setSQL(kSql);
  ds.open();
  for (auto _ : state) {
    ds.first();
    benchmark::DoNotOptimize(ds.locate("name;amount", QVariantList{"NAME 100000", "125000.00"}, loCaseInsensitive));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The fetch a clone is measured against: the ten mixed columns into a source.
void BM_SourceFetchMixed10(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  double bytes = 0;
  for (auto _ : state) {
    KvQueryDataSet ds;
    ds.setConnection(conn.get());
    ds.fetchOptions().mode = fmAll;
    ds.setSQL(QString::fromLatin1(kSqlMixed));
    ds.open();
    bytes = static_cast<double>(ds.bytesUsed());
  }
  state.counters["source_bytes"] = bytes;
  state.SetItemsProcessed(state.iterations() * kRows);
}

// A clone of that source with its own filter (about half the rows) and a
// sort by a text column, opened; the source is fetched once, outside the loop.
void BM_CloneOpenMixed10(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  KvQueryDataSet src;
  src.setConnection(conn.get());
  src.fetchOptions().mode = fmAll;
  src.setSQL(QString::fromLatin1(kSqlMixed));
  src.open();
  double cloneBytes = 0;
  int visible = 0;
  for (auto _ : state) {
    KvCloneDataSet clone;
    clone.setFilter(QStringLiteral("flag AND amount > 100"));
    clone.setFiltered(true);
    clone.setIndexFieldNames(QStringLiteral("code:D;id"));
    clone.cloneCursor(&src);
    visible = clone.recordCount();
    cloneBytes = static_cast<double>(clone.bytesUsed());
  }
  state.counters["visible"] = visible;
  state.counters["clone_bytes"] = cloneBytes;
  state.counters["source_bytes"] = static_cast<double>(src.bytesUsed());
  state.counters["clone_per_source_bytes"] = cloneBytes / static_cast<double>(src.bytesUsed());
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_RawLibpq)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetOpenAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibpqMixed10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetOpenAndReadMixed10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetOnDemandAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetSortTwoColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetFilterExpression)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetLocateLastRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceFetchMixed10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneOpenMixed10)->Unit(benchmark::kMillisecond);
KV_BENCHMARK_MAIN();
