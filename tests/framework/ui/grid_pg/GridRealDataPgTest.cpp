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

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtTest/QTest>

namespace {

constexpr int kRows = 1200;

class GridRealDataPg : public KvPgViewTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    // Values unique per row, in an order unrelated to the key.
    pg.start(QStringLiteral("GRID_ADMIN"), QStringLiteral("magazyn"),
             QStringLiteral("id integer PRIMARY KEY, nazwa text NOT NULL, wartosc numeric(12,2) NOT NULL, "
                            "kategoria text NOT NULL"),
             {QStringLiteral("INSERT INTO %1 SELECT g, 'pozycja ' || lpad(g::text, 4, '0'), "
                             "((g * 7919) % 10007) / 100.0, 'K' || (g % 7) FROM generate_series(1, %2) g")
                  .arg(QStringLiteral("%1"), QString::number(kRows))});
    def = pg.define(QStringLiteral("Magazyn"), QStringLiteral("SELECT * FROM %1 ORDER BY id"),
                    {{"id", KvDef::ftInteger, "Nr", false, "", KvDef::pfInKey},
                     {"nazwa", KvDef::ftWideString, "Nazwa"},
                     {"wartosc", KvDef::ftFMTBcd, "Wartość"},
                     {"kategoria", KvDef::ftWideString, "Kategoria"}});
    form = std::make_unique<KvGridTestPageForm>();
    view = std::make_unique<TKvUIGridView>();
    view->SetName(QStringLiteral("Magazyn"));
    view->SetDataset(QStringLiteral("Magazyn"));
  }
  void TearDown() override {
    view.reset();
    form.reset();
    pg.finish();
  }
  TKvGridDBTableView* composeAndShow() {
    view->Compose(form->layout->root());
    form->show();
    QApplication::processEvents();
    return view->RuntimeView();
  }
  int col(const char* field) const {
    KvGridDataController* c = view->RuntimeView()->controller();
    return c->indexOf(c->columnByField(QString::fromLatin1(field)));
  }
  // The keys of the shown rows, in shown order.
  QString shownIds() const {
    KvGridDataController* c = view->RuntimeView()->controller();
    QStringList ids;
    for (int r = 0; r < c->rowCount(); ++r)
      if (c->isDataRow(r)) ids << c->displayText(r, col("id"));
    return ids.join(QLatin1Char(','));
  }
  QString serverIds(const QString& where, const QString& order) const {
    return pg.scalar(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY %1) FROM %2 %3")
                         .arg(order, QStringLiteral("%1"), where))
        .toString();
  }
  void clickHeader(const char* field) {
    TKvGridDBTableView* rt = view->RuntimeView();
    QTest::mouseClick(rt->viewport(), Qt::LeftButton, {}, rt->headerRect(col(field)).center());
  }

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
  ASSERT_EQ(c->dataRowCount(), kRows);
  EXPECT_EQ(shownIds(), serverIds({}, QStringLiteral("wartosc DESC")));
  // The top row shows the largest value of the table.
  EXPECT_EQ(c->value(0, col("wartosc")).toString(), pg.scalar(QStringLiteral("SELECT max(wartosc)::text FROM %1")).toString());
  // The rows came behind the wait window, which Esc can stop.
  bool waited = false;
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
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(c->dataRowCount(), expected.count(QLatin1Char(',')) + 1);
  EXPECT_EQ(shownIds(), expected);
  // Sorted too: the filtered rows in the server's order.
  clickHeader("nazwa");
  EXPECT_EQ(shownIds(), serverIds(QStringLiteral("WHERE wartosc >= 88"), QStringLiteral("nazwa")));
}

TEST_F(GridRealDataPg, EscWhileEveryRowIsFetchedLeavesTheSortAsItWas) {
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  const int fetched = c->dataRowCount();
  const QString before = shownIds();
  ui.scripted().abortWaitAfter(1);
  clickHeader("wartosc");
  EXPECT_EQ(c->columnByField(QStringLiteral("wartosc"))->sortOrder, KvGridSortOrder::None);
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
  const QString file = dir.filePath(QStringLiteral("kv_grid_all_%1.txt").arg(QCoreApplication::applicationPid()));
  ui.scripted().answer(KvScriptedUiService::Answer::file(file));
  QAction* txt = kvFindMenuAction(rt->BarPopupMenu()->menu(), QStringLiteral("Operacje na liście/Wszystkie/txt"));
  ASSERT_NE(txt, nullptr);
  txt->trigger();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ui.scripted().texts().join('\n').toStdString();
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
  ASSERT_EQ(lines.size(), kRows);
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("%1\tpozycja %1").arg(kRows))) << lines.last().toStdString();
}

TEST_F(GridRealDataPg, TheNavigatorSaysWhenMoreRowsWait) {
  TKvGridDBTableView* rt = composeAndShow();
  ASSERT_NE(rt, nullptr);
  const int fetched = rt->controller()->dataRowCount();
  ASSERT_LT(fetched, kRows);
  EXPECT_EQ(rt->navigatorText(), QStringLiteral("1 z %1+").arg(fetched));
  rt->controller()->fetchAll();
  EXPECT_EQ(rt->navigatorText(), QStringLiteral("1 z %1").arg(kRows));
}

}  // namespace
