// Definition streamer against a plain QXmlStreamWriter/Reader pass over the
// same document, and zlib level 1 (what the definition blobs use) over the
// same bytes. Throughput is bytes of XML per second.

#include "bench/support/KvBenchMain.h"
#include "BenchModel.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/xml/KvXmlElement.h"
#include "framework/core/xml/TKvXMLStreamer.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

// Used for both the synthetic model and the real dataset definition, so the two documents have the
// same number of fields.
constexpr int kItems = 1000;

// Filled on the first call and kept for the whole process, so the write benchmark and document()
// work on one object.
const TKvBenchDataSet& model() {
  static TKvBenchDataSet* ds = [] {
    auto* d = new TKvBenchDataSet();
    FillBenchDataSet(*d, kItems);
    return d;
  }();
  return *ds;
}

// The serialized model, produced once. The read, parse and compression benchmarks take it as
// input, and the write benchmarks use its size to compute their rate.
const QByteArray& document() {
  static const QByteArray xml = TKvXMLStreamer().ToXml(&model());
  return xml;
}

// Re-emits the parsed document with QXmlStreamWriter: the same elements,
// attributes and texts without the metadata layer.
void writePlain(QXmlStreamWriter& w, const KvXmlElement& e) {
  w.writeStartElement(e.name);
  // Attributes must follow the start tag directly, because the writer closes that tag as soon as
  // text or a child is written.
  for (const auto& a : e.attributes) w.writeAttribute(a.first, a.second);
  // Writing even an empty text would close the start tag, and a childless element would come out
  // as a start and end pair instead of a self-closed tag.
  if (!e.text.isEmpty()) w.writeCharacters(e.text);
  for (const auto& c : e.children) writePlain(w, c);
  w.writeEndElement();
}

// The real definition classes: a dataset definition of 1000 fields with
// some 30 stored properties each.
TKvDataSet* realDataSet() {
  // The dataset is added to the global schema once and stays there, since later calls return the
  // same pointer.
  static TKvDataSet* ds = [] {
    TKvDataSet* d = SchemaInstance()->Datasets()->Add();
    d->SetName("Kontrahenci");
    for (int i = 0; i < kItems; ++i) {
      TKvField* f = d->Fields()->Add();
      const QString n = QString::number(i);
      f->SetName("POLE_" + n);
      f->SetDisplayLabel("Pole " + n);
      f->SetDescription("Opis pola " + n + " – zażółć gęślą jaźń");
      f->SetCategory("Dane");
      f->SetDisplayFormat("#,##0.00");
      f->SetEditFormat("0.00");
      f->SetEditMask("!99-999;1;_");
      f->SetOrigin("kontrahenci.pole_" + n);
      f->SetDefaultExpression("0");
      f->SetCustomConstraint("x > 0");
      f->SetConstraintErrorMessage("Wartość musi być dodatnia");
      f->SetRegExpr("[0-9]+");
      f->SetLookup("Miasta");
      f->SetEditorPropertiesClassName("TcxCurrencyEditProperties");
      f->SetAlignment(KvDb::taRightJustify);
      f->SetAutoGenerateValue(KvDb::arDefault);
      f->SetDataType(KvDef::ftBCD);
      f->SetDecimalPrecision(18);
      f->SetDecimalScale(2);
      f->SetSize(40 + i % 10);
      f->SetDisplayWidth(12);
      f->SetColumn(i % 3);
      // Together with the column this lays the fields out three to a row: field 7 lands in column
      // 1 of row 2.
      f->SetRow(i / 3);
      f->SetFieldKind(KvDb::fkCalculated);
      f->SetInFieldDefs(false);
      f->SetMinValue(-1.5);
      f->SetMaxValue(1e6 + i);
      f->SetOptions(KvDef::coAllowNull | KvDef::coInUpdate);
      f->SetProviderFlags(KvDef::pfInUpdate | KvDef::pfInWhere);
      f->SetReadOnly(i % 2);
      f->SetRequired(true);
      f->SetVisible(false);
      f->SetCustomAttributes({"a=1"});
    }
    return d;
  }();
  return ds;
}

// XML of the real definition, cached like document() so that the benchmarks below share one input.
const QByteArray& realDocument() {
  static const QByteArray xml = TKvXMLStreamer().ToXml(realDataSet());
  return xml;
}

void BM_DataSetWrite(benchmark::State& state) {
  TKvXMLStreamer streamer;
  for (auto _ : state) benchmark::DoNotOptimize(streamer.ToXml(realDataSet()));
  // Every pass serializes the same unchanged dataset, so the bytes written are the iteration count
  // times the size of the cached document.
  state.SetBytesProcessed(state.iterations() * realDocument().size());
  state.counters["xml_bytes"] = static_cast<double>(realDocument().size());
}

// Times a full load into real definition objects, including creating the dataset and clearing it
// away again.
void BM_DataSetRead(benchmark::State& state) {
  TKvXMLStreamer streamer;
  // A list of its own, so the loaded copies do not pile up in the global schema next to the source
  // dataset.
  TKvDatasets list;
  for (auto _ : state) {
    TKvDataSet* ds = list.Add();
    // The load is bracketed on the schema singleton. Each start must be matched by the EndLoading
    // below before the next pass begins.
    SchemaInstance()->StartLoading();
    streamer.FromXml(ds, realDocument());
    SchemaInstance()->EndLoading();
    benchmark::DoNotOptimize(ds->Fields()->Count());
    // Empties the list in each pass; otherwise it would grow with the iteration count and later
    // passes would run under different conditions.
    list.Clear();
  }
  state.SetBytesProcessed(state.iterations() * realDocument().size());
}

// The document is parsed before the loop, so only the writing of the finished tree is timed.
void BM_DataSetPlainQtWrite(benchmark::State& state) {
  const KvXmlElement root = KvXmlParse(realDocument());
  for (auto _ : state) {
    // A fresh buffer per pass keeps the output from being appended to the previous one, and its
    // growth is part of the measured cost.
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    writePlain(w, root);
    w.writeEndDocument();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * realDocument().size());
}

void BM_DataSetPlainQtRead(benchmark::State& state) {
  for (auto _ : state) {
    QXmlStreamReader r(realDocument());
    qint64 n = 0;
    // atEnd() also turns true after a parse error, so the loop ends on malformed input too.
    while (!r.atEnd()) {
      r.readNext();
      // Summing the text lengths gives the pass a result that depends on the content. Whitespace
      // between elements counts as characters as well.
      if (r.isCharacters()) n += r.text().size();
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * realDocument().size());
}

void BM_DataSetZlibLevel1(benchmark::State& state) {
  const QByteArray& xml = realDocument();
  // compressBound gives the worst-case output size for this input, so one buffer allocated before
  // the loop is large enough for every pass.
  std::vector<Bytef> out(compressBound(static_cast<uLong>(xml.size())));
  for (auto _ : state) {
    // compress2 reads this as the buffer capacity and overwrites it with the compressed length. It
    // has to be reset each pass, or the next call would be told that the buffer is only as large
    // as the last result.
    uLongf len = static_cast<uLongf>(out.size());
    compress2(out.data(), &len, reinterpret_cast<const Bytef*>(xml.constData()), static_cast<uLong>(xml.size()), 1);
    benchmark::DoNotOptimize(len);
  }
  // The rate counts uncompressed input bytes, which makes it comparable with the XML benchmarks.
  state.SetBytesProcessed(state.iterations() * xml.size());
}

void BM_StreamerWrite(benchmark::State& state) {
  TKvXMLStreamer streamer;
  for (auto _ : state) benchmark::DoNotOptimize(streamer.ToXml(&model()));
  state.SetBytesProcessed(state.iterations() * document().size());
}

void BM_StreamerRead(benchmark::State& state) {
  TKvXMLStreamer streamer;
  for (auto _ : state) {
    // A new dataset per pass means each read starts from default values and an empty collection.
    // Its construction and destruction are timed too.
    TKvBenchDataSet ds;
    streamer.FromXml(&ds, document());
    benchmark::DoNotOptimize(ds.Fields()->Count());
  }
  state.SetBytesProcessed(state.iterations() * document().size());
}

// The plain counterpart of BM_StreamerWrite, working from a tree parsed once in advance.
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

// Walks the tokens without building a tree or setting properties, as a lower reference for
// BM_StreamerRead.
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

// Builds the KvXmlElement tree and stops there, with no model object filled from it.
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
  // A plain value beside the rate: the size of one document, not a sum over the iterations.
  state.counters["xml_bytes"] = static_cast<double>(xml.size());
}

}  // namespace

// No iteration count is given, so the library repeats each benchmark until the timing is stable
// enough.
BENCHMARK(BM_StreamerWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamerRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLevel1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetPlainQtWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetPlainQtRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetZlibLevel1)->Unit(benchmark::kMillisecond);
KV_BENCHMARK_MAIN();
