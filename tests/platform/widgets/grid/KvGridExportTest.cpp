/*
 * Exports a view to text, HTML, XML and XLSX in a temporary folder and reads the results back.
 * Exported builds the view over the towns with the ID column hidden, so the files carry four
 * columns. The last argument of kvExportGrid chooses between the whole grid and the selected rows.
 * The closing test covers failures: an error must be raised and no temporary file may stay behind.
 */
#include "KvGridFixture.h"

#include "platform/base/KvError.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridExport.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The view is never shown, so the export has to work without a visible window. The temporary
// folder is removed together with the fixture.
struct Exported {
  std::unique_ptr<KvMemDataSet> ds = kvTowns();
  KvDataSource src;
  KvGridTableView view;
  QTemporaryDir dir;
  Exported() {
    src.setDataSet(ds.get());
    view.controller()->setGridMode(false);
    view.controller()->setDataSource(&src);
    view.controller()->createDefaultColumns(QStringLiteral("T"));
    view.setColumnVisible(view.controller()->indexOf(view.controller()->columnByField(QStringLiteral("ID"))), false);
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  static QString read(const QString& file) {
    QFile f(file);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. If the file does not open, the text is empty and the checks of
    // the caller fail too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
  }
  static QString unzip(const QString& file, const QString& entry) {
    QProcess p;
    // Runs the external unzip program, whose -p option writes the entry to standard output.
    // Without that program on the path the result is empty, and the checks on the content fail.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
  }
};

TEST(KvGridExport, TextIsTabSeparatedWithCsvQuoting) {
  Exported e;
  e.ds->setRecNo(1);
  e.ds->edit();
  // Holds both a tab, which is the separator, and quotes, so the field has to be quoted and its
  // inner quotes doubled.
  e.ds->findField(QStringLiteral("NAZWA"))->setAsString(QStringLiteral("Ma\tzury \"Wielkie\""));
  e.ds->post();
  kvExportGrid(e.view, KvGridExportFormat::Text, e.path("a.txt"), false);
  const QStringList lines = Exported::read(e.path("a.txt")).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.at(0), QStringLiteral("NAZWA\tREGION\tLUDNOSC\tDATA"));
  EXPECT_EQ(lines.at(1).section(u'\t', 0, 0), QStringLiteral("\"Ma"));  // the tab stays inside the quotes
  EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("\"Ma\tzury \"\"Wielkie\"\"\"\tPółnoc\t500\t")));
  // Splitting after the final line break yields one empty last element, hence 1 + 7 + 1 = 9.
  EXPECT_EQ(lines.size(), 1 + 7 + 1);  // header, rows, final line break
}

TEST(KvGridExport, SelectedRowsGroupsAndFooter) {
  Exported e;
  KvGridDataController* c = e.view.controller();
  // Counts filled values: O'Brien has no population, so the footer shows 6 for seven towns.
  c->column(c->indexOf(c->columnByField(QStringLiteral("LUDNOSC"))))->footerKind = KvGridSummaryKind::Count;
  c->setGrouping(c->columnByField(QStringLiteral("REGION")), 0);  // groups closed on screen
  kvExportGrid(e.view, KvGridExportFormat::Html, e.path("a.html"), false);
  const QString html = Exported::read(e.path("a.html"));
  // Łódź, Ząbki and O'Brien are the three; the rows of a group are exported even though it is
  // closed in the view.
  EXPECT_TRUE(html.contains(QStringLiteral("<b>REGION: Centrum (3)</b>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td>O&#x27;Brien</td>")) || html.contains(QStringLiteral("<td>O'Brien</td>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td><b>6</b></td>")));  // footer count
  // Without grouping, row numbers match the records again: row 1 is Łódź and row 3 is Ząbki.
  c->clearGrouping();
  e.view.selectRow(1, true);
  e.view.selectRow(3, true);
  kvExportGrid(e.view, KvGridExportFormat::Xml, e.path("a.xml"), true);
  const QString xml = Exported::read(e.path("a.xml"));
  EXPECT_TRUE(xml.contains(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet")));
  EXPECT_EQ(xml.count(QStringLiteral("<Row>")), 1 + 2 + 1);  // captions, two selected rows, footer
  // Both values checked here and below come from Łódź; they must be written as typed cells and not
  // as formatted text.
  EXPECT_TRUE(xml.contains(QStringLiteral("<Data ss:Type=\"Number\">670000</Data>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<Data ss:Type=\"DateTime\">1423-07-29T00:00:00.000</Data>")));
}

TEST(KvGridExport, XlsxHasTypedCellsCaptionsAndOutlineRows) {
  Exported e;
  KvGridDataController* c = e.view.controller();
  c->setGrouping(c->columnByField(QStringLiteral("REGION")), 0);
  const QString file = e.path("a.xlsx");
  kvExportGrid(e.view, KvGridExportFormat::Xlsx, file, false);
  // An XLSX file is a ZIP archive. Texts are kept in sharedStrings.xml and the sheet refers to
  // them by index, so the two parts are read separately.
  const QString sheet = Exported::unzip(file, QStringLiteral("xl/worksheets/sheet1.xml"));
  const QString strings = Exported::unzip(file, QStringLiteral("xl/sharedStrings.xml"));
  EXPECT_TRUE(strings.contains(QStringLiteral("NAZWA")));
  EXPECT_TRUE(strings.contains(QStringLiteral("REGION: Centrum (3)")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("<v>670000</v>")));      // a number, not a text
  EXPECT_TRUE(sheet.contains(QStringLiteral("outlineLevel=\"1\"")));  // data rows under their group
  EXPECT_TRUE(sheet.contains(QStringLiteral("<col ")));               // widths
  // nothing left beside the file
  EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(KvGridExport, AFailureLeavesNoPartialFile) {
  Exported e;
  // The subfolder does not exist, so the file cannot be created there.
  const QString missing = e.dir.filePath(QStringLiteral("brak/a.txt"));
  try {
    kvExportGrid(e.view, KvGridExportFormat::Text, missing, false);
    // Ends the test here if the export returns normally.
    FAIL() << "no error";
  } catch (const EKvError& err) {
    // Compares the beginning alone, up to the file name; the reason that follows is not fixed by
    // the test.
    EXPECT_TRUE(err.message().startsWith(QStringLiteral("Nie zapisano pliku %1: ").arg(missing)));
  }
  // A target that is a folder: the rename fails, the temporary file goes away.
  QDir(e.dir.path()).mkdir(QStringLiteral("x.txt"));
  EXPECT_THROW(kvExportGrid(e.view, KvGridExportFormat::Text, e.path("x.txt"), false), EKvError);
  // The folder x.txt is not counted, as the filter asks for files; Hidden is added so that a
  // temporary file with a hidden name would be found.
  EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
  EXPECT_EQ(kvGridExportExtension(KvGridExportFormat::Xlsx), QStringLiteral("xlsx"));
  // A label and a pattern separated by a bar.
  EXPECT_EQ(kvGridExportFilter(KvGridExportFormat::Xlsx), QStringLiteral("XLSX|*.xlsx"));
}

}  // namespace
