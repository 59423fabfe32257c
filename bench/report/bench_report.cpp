// Preparing a master-detail report of 1,000 masters x 10 details = 10,000
// rows (a query per master row, masters in groups of 100 with group totals,
// sums in the detail footers, page totals and "Strona [Page#] z
// [TotalPages#]" in every page footer, a summary) against fetching and
// walking the same rows in the same order without the engine; then writing
// those pages as PDF (pages per second: the "pages" counter), and as one XLSX
// sheet of 30 and of 300 pages (linear: 300 pages take about 10 times as long).
// The ratios are the times of BM_Prepare / BM_FetchOnly and
// BM_XlsxSheet/300 / BM_XlsxSheet/30.
// Needs a server: KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD (as scripts/test.sh
// sets them) and the database kavrin_test (KAVRIN_BENCH_DB overrides).

#include "bench/support/KvBenchPg.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/report/engine/KvReportEngine.h"
#include "platform/report/output/KvReportPdf.h"
#include "platform/report/output/KvReportXlsx.h"
#include "platform/report/template/TKvReportObjects.h"
#include "platform/report/template/TKvReportTemplate.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <memory>

namespace {

// Builds a master-detail template in code, runs it through the report engine and times each stage
// on its own. prepare() joins reportTemplate() with a connection and returns finished pages.
// BM_Prepare repeats that call, while the export benchmarks make it once before their loops, so
// only the writing of the file counts. BM_FetchOnly runs the same two statements by hand, so a
// change to either query affects both sides of the comparison.
const char* kMasterSql =
    "SELECT g AS id, 'Klient ' || g AS nazwa, 'Region ' || ((g - 1) / 100) AS region FROM generate_series(1, 1000) g "
    "ORDER BY g";
// MID takes the id of the current master row. For MID = 3 and g = 10 the row has id 310 and kwota
// (30 + 10) * 1.25 = 50.00.
const char* kDetailSql =
    "SELECT :MID * 100 + g AS id, 'Towar ' || g AS towar, ((:MID * 10 + g) * 1.25)::numeric(12,2) AS kwota "
    "FROM generate_series(1, 10) g ORDER BY g";

std::unique_ptr<KvConnection> connect(benchmark::State& state) {
  auto conn = std::make_unique<KvConnection>();
  conn->params() = kvBenchConnectionDef();
  try {
    conn->open();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
  return conn;
}

// Puts a text object of fixed height on a band. The value is read as UTF-8 because the captions
// contain Polish letters; the name must be plain Latin-1. The result is needed only where a caller
// sets more properties, as for D3.
TKvReportText* text(TKvReportBand* b, const char* name, const char* value, double left, double width) {
  auto* t = b->AddObject<TKvReportText>(QLatin1String(name));
  t->SetText(QString::fromUtf8(value));
  t->SetLeft(left);
  t->SetWidth(width);
  t->SetHeight(4.5);
  return t;
}

std::unique_ptr<TKvReportTemplate> reportTemplate() {
  auto t = std::make_unique<TKvReportTemplate>();
  t->SetTitle(QStringLiteral("Zamówienia"));
  t->AddQuery(QStringLiteral("M"), QLatin1String(kMasterSql));
  // MID must match the :MID placeholder in kDetailSql, and M.ID refers to the query added just
  // above as M. Renaming either means changing these strings too.
  t->AddQuery(QStringLiteral("D"), QLatin1String(kDetailSql))
      ->AddParam(QStringLiteral("MID"), KvReportEnums::ptInteger, QStringLiteral("M.ID"));
  TKvReportPage* p = t->AddPage(QStringLiteral("Page1"));
  text(p->AddBand<TKvPageHeader>(QStringLiteral("Header"), 6), "H1", "Zamówienia", 0, 100);
  auto* master = p->AddBand<TKvMasterData>(QStringLiteral("Master"), 5);
  master->SetDataSet(QStringLiteral("M"));
  auto* group = master->AddBand<TKvGroupHeader>(QStringLiteral("Region"), 6);
  // The region comes from the integer division (g - 1) / 100, so rows 1 to 100 are Region 0 and
  // row 101 starts Region 1, ten groups in all. The master query is sorted by g, which keeps each
  // group together.
  group->SetCondition(QStringLiteral("M.REGION"));
  text(group, "G1", "[REGION]", 0, 100);
  // The second argument names the detail band whose rows are summed. Region 0 covers 1,000 detail
  // rows and comes to 638,125.00.
  text(master->AddBand<TKvGroupFooter>(QStringLiteral("RegionTotal"), 6), "G2", "[REGION]: [SUM(KWOTA, Detail)]", 60, 90);
  text(master, "M1", "[ID]", 0, 20);
  text(master, "M2", "[NAZWA]", 20, 80);
  // The detail band is added to the master band, not to the page, which nests its rows under each
  // master row.
  auto* detail = master->AddBand<TKvDetailData>(QStringLiteral("Detail"), 4.5);
  detail->SetDataSet(QStringLiteral("D"));
  // Qualified with D because both queries have an id column.
  text(detail, "D1", "[D.ID]", 10, 20);
  text(detail, "D2", "[TOWAR]", 30, 60);
  auto* kw = text(detail, "D3", "[KWOTA]", 90, 40);
  kw->SetDisplayFormatKind(KvReportEnums::fkNumeric);
  kw->SetDisplayFormat(QStringLiteral("#,##0.00"));
  // Sits on the detail band itself and names no band in its SUM. For the first master the kwota
  // values are 11 to 20 times 1.25, 193.75 together.
  text(detail->AddBand<TKvDataFooter>(QStringLiteral("DFooter"), 5), "F1", "Razem [SUM(KWOTA)]", 90, 60);
  text(p->AddBand<TKvReportSummary>(QStringLiteral("Summary"), 6), "S1", "Ogółem [SUM(KWOTA, Detail)]", 60, 90);
  auto* footer = p->AddBand<TKvPageFooter>(QStringLiteral("Footer"), 6);
  // The total is known only once the last page exists, yet every footer prints it, the first one
  // included.
  text(footer, "P1", "Strona [Page#] z [TotalPages#]", 0, 60);
  text(footer, "P2", "Na stronie [SUM(KWOTA, Detail)] w [COUNT(*, Detail)]", 60, 90);
  return t;
}

std::unique_ptr<KvPreparedReport> prepare(KvConnection& conn) {
  auto t = reportTemplate();
  // Declared after the template it refers to, so it is destroyed first. The returned report
  // outlives both and must not depend on either.
  KvReportEngine e(*t);
  e.setConnection(&conn);
  return e.prepare();
}

void BM_FetchOnly(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  for (auto _ : state) {
    KvQueryDataSet m, d;
    m.setConnection(conn.get());
    m.fetchOptions().mode = fmAll;
    m.setSQL(QLatin1String(kMasterSql));
    m.open();
    d.setConnection(conn.get());
    d.fetchOptions().mode = fmAll;
    // The statement is set once; the loop below only changes the parameter and reopens the
    // dataset, 1,000 times for ten rows each.
    d.setSQL(QLatin1String(kDetailSql));
    size_t total = 0;
    KvField* id = m.fieldByName(QStringLiteral("ID"));
    for (m.first(); !m.eof(); m.next()) {
      total += m.fieldByName(QStringLiteral("NAZWA"))->value().toString().size();
      total += m.fieldByName(QStringLiteral("REGION"))->value().toString().size();
      // The dataset is closed before the new MID is set, so the next open() runs the query for the
      // current master row.
      d.close();
      d.paramByName(QStringLiteral("MID")).setAsInteger(id->value().toInt());
      d.open();
      for (d.first(); !d.eof(); d.next())
        for (KvField* f : d.fields()) total += f->value().toString().size();
    }
    benchmark::DoNotOptimize(total);
  }
}

void BM_Prepare(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  int pages = 0;
  for (auto _ : state) {
    auto r = prepare(*conn);
    pages = r->pageCount();
    benchmark::DoNotOptimize(r);
  }
  // A rate counter is divided by the measured time: 200 pages in each of 5 iterations taking 2
  // seconds in total would show 500 pages per second.
  state.counters["pages"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["pages_per_report"] = pages;
}

void BM_Pdf(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  auto r = prepare(*conn);
  // The directory and the file in it are deleted when the function returns; every iteration writes
  // to the same path.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.pdf"));
  for (auto _ : state) kvExportPdf(*r, file, {QStringLiteral("bench"), QString()});
  state.counters["pages"] = benchmark::Counter(double(r->pageCount()) * state.iterations(), benchmark::Counter::kIsRate);
}

// The first n pages of the report (repeated when it has fewer) on one sheet.
void BM_XlsxSheet(benchmark::State& state) {
  auto conn = connect(state);
  if (!conn) return;
  const auto full = prepare(*conn);
  KvPreparedReport r;
  // The remainder wraps round to the first page: if the report had 200 pages, i = 200 would take
  // page 0 again. The report must have at least one page, or the remainder would divide by zero.
  for (int i = 0; i < state.range(0); ++i) r.pages << full->pages[i % full->pageCount()];
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
  for (auto _ : state) kvExportXlsx(r, file, {true});
  state.counters["pages"] = benchmark::Counter(double(r.pageCount()) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FetchOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond)->MinTime(3);
// Each Arg registers a separate run, and its value reaches the function as state.range(0), the
// page count.
BENCHMARK(BM_XlsxSheet)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QGuiApplication, which chooses its platform plugin on construction. The
  // offscreen plugin needs no display, and a value already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
