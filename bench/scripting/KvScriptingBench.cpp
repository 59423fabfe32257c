// Event calls through a provider against the bare engine: 100,000 calls of a
// three-parameter handler through CallFunction1 (name lookup, Enabled, the
// argument list, error guard, write-back) and through
// KvScriptEngine::callFunction on the same program. Each side runs five
// times, alternating; the ratio of the fastest runs is printed at the end.

#include "platform/script/KvScriptEngine.h"
#include "scripting/KvScripting.h"
#include "scripting/TKvScriptingProviders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kCalls = 100000;

const QString kScript = QStringLiteral(
    "procedure grid_OnKeyDown(Sender: TObject; var Key: Integer; Shift: Integer);\r\n"
    "begin\r\n"
    "  if Key = 13 then Key := 0;\r\n"
    "end;\r\n"
    "begin\r\nend.");

TKvDatasetScriptingProvider& provider() {
  static TKvDatasetScriptingProvider* p = [] {
    KvScripting::install();
    auto* made = new TKvDatasetScriptingProvider();
    made->SetScript(kScript);
    return made;
  }();
  return *p;
}

QObject g_sender;
double g_providerNs = 0, g_engineNs = 0;

void BM_CallFunction1(benchmark::State& state) {
  TKvDatasetScriptingProvider& p = provider();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kCalls; ++i) {
      QVariant params = QVariantList{QVariant::fromValue<QObject*>(&g_sender), 13, 0};
      p.CallFunction1(QStringLiteral("grid_OnKeyDown"), params);
      benchmark::DoNotOptimize(params);
    }
    const double ns = double(t.nsecsElapsed());
    if (g_providerNs == 0 || ns < g_providerNs) g_providerNs = ns;
  }
}
BENCHMARK(BM_CallFunction1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_EngineCallFunction(benchmark::State& state) {
  KvScriptEngine& e = provider().ScriptEngine();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kCalls; ++i) {
      QVariantList args{QVariant::fromValue<QObject*>(&g_sender), 13, 0};
      e.callFunction(QStringLiteral("grid_OnKeyDown"), args);
      benchmark::DoNotOptimize(args);
    }
    const double ns = double(t.nsecsElapsed());
    if (g_engineNs == 0 || ns < g_engineNs) g_engineNs = ns;
  }
}
BENCHMARK(BM_EngineCallFunction)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_engineNs > 0 && g_providerNs > 0)
    std::printf("CallFunction1 / KvScriptEngine::callFunction = %.3f (%d calls: %.1f ms / %.1f ms)\n",
                g_providerNs / g_engineNs, kCalls, g_providerNs / 1e6, g_engineNs / 1e6);
  return 0;
}
