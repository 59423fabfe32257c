// Applying 10,000 cached inserts (and 10,000 cached updates) through the
// table adapter against the same statements run as a loop: parameterised
// INSERTs through KvConnection, and a bare libpq loop of prepared statements,
// each in one transaction. Only the writing is timed (building the cache and
// emptying the table are not).
// Needs a server: KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD (as scripts/test.sh
// sets them) and the database kavrin_test (KAVRIN_BENCH_DB overrides).

#include "bench/support/KvBenchMain.h"
#include "bench/support/KvBenchLibpq.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvTableAdapter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kRows = 10000;
// The libpq benchmarks spell this name out in their own SQL, so a rename has to be made there as
// well.
const char* kTable = "kv_bench_update";

KvConnectionDef definition() { return kvBenchConnectionDef(); }

// Opens the connection and leaves an empty table. An existing table keeps its columns, as CREATE
// TABLE IF NOT EXISTS does not alter it. On an exception the benchmark is marked skipped and false
// returned; the caller must then return without entering its loop.
bool connect(KvConnection& conn, benchmark::State& state) {
  conn.params() = definition();
  try {
    conn.open();
    conn.execSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id int PRIMARY KEY, name text, qty int, amount numeric(12,2))")
                     .arg(kTable));
    conn.execSQL(QStringLiteral("TRUNCATE %1").arg(kTable));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return false;
  }
  return true;
}

void reset(KvConnection& conn) { conn.execSQL(QStringLiteral("TRUNCATE %1").arg(kTable)); }

void fillTable(KvConnection& conn) {
  // Gives ids 1 to 10,000; for g = 3 the row is (3, 'name 3', 3, 3.75). The space in `g % 100`
  // matters: without it QString::arg would take the percent sign and digits for a place marker.
  conn.execSQL(QStringLiteral("INSERT INTO %1 SELECT g, 'name ' || g, g % 100, g * 1.25 FROM generate_series(1, %2) g")
                   .arg(kTable)
                   .arg(kRows));
}

// The adapter holds the address of `ds`, so it is declared after it and destroyed before it.
// Without rows, WHERE false still brings the four columns, which is enough to append to; with
// rows, the whole table is loaded.
struct Cache {
  KvQueryDataSet ds;
  std::unique_ptr<KvTableAdapter> adapter;
  explicit Cache(KvConnection& conn, bool withRows) {
    ds.setConnection(&conn);
    ds.setSQL(QStringLiteral("SELECT id, name, qty, amount FROM %1 %2").arg(kTable, withRows ? "ORDER BY id" : "WHERE false"));
    ds.fetchOptions().mode = fmAll;
    ds.open();
    KvField* id = ds.fieldByName("id");
    // Adds the key flag to those the field already has, marking `id` as the column that identifies
    // a row.
    id->setProviderFlags(id->providerFlags() | pfInKey);
    adapter = std::make_unique<KvTableAdapter>(&ds, &conn);
    adapter->options().updateTableName = QString::fromLatin1(kTable);
    adapter->options().refreshMode = rmManual;
    // Switched on before the benchmarks append or edit, since they count on the changes waiting
    // for applyUpdates.
    adapter->setCachedUpdates(true);
  }
};

void BM_CachedInsertApply(benchmark::State& state) {
  KvConnection conn;
  if (!connect(conn, state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    reset(conn);
    Cache c(conn, false);
    // The same values as the two insert loops write: i = 3 gives "name 3", 3 and "3.75", and i =
    // 100 gives a quantity of 0 and "125.00".
    for (int i = 1; i <= kRows; ++i)
      c.ds.appendRecord({i, QStringLiteral("name %1").arg(i), i % 100, QString::number(i * 1.25, 'f', 2)});
    state.ResumeTiming();
    if (c.adapter->applyUpdates(0) != 0) state.SkipWithError("apply failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CachedUpdateApply(benchmark::State& state) {
  KvConnection conn;
  if (!connect(conn, state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    reset(conn);
    fillTable(conn);
    Cache c(conn, true);
    KvField* qty = c.ds.fieldByName("qty");
    for (c.ds.first(); !c.ds.eof(); c.ds.next()) {
      c.ds.edit();
      // Only the quantity changes. Row 99 goes from 99 to 100 and row 100 from 0 to 1, the values
      // BM_LibpqUpdateLoop computes as i % 100 + 1. The refill in each pass keeps them from
      // growing.
      qty->setAsInteger(qty->asInteger() + 1);
      c.ds.post();
    }
    state.ResumeTiming();
    if (c.adapter->applyUpdates(0) != 0) state.SkipWithError("apply failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ConnectionInsertLoop(benchmark::State& state) {
  KvConnection conn;
  if (!connect(conn, state)) return;
  KvCommand cmd(&conn, QStringLiteral("INSERT INTO %1 (id, name, qty, amount) VALUES (:id, :name, :qty, :amount)").arg(kTable));
  cmd.setPrepared(true);
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied before the transaction starts, and needed in each pass: the ids begin at 1 again and
    // would collide with the primary key.
    reset(conn);
    state.ResumeTiming();
    conn.startTransaction();
    for (int i = 1; i <= kRows; ++i) {
      cmd.paramByName("id").setAsInteger(i);
      cmd.paramByName("name").setAsString(QStringLiteral("name %1").arg(i));
      cmd.paramByName("qty").setAsInteger(i % 100);
      KvParam& amount = cmd.paramByName("amount");
      // The amount is passed as decimal text under a decimal type, so it does not go through
      // binary floating point on its way to the numeric column.
      amount.setDataType(ftFMTBcd);
      amount.setValue(QString::number(i * 1.25, 'f', 2));
      cmd.execute();
    }
    conn.commit();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

PGconn* rawConnect(benchmark::State& state) {
  PGconn* conn = kvBenchRawConnect(state, definition());
  if (!conn) return nullptr;
  return conn;
}

// PQclear frees the result that PQexec allocates; its status is not looked at.
void exec(PGconn* c, const std::string& sql) { PQclear(PQexec(c, sql.c_str())); }

void BM_LibpqInsertLoop(benchmark::State& state) {
  KvConnection kc;
  if (!connect(kc, state)) return;
  PGconn* conn = rawConnect(state);
  if (!conn) return;
  // A prepared statement belongs to its connection, so one preparation before the loop serves all
  // passes. The null type list leaves the server to infer the four parameter types.
  PQclear(PQprepare(conn, "ins", "INSERT INTO kv_bench_update (id, name, qty, amount) VALUES ($1, $2, $3, $4)", 4, nullptr));
  for (auto _ : state) {
    state.PauseTiming();
    exec(conn, "TRUNCATE kv_bench_update");
    state.ResumeTiming();
    exec(conn, "BEGIN");
    for (int i = 1; i <= kRows; ++i) {
      // Whole and fractional parts come from integers: i = 3 gives 375, hence "3.75", and i = 4
      // gives 500, hence "5.0". The remainder can only be 0, 25, 50 or 75, so no leading zero is
      // needed. The largest product, 1,250,000, fits an int.
      const std::string id = std::to_string(i), name = "name " + id, qty = std::to_string(i % 100),
                        amount = std::to_string(i * 125 / 100) + "." + std::to_string(i * 125 % 100);
      // These pointers borrow from the strings above, which must live until PQexecPrepared
      // returns. Null lengths and formats mean zero-terminated text parameters.
      const char* v[4] = {id.c_str(), name.c_str(), qty.c_str(), amount.c_str()};
      PGresult* r = PQexecPrepared(conn, "ins", 4, v, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQerrorMessage(conn));
      PQclear(r);
    }
    exec(conn, "COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  PQfinish(conn);
}

void BM_LibpqUpdateLoop(benchmark::State& state) {
  KvConnection kc;
  if (!connect(kc, state)) return;
  PGconn* conn = rawConnect(state);
  if (!conn) return;
  PQclear(PQprepare(conn, "upd", "UPDATE kv_bench_update SET qty = $1 WHERE id = $2", 2, nullptr));
  for (auto _ : state) {
    state.PauseTiming();
    // Emptying and filling run on `kc`, the updates on `conn`. The rows must be committed before
    // the second connection can see them, and the COMMIT below must end its transaction before the
    // next TRUNCATE, which would otherwise wait for its lock.
    reset(kc);
    fillTable(kc);
    state.ResumeTiming();
    exec(conn, "BEGIN");
    for (int i = 1; i <= kRows; ++i) {
      const std::string id = std::to_string(i), qty = std::to_string(i % 100 + 1);
      const char* v[2] = {qty.c_str(), id.c_str()};
      PGresult* r = PQexecPrepared(conn, "upd", 2, v, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQerrorMessage(conn));
      PQclear(r);
    }
    exec(conn, "COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  PQfinish(conn);
}

}  // namespace

// Real time is used because much of the work is waiting for the server, which does not show up in
// this process's CPU time.
BENCHMARK(BM_CachedInsertApply)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ConnectionInsertLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LibpqInsertLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CachedUpdateApply)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LibpqUpdateLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
KV_BENCHMARK_MAIN();
