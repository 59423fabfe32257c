// Each pair times our code beside the nearest thing Qt does on its own with
// the same content, so the ratio says what the view adds.

#include "framework/ui/views/pdf/TKvPDFViewer.h"
#include "framework/ui/views/richtext/TKvRichEditControl.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/richtext/KvRtf.h"
#include "platform/widgets/scheduler/KvScheduler.h"

#include <QtCore/QBuffer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A document of about `pages` pages: 30 paragraphs a page, with bold,
// italic and Polish letters.
std::unique_ptr<QTextDocument> makeDocument(int pages) {
  // 200 pages make 6,000 paragraphs, 50 make 1,500.
  auto doc = std::make_unique<QTextDocument>();
  QTextCursor c(doc.get());
  QTextCharFormat plain, bold, italic;
  bold.setFontWeight(QFont::Bold);
  italic.setFontItalic(true);
  for (int i = 0; i < pages * 30; ++i) {
    // A new document already holds one empty block, so the first paragraph uses it; a break there
    // would leave a blank block at the top.
    if (i) c.insertBlock();
    c.insertText(QStringLiteral("Akapit %1: ").arg(i), bold);
    // The plain format is passed explicitly, as the cursor would otherwise go on in the format of
    // the preceding text.
    c.insertText(QStringLiteral("Zażółć gęślą jaźń, dostawa towaru do magazynu w terminie uzgodnionym "), plain);
    c.insertText(QStringLiteral("z kontrahentem"), italic);
    c.insertText(QStringLiteral(" - uwagi do zamówienia numer %1."), plain);
  }
  return doc;
}

// A data set with one blob field holding a document per row.
class DocumentRows : public KvDataSet {
 public:
  explicit DocumentRows(QList<QByteArray> rows) : rows_(std::move(rows)) {}

 protected:
  // The order matters: the field definitions are bound before defColumns is used, the rows are
  // appended before values are stored at `first + i`, and finishFetchedRows closes the fetch.
  // EventRows follows the same steps. IDs count from 1.
  void openCursor() override {
    bindFieldDefs({KvFieldDef{QStringLiteral("ID"), ftInteger}, KvFieldDef{QStringLiteral("DOK"), ftBlob}});
    const int first = appendFetchedRows(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
      storeRef().setValue(first + i, defColumns()[0], i + 1);
      storeRef().setValue(first + i, defColumns()[1], rows_[i]);
    }
    finishFetchedRows(first);
  }

 private:
  QList<QByteArray> rows_;
};

// 5,000 events over a year (an hour each, on working hours) and a daily
// pattern through the year, as a fetch makes them.
class EventRows : public KvDataSet {
 protected:
  void openCursor() override {
    bindFieldDefs({KvFieldDef{QStringLiteral("ID"), ftInteger}, KvFieldDef{QStringLiteral("POCZATEK"), ftDateTime},
                   KvFieldDef{QStringLiteral("KONIEC"), ftDateTime}, KvFieldDef{QStringLiteral("TEMAT"), ftWideString, 60},
                   KvFieldDef{QStringLiteral("KOLOR"), ftInteger}, KvFieldDef{QStringLiteral("TYP"), ftInteger},
                   KvFieldDef{QStringLiteral("POWTARZANIE"), ftWideString, 60}});
    // 5,000 single events plus the daily pattern, which is the last row.
    const int n = 5001;
    const int first = appendFetchedRows(n);
    const QDate start(2026, 1, 1);
    for (int i = 0; i < n; ++i) {
      const int r = first + i;
      const bool pattern = i == n - 1;
      // Days wrap after 365, the length of 2026, and hours run from 8 to 16, so an event ends by
      // 17:00. For i = 400 the day is start + 35, 5 February, and the hour 8 + 4, giving 12:00 to
      // 13:00. The pattern begins on 1 January at 7:00, before the single events of the day.
      const QDateTime a = pattern ? QDateTime(start, QTime(7, 0)) : QDateTime(start.addDays(i % 365), QTime(8 + i % 9, 0));
      storeRef().setValue(r, defColumns()[0], i + 1);
      storeRef().setValue(r, defColumns()[1], a);
      storeRef().setValue(r, defColumns()[2], a.addSecs(3600));
      storeRef().setValue(r, defColumns()[3], pattern ? QStringLiteral("Odprawa") : QStringLiteral("Dostawa %1").arg(i));
      // Seven colours, none of which carries from one byte into the next: i = 400 gives remainder
      // 1 and 0x1020FF, and the largest remainder, 6, gives 0x60C0FF.
      storeRef().setValue(r, defColumns()[4], 0x0000FF + (i % 7) * 0x102000);
      storeRef().setValue(r, defColumns()[5], pattern ? 1 : 0);
      storeRef().setValue(r, defColumns()[6], pattern ? QStringLiteral("FREQ=DAILY;UNTIL=20261231T235959") : QString());
    }
    finishFetchedRows(first);
  }
};

void BM_RtfRead200Pages(benchmark::State& state) {
  // Written once before the loop, so only reading is timed. Each pass fills a fresh document, as
  // the HTML counterpart does from the same text.
  const QByteArray rtf = KvRtf::write(makeDocument(200).get());
  for (auto _ : state) {
    QTextDocument doc;
    KvRtf::read(rtf, &doc);
    benchmark::DoNotOptimize(doc.blockCount());
  }
  state.counters["bytes"] = double(rtf.size());
}
BENCHMARK(BM_RtfRead200Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HtmlRead200Pages(benchmark::State& state) {
  const QString html = makeDocument(200)->toHtml();
  for (auto _ : state) {
    QTextDocument doc;
    doc.setHtml(html);
    benchmark::DoNotOptimize(doc.blockCount());
  }
}
BENCHMARK(BM_HtmlRead200Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RtfWrite200Pages(benchmark::State& state) {
  const auto doc = makeDocument(200);
  for (auto _ : state) benchmark::DoNotOptimize(KvRtf::write(doc.get()).size());
}
BENCHMARK(BM_RtfWrite200Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HtmlWrite200Pages(benchmark::State& state) {
  const auto doc = makeDocument(200);
  for (auto _ : state) benchmark::DoNotOptimize(doc->toHtml().size());
}
BENCHMARK(BM_HtmlWrite200Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

// A key typed into the rich-text view of a 50-page note: the editor asks
// for edit mode and writes the whole document into the field as RTF.
void BM_KeystrokeWriteBack50Pages(benchmark::State& state) {
  // Declared in the order rows, source, view, so that destruction runs the other way and the view
  // goes before the data it shows. The PDF benchmark below keeps this order too.
  DocumentRows rows({KvRtf::write(makeDocument(50).get())});
  rows.open();
  KvDataSource src;
  src.setDataSet(&rows);
  TKvRichEditControl edit;
  edit.SetField(QStringLiteral("DOK"));
  edit.SetDataSource(&src);
  edit.resize(800, 600);
  edit.show();
  // Lets the pending events of showing the view run before the loop, so that they are not charged
  // to the first key.
  QApplication::processEvents();
  edit.moveCursor(QTextCursor::End);
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent delivers the key before it returns, so no event loop is needed in the timed part.
    // The note is not restored between passes: five passes type five letters at its end.
    QApplication::sendEvent(&edit, &press);
    benchmark::DoNotOptimize(rows.fieldByName(QStringLiteral("DOK"))->value());
  }
}
BENCHMARK(BM_KeystrokeWriteBack50Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ToHtml50Pages(benchmark::State& state) {
  // The counterpart of the keystroke: the same 50 pages and the same five passes, but only Qt's
  // conversion of the document.
  const auto doc = makeDocument(50);
  for (auto _ : state) benchmark::DoNotOptimize(doc->toHtml().size());
}
BENCHMARK(BM_ToHtml50Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenEvents(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh data set in each pass, since the cost wanted is that of openCursor filling 5,001
    // rows.
    EventRows rows;
    rows.open();
    benchmark::DoNotOptimize(rows.recordCount());
  }
}
BENCHMARK(BM_OpenEvents)->Unit(benchmark::kMillisecond)->Iterations(1);

// The events read from the rows and painted (the data set already open).
void paintEvents(benchmark::State& state, KvSchedulerUi::ViewType type) {
  EventRows rows;
  rows.open();
  KvDataSource src;
  src.setDataSet(&rows);
  KvScheduler s;
  // Pairs of a scheduler storage field and the data set column that feeds it. The second names
  // must match those EventRows binds.
  const char* map[][2] = {{"ID", "ID"},       {"Start", "POCZATEK"}, {"Finish", "KONIEC"},         {"Caption", "TEMAT"},
                          {"LabelColor", "KOLOR"}, {"EventType", "TYP"}, {"RecurrenceInfo", "POWTARZANIE"}};
  for (auto& m : map) s.storage()->setFieldName(QString::fromLatin1(m[0]), QString::fromLatin1(m[1]));
  s.setViewType(type);
  s.setNavigatorVisible(false);
  s.resize(1200, 800);
  // One day in the middle of the year's events; the view type decides how much is painted around
  // it.
  s.selectDays(QDate(2026, 6, 15), QDate(2026, 6, 15));
  // Takes the size after the resize, so the image covers the whole control. The control is never
  // shown: render paints it straight into the image.
  QImage image(s.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Detaching first makes the second call a real change of source, so that each pass includes
    // reading the events and not just painting them.
    s.storage()->setDataSource(nullptr);
    s.storage()->setDataSource(&src);
    s.render(&image);
    benchmark::DoNotOptimize(s.view()->paintedItems());
  }
  // The count from the last paint, reported so that times can be read against the amount drawn.
  state.counters["items"] = s.view()->paintedItems();
}

void BM_PaintMonthOfWeeks(benchmark::State& state) { paintEvents(state, KvSchedulerUi::ViewType::Weeks); }
BENCHMARK(BM_PaintMonthOfWeeks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PaintYear(benchmark::State& state) { paintEvents(state, KvSchedulerUi::ViewType::Year); }
BENCHMARK(BM_PaintYear)->Unit(benchmark::kMillisecond)->Iterations(1);

QByteArray makePdf(int pages, int tint) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one painter unit is one point, so the coordinates below are in points.
  writer.setResolution(72);
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    // The writer starts with a page already open, so a new one is asked for only between pages;
    // otherwise the file would have one page too many.
    if (i) writer.newPage();
    // `tint` is the red part of the band; the values 30 and 200 make two documents of equal length
    // with different content.
    painter.fillRect(QRect(20, 20, 500, 60), QColor(tint, 90, 160));
    painter.drawText(QPoint(40, 120), QStringLiteral("Strona %1 z %2").arg(i + 1).arg(pages));
  }
  // Finishes the PDF. It has to come before the buffer is read, as the closing parts of the file
  // are written only here.
  painter.end();
  return buffer.data();
}

// Moving to the other record shows its 100-page PDF from the field.
void BM_PdfFromField100Pages(benchmark::State& state) {
  DocumentRows rows({makePdf(100, 30), makePdf(100, 200)});
  rows.open();
  KvDataSource src;
  src.setDataSet(&rows);
  TKvPDFViewer viewer;
  viewer.SetField(QStringLiteral("DOK"));
  viewer.SetDataSource(&src);
  viewer.resize(800, 600);
  viewer.show();
  QApplication::processEvents();
  bool atFirst = true;
  for (auto _ : state) {
    // Alternates between the two rows, starting from the first: next, prior, next and so on. Each
    // pass therefore changes the record, and neither end is overrun.
    if (atFirst) rows.next();
    else rows.prior();
    atFirst = !atFirst;
    benchmark::DoNotOptimize(viewer.pageCount());
  }
}
BENCHMARK(BM_PdfFromField100Pages)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PdfDocumentLoad100Pages(benchmark::State& state) {
  const QByteArray bytes[] = {makePdf(100, 30), makePdf(100, 200)};
  int i = 0;
  for (auto _ : state) {
    QBuffer buffer;
    // Alternates between the two files as the viewer benchmark does. The buffer is declared before
    // the document that reads from it, so it is destroyed after it.
    buffer.setData(bytes[i++ % 2]);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    benchmark::DoNotOptimize(doc.pageCount());
  }
}
BENCHMARK(BM_PdfDocumentLoad100Pages)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // Keeps a platform the caller has set and falls back to offscreen when it is absent or empty.
  // This has to happen before the QApplication is made.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
