// ObjectToParam + LoadObjectFromBlobField of a definition with 1000 items,
// against the XML streamer alone (the same document written and read without
// compression) as the baseline: the difference is the zlib overhead.

#include "framework/core/persistence/KvBlob.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"
#include "platform/db/conn/KvParam.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

// Compares two round trips of one filled object tree. fill() adds items through variables(), which
// hands out the same collection that the Items property exposes to the persistence code. Each
// benchmark builds and fills its root once, before its timed loop, then writes it and reads the
// result into a second root. That target is also made only once, so each iteration after the first
// reads into an object that has already been loaded.
class TKvBenchRoot : public TPersistent {
  Q_OBJECT
  KV_PROP_RO(TKvCollection*, Items, "", "")
 public:
  explicit TKvBenchRoot(QObject* owner = nullptr) : TPersistent(owner), items_(new TKvVariables(this)) {}
  TKvCollection* Items() const { return items_; }
  TKvVariables* variables() const { return items_; }

 private:
  TKvVariables* items_;
};

namespace {

void fill(TKvBenchRoot& root, int n) {
  for (int i = 0; i < n; ++i) {
    TKvVariable* v = root.variables()->Add();
    v->SetName(QStringLiteral("Zmienna%1").arg(i));
    v->SetDescription(QStringLiteral("Opis zmiennej numer %1 z polskimi literami: zażółć gęślą jaźń").arg(i));
    v->SetScript(QStringLiteral("function GETDEFAULTVALUE(x)\n{\n  return %1;\n}\n").arg(i));
    v->SetVarType(i % 2 ? QStringLiteral("varInteger") : QStringLiteral("varDouble"));
    // Only 17 dataset names occur, while name, description, script and parameter differ for each
    // item. For i = 18 the item is Zmienna18, varDouble, Zrodlo1, p18 with index 19.
    v->SetDataset(QStringLiteral("Zrodlo%1").arg(i % 17));
    v->SetParam(QStringLiteral("p%1").arg(i));
    v->SetIdx(i + 1);
  }
}

void BM_StreamerOnly(benchmark::State& state) {
  TKvBenchRoot root;
  fill(root, 1000);
  TKvBenchRoot target;
  // Both streamers are built outside the loop and reused, so their construction is not part of the
  // measured time.
  TKvXMLStreamer writer(nullptr, KvBlobWriteIgnore());
  TKvXMLStreamer reader(nullptr, KvBlobReadIgnore());
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray xml = writer.ToXml(&root);
    reader.FromXml(&target, xml);
    bytes = xml.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StreamerOnly)->Unit(benchmark::kMillisecond);

void BM_BlobWriteRead(benchmark::State& state) {
  TKvBenchRoot root;
  fill(root, 1000);
  TKvBenchRoot target;
  KvParam param(QStringLiteral("P3"));
  qint64 bytes = 0;
  for (auto _ : state) {
    ObjectToParam(param, &root, true, kpmBlob);
    LoadObjectFromBlobField(param.value(), &target);
    // The size of the stored value; set against the bytes counter of BM_StreamerOnly, it shows how
    // far the blob form shrinks the document.
    bytes = param.value().toByteArray().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BlobWriteRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_persistence.moc"
