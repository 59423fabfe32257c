// Definition streamer against a plain QXmlStreamWriter/Reader pass over the
// same document, and zlib level 1 (what the definition blobs use) over the
// same bytes. Throughput is bytes of XML per second.

#include "BenchModel.h"

#include "framework/core/xml/KvXmlElement.h"
#include "framework/core/xml/TKvXMLStreamer.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

constexpr int kItems = 1000;

const TKvBenchDataSet& model() {
  static TKvBenchDataSet* ds = [] {
    auto* d = new TKvBenchDataSet();
    FillBenchDataSet(*d, kItems);
    return d;
  }();
  return *ds;
}

const QByteArray& document() {
  static const QByteArray xml = TKvXMLStreamer().ToXml(&model());
  return xml;
}

// Re-emits the parsed document with QXmlStreamWriter: the same elements,
// attributes and texts without the metadata layer.
void writePlain(QXmlStreamWriter& w, const KvXmlElement& e) {
  w.writeStartElement(e.name);
  for (const auto& a : e.attributes) w.writeAttribute(a.first, a.second);
  if (!e.text.isEmpty()) w.writeCharacters(e.text);
  for (const auto& c : e.children) writePlain(w, c);
  w.writeEndElement();
}

void BM_StreamerWrite(benchmark::State& state) {
  TKvXMLStreamer streamer;
  for (auto _ : state) benchmark::DoNotOptimize(streamer.ToXml(&model()));
  state.SetBytesProcessed(state.iterations() * document().size());
}

void BM_StreamerRead(benchmark::State& state) {
  TKvXMLStreamer streamer;
  for (auto _ : state) {
    TKvBenchDataSet ds;
    streamer.FromXml(&ds, document());
    benchmark::DoNotOptimize(ds.Fields()->Count());
  }
  state.SetBytesProcessed(state.iterations() * document().size());
}

void BM_PlainQtWrite(benchmark::State& state) {
  const KvXmlElement root = KvXmlParse(document());
  for (auto _ : state) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    writePlain(w, root);
    w.writeEndDocument();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * document().size());
}

void BM_PlainQtRead(benchmark::State& state) {
  for (auto _ : state) {
    QXmlStreamReader r(document());
    qint64 n = 0;
    while (!r.atEnd()) {
      r.readNext();
      if (r.isCharacters()) n += r.text().size();
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * document().size());
}

void BM_ParseOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(KvXmlParse(document()));
  state.SetBytesProcessed(state.iterations() * document().size());
}

void BM_ZlibLevel1(benchmark::State& state) {
  const QByteArray& xml = document();
  std::vector<Bytef> out(compressBound(static_cast<uLong>(xml.size())));
  for (auto _ : state) {
    uLongf len = static_cast<uLongf>(out.size());
    compress2(out.data(), &len, reinterpret_cast<const Bytef*>(xml.constData()), static_cast<uLong>(xml.size()), 1);
    benchmark::DoNotOptimize(len);
  }
  state.SetBytesProcessed(state.iterations() * xml.size());
  state.counters["xml_bytes"] = static_cast<double>(xml.size());
}

}  // namespace

BENCHMARK(BM_StreamerWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamerRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLevel1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
