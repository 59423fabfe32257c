// Grid views over data the way users have it: a provider on the test server
// with more rows than one fetch, in the default grid mode. Whatever the
// grid does with "all" rows (sort, filter, export, copy, sum) must agree
// with the server over every row, not only the rows fetched so far.

#include "GridPgSupport.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/model/TKvField.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/grid/KvGridExport.h"
#include "framework/ui/grid/KvGridSettings.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtCore/QXmlStreamReader>
#include <QtWidgets/QScrollBar>

#include <sys/stat.h>

namespace {

// Must be more than one fetch brings, which several tests assert, and must have four digits: the
// tests look for "1200", a tab and "pozycja 1200", while lpad to four places would turn 900 into
// 0900.
constexpr int kRows = 1200;

// SetUp names and binds the view but does not compose it, so a test can still change options,
// stored settings or table rows before composeAndShow. shownIds and serverIds write the keys in
// the same comma-separated form, which lets a test compare the grid's order with the server's as
// plain strings.
class GridRealDataPg : public KvPgViewTest {
 protected:
  // For g = 1, wartosc is 7919 % 10007 / 100 = 79.19. 10007 is prime and larger than kRows, so no
  // two rows share a value and an order by wartosc has no ties. Of the 171 multiples of 7, six
  // hold an amount in kwota and 165 hold NULL; the other 1029 rows hold 0. The two-argument arg
  // fills both marks in one pass and puts a literal %1 back for the table name.
  void SetUp() override {
    KV_REQUIRE_PG();
    // Values unique per row, in an order unrelated to the key; amounts that
    // a double cannot add exactly, all in category K0.
    pg.start(QStringLiteral("GRID_ADMIN"), QStringLiteral("magazyn"),
             QStringLiteral("id integer PRIMARY KEY, nazwa text NOT NULL, wartosc numeric(12,2) NOT NULL, "
                            "kategoria text NOT NULL, kwota numeric(16,3), ilosc integer NOT NULL"),
             {QStringLiteral("INSERT INTO %1 SELECT g, 'pozycja ' || lpad(g::text, 4, '0'), "
                             "((g * 7919) % 10007) / 100.0, 'K' || (g % 7), "
                             "CASE WHEN g IN (7, 14, 21) THEN 1234567890123.45 WHEN g = 28 THEN 0.10 "
                             "WHEN g = 35 THEN 0.20 WHEN g = 42 THEN 1.005 WHEN g % 7 = 0 THEN NULL ELSE 0 END, g "
                             "FROM generate_series(1, %2) g")
                  .arg(QStringLiteral("%1"), QString::number(kRows))});
    def = pg.define(QStringLiteral("Magazyn"), QStringLiteral("SELECT * FROM %1 ORDER BY id"),
                    {{"id", KvDef::ftInteger, "Nr", false, "", KvDef::pfInKey},
                     {"nazwa", KvDef::ftWideString, "Nazwa"},
                     {"wartosc", KvDef::ftFMTBcd, "Wartość"},
                     {"kategoria", KvDef::ftWideString, "Kategoria"},
                     {"kwota", KvDef::ftFMTBcd, "Kwota"},
                     {"ilosc", KvDef::ftInteger, "Ilość"}});
    // Matches the column's numeric(16,3); the amount 1.005 needs the third decimal. Set before the
    // view exists, so the view is composed over the finished field.
    auto* kwota = qobject_cast<TKvField*>(def->Fields()->FindByName(QStringLiteral("kwota")));
    kwota->SetDecimalPrecision(16);
    kwota->SetDecimalScale(3);
    form = std::make_unique<KvGridTestPageForm>();
    view = std::make_unique<TKvUIGridView>();
    view->SetName(QStringLiteral("Magazyn"));
    view->SetDataset(QStringLiteral("Magazyn"));
  }
  // The view goes before the form whose root group it was composed into, and the server side last.
  // After a skipped SetUp both pointers are null and the resets do nothing.
  void TearDown() override {
    view.reset();
    form.reset();
    pg.finish();
  }
  // Processing the events after show lets the page lay itself out, so that headerRect gives
  // clickHeader a real place to click.
  TKvGridDBTableView* composeAndShow() {
    view->Compose(form->layout->root());
    form->show();
    QApplication::processEvents();
    return view->RuntimeView();
  }
  // Call it only after composeAndShow, as it goes through the runtime view.
  int col(const char* field) const {
    KvGridDataController* c = view->RuntimeView()->controller();
    return c->indexOf(c->columnByField(QString::fromLatin1(field)));
  }
  // The keys of the shown rows, in shown order.
  QString shownIds() const {
    // Group headings are passed over. The keys are taken as displayed, so the comparison relies on
    // id being shown in plain digits, 1200 and not 1 200.
    KvGridDataController* c = view->RuntimeView()->controller();
    QStringList ids;
    for (int r = 0; r < c->rowCount(); ++r)
      if (c->isDataRow(r)) ids << c->displayText(r, col("id"));
    return ids.join(QLatin1Char(','));
  }
  // The three-argument arg fills its marks in one pass: the order, a literal %1 that stays for the
  // table name, and the condition. Chained calls would replace that kept %1. The order should be
  // unique per row, or the server may return ties in another sequence than the grid.
  QString serverIds(const QString& where, const QString& order) const {
    return pg.scalar(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY %1) FROM %2 %3")
                         .arg(order, QStringLiteral("%1"), where))
        .toString();
  }
  // Goes through the viewport like a user's click, so the sort and any fetch it causes take the
  // same path as in the application.
  void clickHeader(const char* field) {
    TKvGridDBTableView* rt = view->RuntimeView();
    QTest::mouseClick(rt->viewport(), Qt::LeftButton, {}, rt->headerRect(col(field)).center());
  }

  // Declared before the view, so that the view is destroyed first even without TearDown.
  std::unique_ptr<KvGridTestPageForm> form;
  std::unique_ptr<TKvUIGridView> view;
};

TEST_F(GridRealDataPg, AHeaderClickSortsEveryRowAsTheServerOrdersThem) {
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr) << ui.scripted().texts().join('\n').toStdString();
  KvGridDataController* c = rt->controller();
  ASSERT_TRUE(view->GridMode());
  ASSERT_LT(c->dataRowCount(), kRows);  // one fetch so far
  clickHeader("wartosc");
  clickHeader("wartosc");
  EXPECT_EQ(c->columnByField(QStringLiteral("wartosc"))->sortOrder, KvGridSortOrder::Descending);
  EXPECT_EQ(view->CurrentProvider()->SortedFields(), QStringLiteral("wartosc:D"));
  // The sort must have brought in the rest of the rows: ordering just the fetched ones would put
  // the largest value of the first fetch on top, not that of the table.
  ASSERT_EQ(c->dataRowCount(), kRows);
  EXPECT_EQ(shownIds(), serverIds({}, QStringLiteral("wartosc DESC")));
  // The top row shows the largest value of the table.
  EXPECT_EQ(c->value(0, col("wartosc")).toString(), pg.scalar(QStringLiteral("SELECT max(wartosc)::text FROM %1")).toString());
  // The rows came behind the wait window, which Esc can stop.
  bool waited = false;
  // Other waits may be recorded as well, so one abortable wait with this text is enough.
  for (const auto& call : ui.scripted().calls())
    if (call.kind == KvScriptedUiService::CallKind::WaitBegin)
      waited = waited || (call.abortable && call.text == QStringLiteral("Proszę czekać..."));
  EXPECT_TRUE(waited);
}

TEST_F(GridRealDataPg, AColumnFilterShowsEveryMatchingRowAsTheServerFindsThem) {
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  ASSERT_LT(c->dataRowCount(), kRows);
  KvGridFilterCriteria criteria;
  criteria.setColumnFilter(QStringLiteral("wartosc"),
                           {KvGridFilterCondition{QStringLiteral("wartosc"), KvGridFilterOp::GreaterEqual, 88}});
  c->setFilter(criteria);
  const QString expected = serverIds(QStringLiteral("WHERE wartosc >= 88"), QStringLiteral("id"));
  // Without this check an empty answer would still count as one row below, because the count is
  // the number of commas plus one.
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(c->dataRowCount(), expected.count(QLatin1Char(',')) + 1);
  EXPECT_EQ(shownIds(), expected);
  // Sorted too: the filtered rows in the server's order.
  clickHeader("nazwa");
  // The numbers in nazwa are padded to four places, so "pozycja 0002" comes before "pozycja 0010"
  // and text order agrees with id order.
  EXPECT_EQ(shownIds(), serverIds(QStringLiteral("WHERE wartosc >= 88"), QStringLiteral("nazwa")));
}

TEST_F(GridRealDataPg, EscWhileEveryRowIsFetchedLeavesTheSortAsItWas) {
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  const int fetched = c->dataRowCount();
  const QString before = shownIds();
  // Set after the view is shown, so that the stop hits the fetch started by the click and not the
  // first one.
  ui.scripted().abortWaitAfter(1);
  clickHeader("wartosc");
  EXPECT_EQ(c->columnByField(QStringLiteral("wartosc"))->sortOrder, KvGridSortOrder::None);
  // The sort is kept in two places, the grid column and the provider, and both must be back to
  // unsorted; otherwise the next fetch could come in an order the header does not show.
  EXPECT_EQ(view->CurrentProvider()->SortedFields(), QString());
  EXPECT_EQ(c->dataRowCount(), fetched);
  EXPECT_EQ(shownIds(), before);
  // Stopped by the user: no error box.
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
}

TEST_F(GridRealDataPg, ExportingAllRecordsWritesEveryRowOfTheSource) {
  view->SetPopupMenu(true);
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  ASSERT_LT(rt->controller()->dataRowCount(), kRows);
  QDir dir = QDir::temp();
  // The process id keeps test runs at the same time from writing to one file.
  const QString file = dir.filePath(QStringLiteral("kv_grid_all_%1.txt").arg(QCoreApplication::applicationPid()));
  // The answer has to be queued before the action is triggered, since the export asks for its file
  // name during the trigger.
  ui.scripted().answer(KvScriptedUiService::Answer::file(file));
  QAction* txt = kvFindMenuAction(rt->BarPopupMenu()->menu(), QStringLiteral("Operacje na liście/Wszystkie/txt"));
  ASSERT_NE(txt, nullptr);
  txt->trigger();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ui.scripted().texts().join('\n').toStdString();
  // Skipping empty parts drops the piece after the last line break, which would otherwise count as
  // a line.
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  f.close();
  QFile::remove(file);
  ASSERT_EQ(lines.size(), 1 + kRows);  // captions, then every row
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("%1\tpozycja %1").arg(kRows))) << lines.last().toStdString();
}

TEST_F(GridRealDataPg, SelectAllThenCopyRowsCopiesEveryRowOfTheSource) {
  view->SetPopupMenu(true);
  view->OptionsSelection()->SetMultiSelect(true);
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  ASSERT_LT(rt->controller()->dataRowCount(), kRows);
  rt->setFocus();
  QTest::keyClick(rt, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(rt->selectedRows().size(), kRows);
  kvFindMenuAction(rt->BarPopupMenu()->menu(), QStringLiteral("Kopiuj wiersze"))->trigger();
  const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
  // Unlike the text export, the copy has neither a caption line nor a closing line break: 1200
  // pieces mean 1199 breaks.
  ASSERT_EQ(lines.size(), kRows);
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("%1\tpozycja %1").arg(kRows))) << lines.last().toStdString();
}

TEST_F(GridRealDataPg, TheNavigatorSaysWhenMoreRowsWait) {
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  const int fetched = rt->controller()->dataRowCount();
  ASSERT_LT(fetched, kRows);
  // The plus marks the count as the rows fetched so far; once fetchAll has run, the plain total
  // takes its place.
  EXPECT_EQ(rt->navigatorText(), QStringLiteral("1 z %1+").arg(fetched));
  rt->controller()->fetchAll();
  EXPECT_EQ(rt->navigatorText(), QStringLiteral("1 z %1").arg(kRows));
}

// The exact total of the amounts, grouped by threes with the settings' separator.
QString exactTotal(const char* text) { return QString::fromUtf8(text).replace(u' ', QChar(0x00A0)); }

// Works through one column in stages: footer sum, rounding by the mask, average, then group sums.
// Each stage changes the column's settings and relies on those before it, so the order of the
// blocks matters.
TEST_F(GridRealDataPg, SummariesOfDecimalsAreExactOverEveryRow) {
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  const int kwota = col("kwota"), ilosc = col("ilosc");
  // The user picks "Suma" in the footer menu of both columns.
  for (int column : {kwota, ilosc}) {
    // The caller owns the footer menu, so it is freed at the end of each round.
    std::unique_ptr<QMenu> m(rt->createFooterMenu(column));
    kvFindMenuAction(m.get(), QStringLiteral("Suma"))->trigger();
  }
  ASSERT_EQ(c->dataRowCount(), kRows);  // a footer sums every row
  // 1234567890123.45 * 3 + 0.10 + 0.20 + 1.005, as the server adds it.
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT sum(kwota)::text FROM %1")).toString(), QStringLiteral("3703703670371.655"));
  // exactTotal turns the spaces into no-break spaces, the separator the grid writes between groups
  // of three; the decimal mark is a comma.
  EXPECT_EQ(c->footerText(kwota), exactTotal("3 703 703 670 371,655"));
  // The type is checked besides the text, because a sum held as a double could still look right
  // after formatting.
  EXPECT_EQ(c->footerValue(kwota).metaType(), QMetaType::fromType<KvDecimal>());
  // The display mask rounds half up.
  c->column(kwota)->footerFormat = QStringLiteral("#,##0.00");
  // The format was written straight into the column, so the rebuild is what brings it into the
  // footer text. Here 371,655 becomes 371,66.
  c->rebuild();
  EXPECT_EQ(c->footerText(kwota), exactTotal("3 703 703 670 371,66"));
  // Integers stay integers.
  EXPECT_EQ(c->footerValue(ilosc).toLongLong(), qlonglong(kRows) * (kRows + 1) / 2);
  EXPECT_EQ(c->footerValue(ilosc).metaType(), QMetaType::fromType<qlonglong>());
  EXPECT_EQ(c->footerText(ilosc), exactTotal("720 600"));
  // Averages too: the amounts' average over the rows that hold one.
  c->column(kwota)->footerKind = KvGridSummaryKind::Average;
  // This mask has no thousands separator, so the server's text needs just its point changed to a
  // comma.
  c->column(kwota)->footerFormat = QStringLiteral("0.000000");
  c->rebuild();
  EXPECT_EQ(c->footerText(kwota),
            pg.scalar(QStringLiteral("SELECT to_char(round(avg(kwota), 6), 'FM9999999999990.000000') FROM %1"))
                .toString()
                .replace(u'.', u','));

  // A group's summary is the same exact sum, and orders the groups.
  c->column(kwota)->groupSummaryKind = KvGridSummaryKind::Sum;
  c->column(kwota)->groupSummaryFormat = QStringLiteral("#,##0.00");
  // All the amounts lie in K0 and the other six groups sum to 0, so descending order has to put K0
  // in row 0.
  c->setGroupSortBySummary(c->column(kwota), KvGridSortOrder::Descending);
  c->setGrouping(c->columnByField(QStringLiteral("kategoria")), 0);
  ASSERT_TRUE(c->isGroupRow(0));
  EXPECT_EQ(c->group(c->groupOfRow(0)).text, QStringLiteral("K0"));
  EXPECT_TRUE(c->groupRowText(0).endsWith(QStringLiteral("Kwota: ") + exactTotal("3 703 703 670 371,66")))
      << c->groupRowText(0).toStdString();
}

TEST_F(GridRealDataPg, AnXlsxFooterSumIsANumberInTheColumnsPicture) {
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  c->column(col("kwota"))->footerKind = KvGridSummaryKind::Sum;
  c->column(col("kwota"))->footerFormat = QStringLiteral("#,##0.00");
  c->rebuild();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("suma.xlsx"));
  kvExportGrid(*rt, KvGridExportFormat::Xlsx, file, false);
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
  ASSERT_TRUE(unzip.waitForFinished());
  const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
  // The footer row follows the captions and every data row.
  const QString footerRow = QStringLiteral("<row r=\"%1\"").arg(kRows + 2);
  // Row 1 holds the captions and rows 2 to 1201 the data, so the footer is row 1202. A sheet with
  // just the first fetch would have no such row, and indexOf would give -1.
  const qsizetype at = sheet.indexOf(footerRow);
  ASSERT_GE(at, 0) << sheet.right(400).toStdString();
  const QString footer = sheet.mid(at);
  // The closing tag is left out on purpose of the match: digits after 371.65 may follow, so the
  // stored number need not be rounded to the two decimals of its picture.
  EXPECT_TRUE(footer.contains(QStringLiteral("<v>3703703670371.65"))) << footer.toStdString();
  QProcess styles;
  styles.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/styles.xml")});
  ASSERT_TRUE(styles.waitForFinished());
  // The picture, or the built-in number format that is the same picture.
  const QString xf = QString::fromUtf8(styles.readAllStandardOutput());
  // Number format 4 is the built-in "#,##0.00" of the workbook format, which a writer may refer to
  // without spelling out the code.
  EXPECT_TRUE(xf.contains(QStringLiteral("formatCode=\"#,##0.00\"")) || xf.contains(QStringLiteral("numFmtId=\"4\"")))
      << xf.toStdString();
}

// A group value holding placeholders is text, on screen and in the export.
TEST_F(GridRealDataPg, AGroupValueHoldingPlaceholdersStaysText) {
  // Joined with + and not with arg, which would take the %1 and %2 inside the value for its own
  // marks. Run before the view is composed, so its first fetch already reads the new texts.
  admin->execSQL(QStringLiteral("UPDATE public.") + table +
                 QStringLiteral(" SET kategoria = 'rabat %1 i %2' WHERE id % 7 = 3"));
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  c->setGrouping(c->columnByField(QStringLiteral("kategoria")), 0);
  // 1200 = 7 * 171 + 3, so the remainders 1, 2 and 3 occur 172 times each. The count therefore
  // also shows that the group covers every row and not just the fetched ones.
  const QString heading = QStringLiteral("Kategoria: rabat %1 i %2 (172)");
  int row = -1;
  for (int r = 0; r < c->rowCount(); ++r)
    if (c->isGroupRow(r) && c->group(c->groupOfRow(r)).text.startsWith(QStringLiteral("rabat"))) row = r;
  ASSERT_GE(row, 0);
  EXPECT_EQ(c->groupRowText(row), heading);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("grupy.html"));
  kvExportGrid(*rt, KvGridExportFormat::Html, file, false);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The heading holds no character that HTML escapes, so it can be looked for as it stands.
  EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("<b>") + heading + QStringLiteral("</b>")));
}

// "Styl suwaków": the stored style is the style of the grid's scroll bars,
// and the options dialog changes it on the open view.
TEST_F(GridRealDataPg, TheStoredScrollBarStyleShapesTheScrollBars) {
  {
    // The value is written before the view is composed, and the block closes the key before then,
    // so composing finds the stored style. The path depends on the view's GUID.
    auto key = KvSettings::user().openKey(KvGridSettings::keyPath(view->GUID()), true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->writeInteger(QStringLiteral("ScrollbarMode"), sbmTouch));
  }
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  QScrollBar* bar = rt->horizontalScrollBar();
  EXPECT_EQ(rt->scrollBarStyle(), KvGridScrollBarStyle::Touch);
  EXPECT_EQ(bar->sizeHint().height(), 6);
  rt->SetScrollBarMode(sbmClassic);
  // Classic has no fixed height here, just a lower bound; it is kept to show below that the
  // default mode gives the same bar.
  const int classic = bar->sizeHint().height();
  EXPECT_GT(classic, 10);
  rt->SetScrollBarMode(sbmHybrid);
  EXPECT_EQ(bar->sizeHint().height(), 10);
  rt->SetScrollBarMode(sbmDefault);
  EXPECT_EQ(bar->sizeHint().height(), classic);
}

// Exporting every row to XML Spreadsheet: a well-formed file whatever the
// texts hold, made with the permissions the user's umask leaves, and the
// user's collapsed groups stay collapsed.
TEST_F(GridRealDataPg, AnXmlExportIsWellFormedPlainToTheUserAndLeavesTheGroupsAsTheyWere) {
  // Puts three hard cases into one text: chr(1), which XML 1.0 does not allow even as an escape, a
  // tab, which it allows, and markup characters, which must be escaped.
  admin->execSQL(QStringLiteral("UPDATE public.") + table +
                 QStringLiteral(" SET nazwa = 'a' || chr(1) || 'b' || chr(9) || 'c <&>' WHERE id = 5"));
  view->SetPopupMenu(true);
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  c->setGrouping(c->columnByField(QStringLiteral("kategoria")), 0);
  c->collapseAll();
  const int shownRows = c->rowCount();
  // One heading for each of K0 to K6; with every group collapsed no data row is shown.
  ASSERT_EQ(shownRows, 7);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("wszystkie.xml"));
  ui.scripted().answer(KvScriptedUiService::Answer::file(file));
  // A new file asked for with 0666 gets 0666 & ~027 = 0640. The mask belongs to the whole process,
  // so the old one is put back right after the export.
  const mode_t before = ::umask(027);
  kvFindMenuAction(rt->BarPopupMenu()->menu(), QStringLiteral("Operacje na liście/Wszystkie/xml"))->trigger();
  ::umask(before);
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
  // The view as the user left it.
  EXPECT_EQ(c->rowCount(), shownRows);
  // Every shown row is a heading at this point, so groupOfRow can be asked for each of them.
  for (int r = 0; r < c->rowCount(); ++r) EXPECT_FALSE(c->group(c->groupOfRow(r)).expanded);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  // A file first made private to its owner and then renamed into place would show 0600 here.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  int rows = 0;
  QString fifth;
  // atEnd is also true after a parse error, so the loop ends on a broken file too and hasError
  // below tells the two cases apart.
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("Row")) ++rows;
    if (xml.isStartElement() && xml.name() == QLatin1String("Data")) {
      // Reads on to the closing tag of Data. No caption, heading or other name starts with a small
      // a, so this picks out the text of row 5.
      const QString text = xml.readElementText();
      if (text.startsWith(QLatin1Char('a')) && text.contains(QLatin1Char('b'))) fifth = text;
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  // 1 + 7 + 1200 = 1208: the export writes the rows of collapsed groups as well.
  EXPECT_EQ(rows, 1 + 7 + kRows);  // captions, group headings, every row
  // The forbidden character comes back as U+FFFD, while the tab and the markup characters survive
  // the round trip.
  EXPECT_EQ(fifth, QStringLiteral("a\uFFFDb\tc <&>"));
}

}  // namespace
