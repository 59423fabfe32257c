// Report queries and data-layer details on the server (temporary tables of
// the test's own connection).

#include "support/KvTestConnectionDef.h"

#include "platform/base/KvError.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvTableAdapter.h"
#include "platform/report/engine/KvReportEngine.h"
#include "platform/report/template/TKvReportObjects.h"
#include "platform/report/template/TKvReportTemplate.h"

#include <gtest/gtest.h>

namespace {

// Runs the report engine against a PostgreSQL connection and compares the texts it prepares with a
// fixed list. The fixture opens a connection for each test and fills two temporary tables, which
// belong to that session, so a test may delete rows without touching the next one. Three tests
// print the same master-detail template and differ in where the detail rows come from: a template
// query with a parameter, a data set bound with its adapter, or a query whose text a dialog hook
// replaces. The fourth checks how a variable reaches the server and what a failing query reports.
class ReportQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    conn.params() = kvTestConnectionDef(QStringLiteral("KVREPORT"), QStringLiteral("kavrin_test"));
    conn.open();
    conn.execSQL("CREATE TEMP TABLE zam (id int PRIMARY KEY, klient text)");
    conn.execSQL("CREATE TEMP TABLE poz (id int PRIMARY KEY, zam_id int, towar text, ile numeric(10,2))");
    conn.execSQL("INSERT INTO zam VALUES (1, 'Alfa'), (2, 'Beta'), (3, 'Gamma')");
    // One order has two lines, one has a single line and one has three, so a footer that failed to
    // restart its sum would show: 1.25 + 2.50 = 3.75, then 10.00, then 0.10 + 0.20 + 0.30 = 0.60.
    conn.execSQL("INSERT INTO poz VALUES (1, 1, 'a', 1.25), (2, 1, 'b', 2.50), (3, 2, 'c', 10.00), (4, 3, 'd', 0.10), "
                 "(5, 3, 'e', 0.20), (6, 3, 'f', 0.30)");
  }

  static TKvReportText* text(TKvReportBand* b, const QString& name, const QString& value, double left, double width) {
    auto* t = b->AddObject<TKvReportText>(name);
    t->SetText(value);
    t->SetLeft(left);
    t->SetWidth(width);
    t->SetHeight(5);
    return t;
  }

  // Master "Zam" with a detail "Poz" and a footer total.
  TKvDataBand* masterDetail(TKvReportTemplate& t) {
    TKvReportPage* p = t.AddPage(QStringLiteral("Page1"));
    auto* master = p->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
    master->SetDataSet(QStringLiteral("Zam"));
    text(master, QStringLiteral("M1"), QStringLiteral("[KLIENT]"), 0, 40);
    auto* detail = master->AddBand<TKvDetailData>(QStringLiteral("Detail"), 5);
    detail->SetDataSet(QStringLiteral("Poz"));
    // One field is qualified by its data set and the other is bare; both must resolve to the
    // current detail row.
    text(detail, QStringLiteral("D1"), QStringLiteral("[Poz.TOWAR] [ILE]"), 5, 40);
    // The footer hangs on the detail band, not on the master, so it closes the lines of each order
    // and SUM covers just those.
    auto* footer = detail->AddBand<TKvDataFooter>(QStringLiteral("Suma"), 5);
    text(footer, QStringLiteral("S1"), QStringLiteral("razem [SUM(ILE)]"), 5, 40);
    return detail;
  }

  // Reads the first page only, so the rows must fit on it: 3 masters of height 6, 6 details of 5
  // and 3 footers of 5 take 63 in all.
  static QStringList texts(const KvPreparedReport& r) {
    QStringList out;
    for (const KvPrimitive& i : r.pages[0].items) out << i.text;
    return out;
  }

  // The query comes back closed, so the caller can still set parameter types before opening it.
  std::unique_ptr<KvQueryDataSet> query(const QString& sql) {
    auto q = std::make_unique<KvQueryDataSet>();
    q->setConnection(&conn);
    q->setSQL(sql);
    q->fetchOptions().mode = fmAll;
    return q;
  }

  // Destroyed after the test body has ended, so the data sets, adapters and engines that hold its
  // address go first.
  KvConnection conn;
};

// Each order gives its name, its lines, then its total. Numbers carry a decimal comma and lose
// trailing zeros: 2.50 prints as 2,5 and 10.00 as 10.
const QStringList kExpected{"Alfa",  "a 1,25", "b 2,5", "razem 3,75", "Beta", "c 10",
                            "razem 10", "Gamma", "d 0,1", "e 0,2", "f 0,3", "razem 0,6"};

// ZID is bound to the expression Zam.ID, so its value changes with the master row. A query opened
// just once would print the same lines under all three names.
TEST_F(ReportQuery, QueryReopensForEachMasterRow) {
  TKvReportTemplate t;
  t.AddDataSet(QStringLiteral("frxZam"), QStringLiteral("Zam"));
  TKvTemplateQuery* q = t.AddQuery(QStringLiteral("Poz"), QStringLiteral("SELECT * FROM poz WHERE zam_id = :ZID ORDER BY id"));
  q->AddParam(QStringLiteral("ZID"), KvReportEnums::ptInteger, QStringLiteral("Zam.ID"));
  masterDetail(t);
  auto zam = query(QStringLiteral("SELECT * FROM zam ORDER BY id"));
  zam->open();
  // Starting on the second row proves two things: the report still begins with Alfa, and the
  // caller's position is back at 2 afterwards.
  zam->setRecNo(2);
  KvReportEngine e(t);
  e.bindDataSet(QStringLiteral("Zam"), zam.get());
  e.setConnection(&conn);
  auto r = e.prepare();
  ASSERT_TRUE(r);
  EXPECT_EQ(texts(*r), kExpected);
  EXPECT_EQ(zam->recNo(), 2);
}

TEST_F(ReportQuery, ValuesGoAsParametersAndFailuresNameTheQuery) {
  TKvReportTemplate t;
  TKvReportPage* p = t.AddPage(QStringLiteral("Page1"));
  TKvTemplateQuery* q = t.AddQuery(QStringLiteral("Echo"), QStringLiteral("SELECT :T AS t, count(*) AS n FROM zam"));
  q->AddParam(QStringLiteral("T"), KvReportEnums::ptString, QStringLiteral("Wejscie"));
  auto* band = p->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  band->SetDataSet(QStringLiteral("Echo"));
  text(band, QStringLiteral("E1"), QStringLiteral("[T] [N]"), 0, 150);
  // The quote would end a literal if the value were pasted into the SQL text. Sent as a parameter
  // it comes back unchanged, followed by the count of 3 rows.
  const QString hostile = QStringLiteral("x'; DROP TABLE zam; --");
  {
    KvReportEngine e(t);
    e.setConnection(&conn);
    e.setVariable(QStringLiteral("Wejscie"), hostile);
    auto r = e.prepare();
    EXPECT_EQ(texts(*r), QStringList{hostile + QStringLiteral(" 3")});
  }
  q->SetSQL(QStringLiteral("SELECT * FROM brak_tabeli WHERE x = :T"));
  KvReportEngine e(t);
  e.setConnection(&conn);
  // Variables belong to an engine, so this second one needs its own value.
  e.setVariable(QStringLiteral("Wejscie"), hostile);
  try {
    e.prepare();
    FAIL();
  } catch (const EKvError& x) {
    // The message must carry both the name of the template query and the server's text, here
    // recognised by the missing table's name.
    EXPECT_TRUE(x.message().startsWith(QStringLiteral("Zapytanie [Echo]: "))) << x.message().toStdString();
    EXPECT_TRUE(x.message().contains(QLatin1String("brak_tabeli"))) << x.message().toStdString();
  }
}

TEST_F(ReportQuery, DataLayerDetailFollowsAtOnce) {
  TKvReportTemplate t;
  t.AddDataSet(QStringLiteral("frxZam"), QStringLiteral("Zam"));
  t.AddDataSet(QStringLiteral("frxPoz"), QStringLiteral("Poz"));
  masterDetail(t);
  auto zam = query(QStringLiteral("SELECT * FROM zam ORDER BY id"));
  auto poz = query(QStringLiteral("SELECT * FROM poz WHERE zam_id = :id ORDER BY id"));
  poz->paramByName(QStringLiteral("id")).setDataType(ftInteger);
  zam->open();
  poz->open();
  KvTableAdapter za(zam.get(), &conn), pa(poz.get(), &conn);
  // With the delay this long, the detail rows can follow the master only if the engine has them
  // reloaded through the adapter given in the binding.
  pa.setMaster(&za, {QStringLiteral("id"), QStringLiteral("zam_id"), 60000, false});  // a minute: no timer helps
  pa.refreshDetail();
  KvReportEngine e(t);
  e.bindDataSet(QStringLiteral("Zam"), zam.get());
  KvReportDataBinding b;
  b.dataSet = poz.get();
  b.adapter = &pa;
  e.bindDataSet(QStringLiteral("Poz"), b);
  auto r = e.prepare();
  ASSERT_TRUE(r);
  EXPECT_EQ(texts(*r), kExpected);
}

}  // namespace

namespace {

TEST_F(ReportQuery, ADialogRewritesQueryTextBeforeItOpensAndEachPrepareStartsAfresh) {
  TKvReportTemplate t;
  t.AddDataSet(QStringLiteral("frxZam"), QStringLiteral("Zam"));
  // This text yields no rows, so the expected output can appear only if the query is opened after
  // the hook has replaced it.
  TKvTemplateQuery* q = t.AddQuery(QStringLiteral("Poz"), QStringLiteral("SELECT * FROM poz WHERE false"));
  q->AddParam(QStringLiteral("ZID"), KvReportEnums::ptInteger, QStringLiteral("Zam.ID"));
  masterDetail(t);
  t.Pages()->Add<TKvDialogPage>()->SetName(QStringLiteral("Dialog1"));
  auto zam = query(QStringLiteral("SELECT * FROM zam ORDER BY id"));
  zam->open();
  KvReportEngine e(t);
  e.bindDataSet(QStringLiteral("Zam"), zam.get());
  e.setConnection(&conn);
  e.hooks().runDialog = [&](TKvDialogPage&) {
    q->SetSQL(QStringLiteral("SELECT * FROM poz WHERE zam_id = :ZID ORDER BY id"));
    // True lets the preparation go on.
    return true;
  };
  auto r = e.prepare();
  ASSERT_TRUE(r);
  EXPECT_EQ(texts(*r), kExpected);
  // Again, with fewer rows: what a fresh engine gives.
  conn.execSQL("DELETE FROM poz WHERE zam_id = 3");
  auto again = e.prepare();
  ASSERT_TRUE(again);
  KvReportEngine fresh(t);
  // This engine has no dialog hook; it relies on the SQL that the hook has already written into
  // the shared template.
  fresh.bindDataSet(QStringLiteral("Zam"), zam.get());
  fresh.setConnection(&conn);
  EXPECT_EQ(again->dump(), fresh.prepare()->dump());
  // The first eight texts run from Alfa to Gamma and are untouched by the delete. What follows
  // Gamma without lines is checked only against the fresh engine.
  EXPECT_EQ(texts(*again).mid(0, 8), kExpected.mid(0, 8));
}

}  // namespace
