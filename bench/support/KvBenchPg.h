#pragma once
// The server the database benchmarks read: the settings scripts/test.sh
// exports (KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD), database kavrin_test
// unless KAVRIN_BENCH_DB names another.

#include "platform/db/conn/KvConnectionDef.h"

#include <QtCore/QString>

#include <cstdlib>

inline QString kvBenchEnv(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return QString::fromLocal8Bit(v ? v : fallback);
}

inline KvConnectionDef kvBenchConnectionDef() {
  KvConnectionDef d("BENCH");
  d.setValue("Server", kvBenchEnv("KAVRIN_TEST_PGHOST"));
  d.setValue("Port", kvBenchEnv("KAVRIN_TEST_PGPORT"));
  d.setValue("User_Name", kvBenchEnv("KAVRIN_TEST_PGUSER"));
  d.setValue("Password", kvBenchEnv("KAVRIN_TEST_PGPASSWORD"));
  d.setValue("Database", kvBenchEnv("KAVRIN_BENCH_DB", "kavrin_test"));
  return d;
}

