/*
 * Runs prepared reports through the PDF, XLSX, text and print outputs and the on-screen preview,
 * and checks what comes out. Most tests take the report built by sample(), whose row count, column
 * widths and formats the expected values rely on; others fill pages by hand to control exact boxes
 * and sizes. PDF and XLSX results are read back with external command-line tools through
 * runTool(), so pdfinfo, pdffonts, pdftotext and unzip must be installed. Further tests cover
 * printer lookup, failed writes, file permissions, and preview navigation, zoom and search. The
 * expected strings are Polish, so changing a user-visible message or number format in the
 * exporters means changing it here too.
 */
#include "ReportTestSupport.h"

#include "platform/base/KvError.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/output/KvReportPdf.h"
#include "platform/report/output/KvReportFiles.h"
#include "platform/report/output/KvReportPrint.h"
#include "platform/report/output/KvReportText.h"
#include "platform/report/output/KvReportXlsx.h"
#include "platform/report/preview/KvReportPreview.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Waits at most 60 seconds. A tool that does not start, does not finish or exits with a nonzero
// code records a non-fatal failure with its stderr and yields a null string, so the calling test
// carries on and its own content checks fail as well.
QString runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Three pages: a title, a framed header on every page, 30 rows.
std::shared_ptr<KvPreparedReport> sample() {
  TKvReportTemplate t;
  t.SetTitle(QStringLiteral("Zestawienie faktur"));
  TKvReportPage* p = t.AddPage(QStringLiteral("Page1"));
  p->SetPaperWidth(120);
  p->SetPaperHeight(100);
  t.AddDataSet(QStringLiteral("frxF"), QStringLiteral("F"));
  // The title is 100 wide, the sum of the three columns below it (30 + 30 + 40). The XLSX test
  // depends on this when it expects the title to be merged over A1:C1.
  text(p->AddBand<TKvReportTitle>(QStringLiteral("Title"), 8), QStringLiteral("T1"), QStringLiteral("Zestawienie faktur"), 0,
       100);
  auto* header = p->AddBand<TKvPageHeader>(QStringLiteral("Header"), 7);
  auto* h1 = text(header, QStringLiteral("H1"), QStringLiteral("Numer"), 0, 30);
  auto* h2 = text(header, QStringLiteral("H2"), QStringLiteral("Kwota"), 30, 30);
  auto* h3 = text(header, QStringLiteral("H3"), QStringLiteral("Data"), 60, 40);
  for (auto* h : {h1, h2, h3}) h->SetFrame(KvReportEnums::ftLeft | KvReportEnums::ftRight | KvReportEnums::ftTop | KvReportEnums::ftBottom);
  auto* master = p->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  master->SetDataSet(QStringLiteral("F"));
  text(master, QStringLiteral("M1"), QStringLiteral("[NR]"), 0, 30);
  auto* kw = text(master, QStringLiteral("M2"), QStringLiteral("[KWOTA]"), 30, 30);
  // The kind and the mask are set together on the amount and date fields. Row 1 holds 1000.25,
  // which prints as a grouped number with a decimal comma, while the XLSX export keeps the raw
  // number and passes the mask on as the cell format.
  kw->SetDisplayFormatKind(KvReportEnums::fkNumeric);
  kw->SetDisplayFormat(QStringLiteral("#,##0.00"));
  kw->SetHAlign(KvReportEnums::haRight);
  auto* dt = text(master, QStringLiteral("M3"), QStringLiteral("[DATA]"), 60, 40);
  dt->SetDisplayFormatKind(KvReportEnums::fkDateTime);
  dt->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
  text(p->AddBand<TKvPageFooter>(QStringLiteral("Footer"), 6), QStringLiteral("F1"),
       QStringLiteral("Strona [Page#] z [TotalPages#]"), 0, 100);
  QList<QVariantList> rows;
  // Row i carries number FV/i, amount i * 1000.25 and the i-th of January, so row 2 is FV/2,
  // 2000.5, 2024-01-02. Going beyond 31 rows would produce invalid dates, and the search test
  // relies on FV/30 being the last row.
  for (int i = 1; i <= 30; ++i) rows << QVariantList{QStringLiteral("FV/%1").arg(i), i * 1000.25, QDate(2024, 1, i)};
  auto ds = memData({{"NR", ftString}, {"KWOTA", ftFloat}, {"DATA", ftDate}}, rows);
  KvReportEngine e(t);
  // The engine gets a plain pointer, so ds has to stay alive until prepare() has run.
  e.bindDataSet(QStringLiteral("F"), ds.get());
  // The template, the data set and the engine are locals that end with this function, so callers
  // use the prepared report after all three are gone. Ownership moves into a shared_ptr because
  // the preview takes its report in that form.
  return std::shared_ptr<KvPreparedReport>(e.prepare().release());
}

TEST(ReportOutput, PdfReadsBack) {
  auto r = sample();
  ASSERT_GE(r->pageCount(), 3);
  const QString file = testOut(QStringLiteral("sample.pdf"));
  // The export returns the path it wrote. The first option value is expected back as the Creator
  // entry of the PDF, while the Title entry comes from the template's title.
  EXPECT_EQ(kvExportPdf(*r, file, {QStringLiteral("Jan Kowalski"), QString()}), file);
  const QString info = runTool(QStringLiteral("pdfinfo"), {file});
  // The line break in the pattern ends the number, so an expected 3 does not match a count of 30.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(r->pageCount())))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Jan Kowalski")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Zestawienie faktur")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1.6")))) << info.toStdString();
  const QString fonts = runTool(QStringLiteral("pdffonts"), {file});
  EXPECT_TRUE(fonts.contains(QLatin1String("DejaVu"))) << fonts.toStdString();
  // pdffonts prints yes/no columns for embedded, subset and Unicode map; three "no" values in a
  // row would mark a font that has none of them.
  EXPECT_FALSE(fonts.contains(QRegularExpression(QStringLiteral("\\sno\\s+no\\s+no\\s")))) << "fonts are embedded";
  const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  const qsizetype title = text.indexOf(QLatin1String("Zestawienie faktur"));
  // The trailing space keeps "FV/1 " from matching FV/10 to FV/19, and "FV/2 " from matching FV/20
  // to FV/29. The positions then show that the text reads in page order: title, row 1, row 2.
  const qsizetype first = text.indexOf(QLatin1String("FV/1 "));
  const qsizetype second = text.indexOf(QLatin1String("FV/2 "));
  EXPECT_GE(title, 0);
  EXPECT_GT(first, title);
  EXPECT_GT(second, first);
  EXPECT_TRUE(text.contains(QStringLiteral("1 000,25"))) << text.left(400).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Strona 3 z %1").arg(r->pageCount())));
  // pdftotext ends a page with a form feed, so their number equals the page count.
  EXPECT_EQ(text.count(QLatin1Char('\f')), r->pageCount());
}

TEST(ReportOutput, XlsxSheetsTypedCellsNoEmptyRows) {
  auto r = sample();
  const QString file = testOut(QStringLiteral("sample.xlsx"));
  kvExportXlsx(*r, file);
  // An xlsx file is a zip archive, and unzip -p writes a single member to standard output. By
  // default a report page becomes one sheet, so the sheets in the workbook are counted against the
  // pages.
  const QString book = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml")});
  EXPECT_EQ(book.count(QLatin1String("<sheet ")), r->pageCount()) << book.toStdString();
  EXPECT_TRUE(book.contains(QLatin1String("name=\"Strona 1\"")));
  const QString sheet =
      runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
  const QString strings =
      runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
  // The "<" that closes the text element makes this match FV/1 itself and not FV/10. Texts are
  // looked up in the shared string table, whereas the amount below must sit in the sheet as a
  // plain number with a decimal point.
  EXPECT_TRUE(strings.contains(QLatin1String("FV/1<"))) << strings.left(300).toStdString();
  EXPECT_TRUE(strings.contains(QLatin1String("Zestawienie faktur")));
  EXPECT_TRUE(sheet.contains(QLatin1String("<v>1000.25</v>"))) << "numbers are numbers";
  EXPECT_TRUE(sheet.contains(QLatin1String("<mergeCell ref=\"A1:C1\"/>"))) << "the title spans the columns";
  // Rows are consecutive: none left empty.
  QRegularExpression rowRe(QStringLiteral("<row r=\"(\\d+)\""));
  int expected = 1;
  for (auto it = rowRe.globalMatch(sheet); it.hasNext();) {
    const int n = it.next().captured(1).toInt();
    EXPECT_EQ(n, expected);
    // Continuing from the row just read, not from the expected one, makes a gap fail once instead
    // of failing again for the rows after it.
    expected = n + 1;
  }
  // Guards the loop above: if the pattern matched no rows, expected would still be 1 and the check
  // for gaps would have tested nothing.
  EXPECT_GT(expected, 5);
  const QString styles = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/styles.xml")});
  EXPECT_TRUE(styles.contains(QLatin1String("formatCode=\"#,##0.00\""))) << styles.left(500).toStdString();
  EXPECT_TRUE(styles.contains(QLatin1String("formatCode=\"yyyy-mm-dd\"")));

  // With the option set, all pages go onto one sheet. The same path is used again, so the export
  // must also replace an existing file.
  kvExportXlsx(*r, file, {true});
  const QString single = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml")});
  EXPECT_EQ(single.count(QLatin1String("<sheet ")), 1);
}

// "B3" -> (row 3, column 2).
std::pair<int, int> cellOf(const QString& ref) {
  int col = 0, i = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i) col = col * 26 + (ref[i].unicode() - 'A' + 1);
  return {ref.mid(i).toInt(), col};
}

TEST(ReportOutput, XlsxMergesNeverOverlap) {
  // Texts that overlap across, one that overlaps another completely, and one
  // that overlaps down.
  KvPreparedReport r;
  KvPreparedPage page;
  // Boxes are given as left, top, width and height. Alfa covers 10–50 across and Beta 30–70, so
  // they share 30–50; Gamma has exactly Alfa's box; Delta starts at 12, inside Alfa's 10–15, and
  // runs down to 20.
  auto add = [&](const QString& t, double x, double y, double w, double h) {
    KvPrimitive p;
    p.text = t;
    p.lines = {t};
    p.box = QRectF(x, y, w, h);
    page.items << p;
  };
  add(QStringLiteral("Alfa"), 10, 10, 40, 5);
  add(QStringLiteral("Beta"), 30, 10, 40, 5);
  add(QStringLiteral("Gamma"), 10, 10, 40, 5);
  add(QStringLiteral("Delta"), 10, 12, 20, 8);
  r.pages << page;
  const QString file = testOut(QStringLiteral("overlap.xlsx"));
  kvExportXlsx(r, file);
  const QString sheet =
      runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
  QList<QRect> merges;
  QRegularExpression mergeRe(QStringLiteral("<mergeCell ref=\"([A-Z]+\\d+):([A-Z]+\\d+)\"/>"));
  for (auto it = mergeRe.globalMatch(sheet); it.hasNext();) {
    const auto m = it.next();
    const auto [r0, c0] = cellOf(m.captured(1));
    const auto [r1, c1] = cellOf(m.captured(2));
    // Built from two corner points, a QRect includes both of them, just as a merge reference does.
    // A1:B1 and B1:C1 therefore intersect in column 2, which is the clash to detect. Spreadsheet
    // programs treat overlapping merges as a damaged file.
    merges << QRect(QPoint(c0, r0), QPoint(c1, r1));
  }
  // Without at least one merge the pairwise comparison below would pass without comparing
  // anything.
  EXPECT_FALSE(merges.isEmpty()) << sheet.toStdString();
  for (int i = 0; i < merges.size(); ++i)
    for (int j = i + 1; j < merges.size(); ++j)
      EXPECT_FALSE(merges[i].intersects(merges[j])) << sheet.toStdString();
  const QString strings =
      runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
  // Overlaps must not be resolved by dropping a text, not even Gamma, which lies exactly on top of
  // Alfa.
  for (const char* t : {"Alfa", "Beta", "Gamma", "Delta"})
    EXPECT_TRUE(strings.contains(QLatin1String(t))) << t << " is kept: " << strings.toStdString();
}

TEST(ReportOutput, TextGolden) {
  KvPreparedReport r;
  KvPreparedPage page;
  page.width = 100;
  page.height = 60;
  auto add = [&](const QString& t, double x, double y, double w, KvReportEnums::TKvFrameLines frame = {},
                 KvReportEnums::TKvHAlign align = KvReportEnums::haLeft) {
    KvPrimitive p;
    p.text = t;
    p.lines = t.split(QLatin1Char('\n'));
    p.box = QRectF(x, y, w, 4.233);
    p.frame = frame;
    p.hAlign = align;
    page.items << p;
  };
  const auto all = KvReportEnums::ftLeft | KvReportEnums::ftRight | KvReportEnums::ftTop | KvReportEnums::ftBottom;
  // The boxes are laid out on a grid of 2.54 by 4.233 per character. Widths 25.4 and 15.24 are 10
  // and 6 characters, so the vertical rules fall at columns 0, 10 and 16, leaving 9 and 5
  // characters between them. The two cells share the rule in the middle.
  add(QStringLiteral("Zażółć"), 10.16, 8.466, 25.4, all);
  add(QStringLiteral("12,50"), 35.56, 8.466, 15.24, all, KvReportEnums::haRight);
  add(QStringLiteral("koniec"), 10.16, 29.63, 25.4);
  r.pages << page << page;
  const QString text = kvReportToText(r);
  const QString onePage = QStringLiteral(
      "+---------+-----+\n"
      "|Zażółć   |12,50|\n"
      "+---------+-----+\n"
      "koniec\n");
  // The form feed stands between pages, not after the last one.
  EXPECT_EQ(text.toStdString(), (onePage + QLatin1Char('\f') + onePage).toStdString());
  const QString file = testOut(QStringLiteral("sample.txt"));
  kvExportText(r, file);
  QFile f(file);
  // Opened without text mode, so the comparison is of raw bytes: plain UTF-8 with no byte order
  // mark and no changed line ends.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), text.toUtf8());
  // Nothing is compared here; the full sample only has to export without throwing, since an
  // escaping exception fails the test.
  kvExportText(*sample(), testOut(QStringLiteral("sample-report.txt")));
}

TEST(ReportOutput, TextOfAnUnframedColumnarReport) {
  // The usual report: column captions and rows without frames, amounts right
  // aligned against the next column.
  TKvReportTemplate t;
  TKvReportPage* p = t.AddPage(QStringLiteral("Page1"));
  p->SetPaperWidth(150);
  p->SetPaperHeight(100);
  t.AddDataSet(QStringLiteral("frxF"), QStringLiteral("F"));
  auto* header = p->AddBand<TKvPageHeader>(QStringLiteral("Header"), 6);
  text(header, QStringLiteral("H1"), QStringLiteral("Nr"), 0, 15);
  text(header, QStringLiteral("H2"), QStringLiteral("Klient"), 15, 30);
  text(header, QStringLiteral("H3"), QStringLiteral("Kwota"), 45, 30)->SetHAlign(KvReportEnums::haRight);
  text(header, QStringLiteral("H4"), QStringLiteral("Data"), 75, 30);
  auto* master = p->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  master->SetDataSet(QStringLiteral("F"));
  text(master, QStringLiteral("M1"), QStringLiteral("[NR]"), 0, 15);
  text(master, QStringLiteral("M2"), QStringLiteral("[KLIENT]"), 15, 30);
  auto* kw = text(master, QStringLiteral("M3"), QStringLiteral("[KWOTA]"), 45, 30);
  kw->SetDisplayFormatKind(KvReportEnums::fkNumeric);
  kw->SetDisplayFormat(QStringLiteral("#,##0.00"));
  kw->SetHAlign(KvReportEnums::haRight);
  auto* dt = text(master, QStringLiteral("M4"), QStringLiteral("[DATA]"), 75, 30);
  dt->SetDisplayFormatKind(KvReportEnums::fkDateTime);
  dt->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
  auto ds = memData({{"NR", ftInteger}, {"KLIENT", ftString}, {"KWOTA", ftFloat}, {"DATA", ftDate}},
                    {{1, "Alfa", 1000.25, QDate(2024, 1, 1)}, {12, "Beta Gamma", 5.5, QDate(2024, 2, 29)}});
  KvReportEngine e(t);
  e.bindDataSet(QStringLiteral("F"), ds.get());
  const auto r = e.prepare();
  EXPECT_EQ(kvReportToText(*r).toStdString(),
            "Nr Klient        Kwota Data\n"
            "1  Alfa       1\u00a0000,25 2024-01-01\n"
            "12 Beta Gamma     5,50 2024-02-29\n");
}

// A fixed printer list, so the lookup does not depend on the printers of the machine running the
// tests. The default is the second name, which tells "use the default" apart from "use the first".
class FakeCatalogue : public KvPrinterCatalogue {
 public:
  QStringList names() const override { return {QStringLiteral("Biuro HP"), QStringLiteral("Magazyn")}; }
  QString defaultName() const override { return QStringLiteral("Magazyn"); }
};

TEST(ReportOutput, PrintThroughACatalogue) {
  FakeCatalogue c;
  // An empty name selects the default printer. Otherwise case is ignored and the catalogue's own
  // spelling is returned, so "biuro hp" becomes "Biuro HP".
  EXPECT_EQ(kvResolvePrinter(QString(), c), "Magazyn");
  EXPECT_EQ(kvResolvePrinter(QStringLiteral("biuro hp"), c), "Biuro HP");
  try {
    kvResolvePrinter(QStringLiteral("Brak"), c);
    FAIL();
  } catch (const EKvError& e) {
    // The message lists the available names in catalogue order, with a semicolon after each,
    // including the last.
    EXPECT_EQ(e.message().toStdString(), "Nie znaleziono drukarki Brak (Biuro HP;Magazyn;)");
  }
  auto r = sample();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString file = testOut(QStringLiteral("printed.pdf"));
  // Removes the result of an earlier run, so the page count below can only come from this print.
  // With PDF output no physical printer is needed.
  QFile::remove(file);
  printer.setOutputFileName(file);
  EXPECT_TRUE(kvPrintPages(*r, printer));
  const QString info = runTool(QStringLiteral("pdfinfo"), {file});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(r->pageCount()))));
}

TEST(ReportOutput, FailedWriteLeavesNoFile) {
  auto r = sample();
  QTemporaryDir dir;
  // The folder "brak" is never created, so the writers have no place to put the file.
  const QString missing = dir.filePath(QStringLiteral("brak/raport.pdf"));
  // Wrapping the lambdas in std::function gives the three exporters one type, so a single loop can
  // require the same error text from them. Only the start of the message is compared; the reason
  // after the colon may vary.
  for (auto write : std::initializer_list<std::function<void(const QString&)>>{
           [&](const QString& f) { kvExportPdf(*r, f); }, [&](const QString& f) { kvExportXlsx(*r, f); },
           [&](const QString& f) { kvExportText(*r, f); }}) {
    try {
      write(missing);
      ADD_FAILURE() << "written";
    } catch (const EKvError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie zapisano pliku %1: ").arg(missing))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
  }
  // Writes that fail in an existing folder leave nothing behind, not even a
  // temporary file; neither depends on file permissions (root ignores them):
  // the target's parent is a file, or the target is a folder.
  const QString folder = dir.filePath(QStringLiteral("cel"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile plain(folder + QStringLiteral("/plik"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/katalog.pdf")));
  // Hidden entries are listed too, so a leftover temporary file with a leading dot would show up
  // as a difference.
  const QStringList before = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
  for (const QString& target : {folder + QStringLiteral("/plik/r.pdf"), folder + QStringLiteral("/katalog.pdf")}) {
    EXPECT_THROW(kvExportPdf(*r, target), EKvError) << target.toStdString();
    EXPECT_THROW(kvExportText(*r, target), EKvError) << target.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), before);
    // The listing above shows only names, so the contents are checked separately: the folder used
    // as a target must remain empty and the plain file must keep its size of 0.
    EXPECT_TRUE(QDir(folder + QStringLiteral("/katalog.pdf")).isEmpty());
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/plik")).size(), 0);
  }
}

TEST(ReportOutput, ExportsGetTheUmaskModeAndReplaceAtomically) {
  auto r = sample();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("raport.txt"));
  // The umask belongs to the whole process, so it is set just for this export and then put back. A
  // new file's 0666 without the bits of 022 gives the 0644 expected below; a temporary file's
  // private mode must not carry over to the result.
  const mode_t old = ::umask(022);
  kvExportText(*r, file);
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "a saved file, readable by the group as the umask allows";
  // A rename that fails keeps the previous file whole.
  try {
    // The callback receives the temporary path and is expected to fill it. Here it puts a
    // non-empty folder there instead, and renaming a folder onto a regular file fails, which
    // forces the error in the last step.
    kvWriteFileSafely(file, [](const QString& temp) {
      QFile::remove(temp);
      QDir().mkpath(temp + QStringLiteral("/x"));  // the new "file" cannot replace a file
    });
    ADD_FAILURE() << "replaced";
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie zapisano pliku"))) << e.message().toStdString();
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), kvReportToText(*r).toUtf8());
  // Only the original file may remain, so the clean-up has to remove the temporary path even when
  // it is a folder with contents.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{"raport.txt"});
}

TEST(ReportOutput, PreviewKeysZoomAndFind) {
  // Declared before the preview so that it outlives it; the messages shown by the preview are
  // collected here and read through scripted().texts().
  KvScopedUiService ui;
  KvReportPreview preview;
  preview.resize(600, 500);
  preview.setReport(sample());
  preview.show();
  // Sizes and visible pages are settled only once the window is on screen, and the page-width zoom
  // and the painted pages checked below depend on them.
  QTest::qWaitForWindowExposed(&preview);
  EXPECT_EQ(preview.zoomMode(), KvReportPreview::zmPageWidth);
  EXPECT_EQ(preview.pageText().toStdString(), QStringLiteral("Strona 1 z %1").arg(preview.pageCount()).toStdString());
  QWidget* canvas = preview.canvas();
  canvas->repaint();
  EXPECT_FALSE(preview.paintedPages().isEmpty());
  EXPECT_LT(preview.paintedPages().size(), preview.pageCount()) << "only visible pages are painted";

  QTest::keyClick(canvas, Qt::Key_PageDown);
  // currentPage() counts from 0 while the label counts from 1: on the last of three pages the
  // index is 2 and the label reads "Strona 3 z 3".
  EXPECT_EQ(preview.currentPage(), 1);
  QTest::keyClick(canvas, Qt::Key_End);
  EXPECT_EQ(preview.currentPage(), preview.pageCount() - 1);
  EXPECT_EQ(preview.pageText().toStdString(),
            QStringLiteral("Strona %1 z %1").arg(preview.pageCount()).toStdString());
  QTest::keyClick(canvas, Qt::Key_PageUp);
  EXPECT_EQ(preview.currentPage(), preview.pageCount() - 2);
  QTest::keyClick(canvas, Qt::Key_Home);
  EXPECT_EQ(preview.currentPage(), 0);

  preview.setZoom(100);
  EXPECT_NEAR(preview.zoom(), 100, 0.01);
  QTest::keyClick(canvas, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_NEAR(preview.zoom(), 125, 0.01);
  QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_NEAR(preview.zoom(), 100, 0.01);
  // An angle delta of 120 is one notch of an ordinary wheel. With Ctrl held it must zoom by the
  // same step as Ctrl and plus, from 100 to 125.
  QWheelEvent wheel(QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  // A scroll area receives wheel events through its viewport, so the event is sent there. The cast
  // is unchecked and requires canvas() to be a QAbstractScrollArea.
  QCoreApplication::sendEvent(static_cast<QAbstractScrollArea*>(canvas)->viewport(), &wheel);
  EXPECT_NEAR(preview.zoom(), 125, 0.01);
  preview.setZoomMode(KvReportPreview::zmWholePage);
  EXPECT_LT(preview.zoom(), 125);

  // The lower-case query must find FV/25, so the search ignores case. There is just one such row:
  // findNext() returns false, shows a single message and leaves the page where it was.
  EXPECT_TRUE(preview.find(QStringLiteral("fv/25")));
  EXPECT_GT(preview.currentPage(), 0);
  const int hit = preview.currentPage();
  EXPECT_FALSE(preview.findNext());
  EXPECT_EQ(ui.scripted().texts(), QStringList{"Nie znaleziono tekstu"});
  EXPECT_EQ(preview.currentPage(), hit);
  QTest::keyClick(canvas, Qt::Key_Home);
  QTest::keyClick(canvas, Qt::Key_F, Qt::ControlModifier);
  // Takes a line edit found among the preview's children, so adding another one to the preview
  // could make this pick the wrong field.
  QLineEdit* edit = preview.findChild<QLineEdit*>();
  ASSERT_TRUE(edit && edit->isVisible());
  QTest::keyClicks(edit, QStringLiteral("FV/3"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(preview.findText(), "FV/3");
  EXPECT_EQ(preview.currentPage(), 0);
  // The search matches parts of a text, and after FV/3 the next row containing "FV/3" is FV/30, as
  // rows 4 to 29 do not contain it.
  QTest::keyClick(canvas, Qt::Key_F3);  // FV/30 on the last page
  EXPECT_EQ(preview.currentPage(), preview.pageCount() - 1);
}

}  // namespace

namespace {

TEST(ReportOutput, PreviewFindsPagesOfMixedSizes) {
  auto r = std::make_shared<KvPreparedReport>();
  // Every third page is 297 high and the other two 150, so a page's position cannot be had by
  // multiplying its index by one height: page 3 starts after 297 + 150 + 150 = 597, gaps aside.
  for (int i = 0; i < 600; ++i) {
    KvPreparedPage p;
    p.height = i % 3 == 0 ? 297 : 150;
    p.width = i % 3 == 0 ? 210 : 100;
    r->pages << p;
  }
  KvScopedUiService ui;
  KvReportPreview preview;
  preview.resize(600, 500);
  preview.setReport(r);
  preview.show();
  QTest::qWaitForWindowExposed(&preview);
  // The indexes cover the start, the middle and the far part of the document, landing on both tall
  // pages (0, 3, 300, 501) and short ones (1, 2, 299, 500). An error that adds up from page to
  // page would show at the high numbers.
  for (int page : {0, 1, 2, 3, 299, 300, 500, 501}) {
    preview.setCurrentPage(page);
    EXPECT_EQ(preview.currentPage(), page);
    preview.canvas()->repaint();
    ASSERT_FALSE(preview.paintedPages().isEmpty());
    EXPECT_TRUE(preview.paintedPages().contains(page));
    // Painting must stay limited to the pages near the view, however long the document is; here at
    // most 4 of 600.
    EXPECT_LE(preview.paintedPages().size(), 4);
  }
}

}  // namespace
