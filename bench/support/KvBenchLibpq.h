#pragma once
// The yardstick of the benchmarks that compare with bare libpq: a plain
// connection to the benchmarks' server.

#include "bench/support/KvBenchPg.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <vector>

// A bare libpq connection to `def` (the yardstick of the benchmarks that
// compare with libpq); nullptr, with the benchmark marked skipped, when the
// server refuses it.
inline PGconn* kvBenchRawConnect(benchmark::State& state, const KvConnectionDef& def = kvBenchConnectionDef()) {
  const KvLibpqParams kv = def.toLibpq();
  std::vector<const char*> keys, values;
  for (const auto& p : kv) {
    keys.push_back(p.first.constData());
    values.push_back(p.second.constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    state.SkipWithError(PQerrorMessage(conn));
    PQfinish(conn);
    return nullptr;
  }
  return conn;
}
