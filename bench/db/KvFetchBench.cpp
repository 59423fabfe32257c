// Fetching 100,000 rows of ten mixed columns: through the command layer (values
// converted to variants) against a bare libpq loop over PQgetvalue.
// Needs a server: KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD (as scripts/test.sh
// sets them) and the database kavrin_test (KAVRIN_BENCH_DB overrides).

#include "bench/support/KvBenchMain.h"
#include "bench/support/KvBenchLibpq.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QtCore/QVariant>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The last column is NULL in every tenth row, so 10,000 of the 100,000 rows take the null path.
// The upper bound of generate_series must match the row count passed to SetItemsProcessed.
const char* kSql =
    "SELECT g AS id, g::bigint * 1000 AS big, 'name ' || g AS name, (g * 1.25)::numeric(12,2) AS amount, "
    "timestamp '2024-01-01' + g * interval '1 minute' AS ts, date '2024-01-01' + (g % 365) AS d, "
    "g % 2 = 0 AS flag, g / 3.0::float8 AS ratio, md5(g::text)::varchar(32) AS code, "
    "CASE WHEN g % 10 = 0 THEN NULL ELSE g END AS maybe FROM generate_series(1, 100000) g";

KvConnectionDef definition() { return kvBenchConnectionDef(); }

void BM_RawLibpq(benchmark::State& state) {
  PGconn* conn = kvBenchRawConnect(state, definition());
  if (!conn) return;
  for (auto _ : state) {
    // Running the query is part of the timed pass, so server time is included on both sides of the
    // comparison.
    PGresult* r = PQexec(conn, kSql);
    size_t total = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
      for (int c = 0; c < cols; ++c) {
        // For a NULL field libpq returns an empty string rather than a null pointer, so reading
        // the first byte works there too and adds 0.
        const char* v = PQgetvalue(r, i, c);
        total += static_cast<size_t>(v[0]) + static_cast<size_t>(PQgetisnull(r, i, c));
      }
    benchmark::DoNotOptimize(total);
    // Each result is released within its pass; otherwise memory would grow by 100,000 rows per
    // iteration.
    PQclear(r);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  PQfinish(conn);
}

void BM_KvCommand(benchmark::State& state) {
  KvConnection conn;
  conn.params() = definition();
  try {
    conn.open();
  } catch (const std::exception& e) {
    // Without a server the benchmark is reported as skipped with the connection error.
    state.SkipWithError(e.what());
    return;
  }
  KvCommand cmd(&conn, QString::fromLatin1(kSql));
  for (auto _ : state) {
    const KvResult r = cmd.open();
    qsizetype total = 0;
    const int rows = r.rowCount(), cols = r.columnCount();
    for (int i = 0; i < rows; ++i)
      for (int c = 0; c < cols; ++c) {
        const QVariant v = r.value(i, c);
        // Adding the type id makes the loop use each converted variant.
        total += v.metaType().id();
      }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

}  // namespace

BENCHMARK(BM_RawLibpq)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KvCommand)->Unit(benchmark::kMillisecond)->MinTime(2.0);
KV_BENCHMARK_MAIN();
