// A script that walks 10,000 rows and reads two fields of each (First, Eof,
// Next, FieldByName, AsInteger, AsString through the library's members)
// against the same loop in C++ over the same dataset. Each side runs five
// times, alternating; the ratio of the fastest runs is printed at the end.
// The dataset is in memory (the benchmarks run without a server); a query
// that GetTable returns is the same kind of dataset to the members.

#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/KvScripting.h"

#include <QtCore/QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 10000;

KvMemDataSet& rows() {
  static KvMemDataSet* ds = [] {
    auto* d = new KvMemDataSet;
    d->addFieldDef(QStringLiteral("ID"), ftInteger);
    d->addFieldDef(QStringLiteral("NAME"), ftString, 40);
    d->open();
    KvField* id = d->fieldByName(QStringLiteral("ID"));
    KvField* name = d->fieldByName(QStringLiteral("NAME"));
    for (int i = 0; i < kRows; ++i) {
      d->append();
      id->setValue(i);
      name->setValue(QStringLiteral("nazwa %1").arg(i));
      d->post();
    }
    return d;
  }();
  return *ds;
}

KvScriptEngine& script() {
  static KvScriptEngine* e = [] {
    KvScripting::install();
    auto* s = new KvScriptEngine;
    s->setParent(&KvGlobalScriptEngine::engine());
    s->addObject(QStringLiteral("Q"), &rows());
    s->setText(QStringLiteral(
        "function Walk: Integer;\r\n"
        "var Sum, Len: Integer;\r\n"
        "begin\r\n"
        "  Sum := 0; Len := 0;\r\n"
        "  Q.First;\r\n"
        "  while not Q.Eof do begin\r\n"
        "    Sum := Sum + Q.FieldByName('ID').AsInteger;\r\n"
        "    Len := Len + Length(Q.FieldByName('NAME').AsString);\r\n"
        "    Q.Next;\r\n"
        "  end;\r\n"
        "  Result := Sum + Len;\r\n"
        "end;\r\n"
        "begin\r\nend."));
    if (!s->compile()) std::fprintf(stderr, "compile: %s\n", qPrintable(s->errorMessage()));
    return s;
  }();
  return *e;
}

qint64 walkInCpp() {
  KvMemDataSet& d = rows();
  qint64 sum = 0, len = 0;
  d.first();
  while (!d.eof()) {
    sum += d.fieldByName(QStringLiteral("ID"))->value().toLongLong();
    len += d.fieldByName(QStringLiteral("NAME"))->asString().size();
    d.next();
  }
  return sum + len;
}

qint64 walkInScript() { return script().callFunction(QStringLiteral("Walk")).toLongLong(); }

void BM_ScriptReadsTwoFields(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(walkInScript());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScriptReadsTwoFields)->Unit(benchmark::kMillisecond);

void BM_CppReadsTwoFields(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(walkInCpp());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CppReadsTwoFields)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (walkInScript() != walkInCpp()) {
    std::fprintf(stderr, "the script and C++ disagree\n");
    return 1;
  }
  double bestScript = 1e300, bestCpp = 1e300;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer t;
    t.start();
    walkInScript();
    bestScript = std::min(bestScript, double(t.nsecsElapsed()));
    t.restart();
    walkInCpp();
    bestCpp = std::min(bestCpp, double(t.nsecsElapsed()));
  }
  std::printf("script %.2f ms, C++ %.2f ms, ratio %.1f\n", bestScript / 1e6, bestCpp / 1e6, bestScript / bestCpp);
  benchmark::Shutdown();
  return 0;
}
