#pragma once
// The main of a benchmark: the program's start-up settings, then Google
// Benchmark's own main. Use KV_BENCHMARK_MAIN() in place of BENCHMARK_MAIN().

#include "platform/base/KvProcessStart.h"

#include <benchmark/benchmark.h>

#define KV_BENCHMARK_MAIN()                                           \
  int main(int argc, char** argv) {                                   \
    kvStartProcess();                                                 \
    ::benchmark::Initialize(&argc, argv);                             \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                            \
    ::benchmark::Shutdown();                                          \
    return 0;                                                         \
  }                                                                   \
  int main(int, char**)
