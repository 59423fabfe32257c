// Saving through the path a data source takes: a TKvQuery initialized from a
// definition with cached updates (its update-record, reconcile and apply
// handlers installed), 10,000 rows edited and 10,000 appended, written by one
// ApplyUpdates; against a bare libpq loop of the same 20,000 prepared
// statements in one transaction. Only the writing is timed.
// Needs a server: KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD (as
// scripts/test.sh sets them) and the database kavrin_test.

#include "bench/support/KvBenchMain.h"
#include "bench/support/KvBenchLibpq.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/update/KvTableAdapter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

namespace {

// Measures the same 10,000 updates and 10,000 inserts written by a TKvQuery from its cache and by
// direct libpq calls. Both benchmarks call connect(), which creates the table, and refill(), which
// resets it before each iteration. The first then opens the query, changes it in memory and times
// ApplyUpdates. The second sends prepared statements over a libpq connection of its own, while the
// KvConnection only resets the table. kRows sets both halves: ids up to kRows are updated, and
// those from kRows + 1 to 2 * kRows are inserted.
constexpr int kRows = 10000;
const char* kTable = "kv_bench_query_apply";

// Returns null once the failure has been reported through SkipWithError, so a caller must return
// at once without entering its timing loop.
std::unique_ptr<KvConnection> connect(benchmark::State& state) {
  auto c = std::make_unique<KvConnection>();
  c->params() = kvBenchConnectionDef();
  try {
    c->open();
    c->execSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id int PRIMARY KEY, name text, qty int, amount numeric(12,2))")
                   .arg(kTable));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
  return c;
}

// The table holds rows 1..10,000 as read.
void refill(KvConnection& c) {
  // The previous iteration left ids up to 20,000 in the table, and inserting them again would
  // break the primary key. Row 7 is refilled as 'name 7', qty 7, amount 8.75.
  c.execSQL(QStringLiteral("TRUNCATE %1").arg(kTable));
  c.execSQL(QStringLiteral("INSERT INTO %1 SELECT g, 'name ' || g, g % 100, g * 1.25 FROM generate_series(1, %2) g")
                .arg(kTable)
                .arg(kRows));
}

TKvDataSet* definition() {
  static TKvDataSet* def = nullptr;
  // The benchmark library may call a benchmark function several times while it settles the
  // iteration count. Keeping the pointer stops each call from adding another BenchApply to the
  // schema.
  if (def) return def;
  def = SchemaInstance()->Datasets()->Add();
  def->SetName("BenchApply");
  def->SetUseStandardPermissions(false);
  def->SetCachedUpdates(true);
  def->SetUpdateTableName(QString::fromLatin1(kTable));
  TKvStatement* s =
      def->Statements()->Add(QStringLiteral("SELECT id, name, qty, amount FROM %1 ORDER BY id").arg(kTable), false);
  s->SetCommandType(arSelect);
  s->SetDefault(true);
  return def;
}

// Multiples of 1.25 need at most two decimals, so nothing is rounded: 10001 gives 12501.25, which
// fits numeric(12,2) exactly.
QString amountText(int i) { return QString::number(i * 1.25, 'f', 2); }

void BM_DataSourceCachedApply(benchmark::State& state) {
  auto c = connect(state);
  if (!c) return;
  TKvDataSet* def = definition();
  for (auto _ : state) {
    state.PauseTiming();
    refill(*c);
    TKvQuery q(nullptr, "BenchApply");
    q.setConnection(c.get());
    // No open() follows: the field lookups and first() below rely on Initialize having brought in
    // the fields and rows.
    q.Initialize(nullptr, true, def, nullptr, {}, false);
    KvField* id = q.fieldByName("id");
    // The new flags are or-ed in, so those that id already has stay set.
    id->setProviderFlags(id->providerFlags() | pfInKey | pfInWhere);
    KvField* qty = q.fieldByName("qty");
    for (q.first(); !q.eof(); q.next()) {
      q.edit();
      // Adds 1 to g % 100, so row 99 goes to 100, the same value that the libpq loop computes as i
      // % 100 + 1.
      qty->setAsInteger(qty->asInteger() + 1);
      q.post();
    }
    // Ids start at 10,001, just past the refilled rows, and the values follow the column order of
    // the SELECT: id, name, qty, amount.
    for (int i = kRows + 1; i <= 2 * kRows; ++i)
      q.appendRecord({i, QStringLiteral("name %1").arg(i), i % 100, amountText(i)});
    state.ResumeTiming();
    if (q.ApplyUpdates(0) != 0) state.SkipWithError("apply failed");
    state.PauseTiming();
    if (q.updatesPending()) state.SkipWithError("changes left pending");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kRows);
}

PGconn* rawConnect(benchmark::State& state) {
  // The caller owns the returned connection and must end it with PQfinish.
  PGconn* conn = kvBenchRawConnect(state);
  if (!conn) return nullptr;
  return conn;
}

void exec(PGconn* c, const char* sql) { PQclear(PQexec(c, sql)); }

void BM_LibpqUpdateInsertLoop(benchmark::State& state) {
  auto c = connect(state);
  if (!c) return;
  PGconn* conn = rawConnect(state);
  if (!conn) return;
  // Prepared statements belong to the session, so preparing them once serves all iterations. The
  // table must exist by then, which connect() has seen to. With no parameter types given, the
  // server infers them from the columns.
  PQclear(PQprepare(conn, "upd", "UPDATE kv_bench_query_apply SET qty = $1 WHERE id = $2", 2, nullptr));
  PQclear(PQprepare(conn, "ins", "INSERT INTO kv_bench_query_apply (id, name, qty, amount) VALUES ($1, $2, $3, $4)", 4,
                    nullptr));
  // Sends text parameters, which end in a zero byte and so need no lengths or formats, and frees
  // the result on success and failure alike.
  auto run = [&](const char* name, int n, const char* const* v) {
    PGresult* r = PQexecPrepared(conn, name, n, v, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQerrorMessage(conn));
    PQclear(r);
  };
  for (auto _ : state) {
    state.PauseTiming();
    // TRUNCATE needs an exclusive lock on the table and would wait for an open transaction on
    // conn. The COMMIT that ends each iteration releases that lock in time.
    refill(*c);
    state.ResumeTiming();
    exec(conn, "BEGIN");
    for (int i = 1; i <= kRows; ++i) {
      const std::string id = std::to_string(i), qty = std::to_string(i % 100 + 1);
      // The pointers refer into id and qty, which live until the end of the loop body, after run()
      // has returned. The order is that of the statement: $1 is qty, $2 is id.
      const char* v[2] = {qty.c_str(), id.c_str()};
      run("upd", 2, v);
    }
    for (int i = kRows + 1; i <= 2 * kRows; ++i) {
      const std::string id = std::to_string(i), name = "name " + id, qty = std::to_string(i % 100),
                        amount = amountText(i).toStdString();
      const char* v[4] = {id.c_str(), name.c_str(), qty.c_str(), amount.c_str()};
      run("ins", 4, v);
    }
    exec(conn, "COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * 2 * kRows);
  PQfinish(conn);
}

}  // namespace

// Wall-clock time is used because time spent waiting for the server does not show up in the CPU
// time of this process.
BENCHMARK(BM_DataSourceCachedApply)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LibpqUpdateInsertLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
KV_BENCHMARK_MAIN();
