// FormatFloat, FloatToStr and Format over 1e6 values against QString::number
// and QString::arg doing the nearest equivalent job.

#include "bench/support/KvBenchMain.h"
#include "platform/base/KvFormat.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The number of values formatted in one pass. Multiplying it by the iteration count turns the item
// rate into formatted values per second, so it must stay equal to the length of the vector that
// values() returns.
constexpr int kValues = 1000000;

// Built on the first call and shared by all the benchmarks here. The fixed seed gives both sides
// of a comparison the same numbers, and the callers fetch the vector before their timing loop.
const std::vector<double>& values() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> d(-1e7, 1e7);
    std::vector<double> out(kValues);
    for (double& x : out) x = d(rng);
    return out;
  }();
  return v;
}

void BM_FormatFloat(benchmark::State& state) {
  const auto& v = values();
  const QString pattern = QStringLiteral("#,##0.00");
  for (auto _ : state)
    for (double x : v) benchmark::DoNotOptimize(kvFormatFloat(pattern, x));
  state.SetItemsProcessed(state.iterations() * kValues);
}

// Two fixed decimals as in the pattern above, but without digit grouping: 1234567.891 becomes
// 1234567.89.
void BM_QStringNumberFixed(benchmark::State& state) {
  const auto& v = values();
  for (auto _ : state)
    for (double x : v) benchmark::DoNotOptimize(QString::number(x, 'f', 2));
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_FloatToStr(benchmark::State& state) {
  const auto& v = values();
  for (auto _ : state)
    for (double x : v) benchmark::DoNotOptimize(kvFloatToStr(x));
  state.SetItemsProcessed(state.iterations() * kValues);
}

// Up to 15 significant digits, with trailing zeros dropped.
void BM_QStringNumberGeneral(benchmark::State& state) {
  const auto& v = values();
  for (auto _ : state)
    for (double x : v) benchmark::DoNotOptimize(QString::number(x, 'g', 15));
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_Format(benchmark::State& state) {
  const auto& v = values();
  const QString pattern = QStringLiteral("Pozycja %d: %.2f %s");
  const QString name = QStringLiteral("kwota");
  for (auto _ : state)
    for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(kvFormat(pattern, {i, v[i], name}));
  state.SetItemsProcessed(state.iterations() * kValues);
}

// Each arg() call returns a new string with the lowest numbered marker replaced, so one line costs
// three substitutions. With i = 7 and a value of 12.5 the result is "Pozycja 7: 12.50 kwota".
void BM_QStringArg(benchmark::State& state) {
  const auto& v = values();
  const QString pattern = QStringLiteral("Pozycja %1: %2 %3");
  const QString name = QStringLiteral("kwota");
  for (auto _ : state)
    for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(pattern.arg(i).arg(v[i], 0, 'f', 2).arg(name));
  state.SetItemsProcessed(state.iterations() * kValues);
}

}  // namespace

// A fixed count of three passes, that is 3 million conversions per benchmark, replaces the
// library's own choice of iterations.
BENCHMARK(BM_FormatFloat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QStringNumberFixed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloatToStr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QStringNumberGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Format)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QStringArg)->Unit(benchmark::kMillisecond)->Iterations(3);

KV_BENCHMARK_MAIN();
