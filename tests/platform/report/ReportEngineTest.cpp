/*
 * Runs report templates built in code through KvReportEngine and checks the prepared pages:
 * placement, paging, grouping, totals, expressions, hooks, errors and the saved form. A test
 * usually puts bands and texts on a small page, binds an in-memory data set by name, calls
 * prepare() and compares dump(), pageTexts() or single items. Data sets are bound by pointer, so
 * the test owns them and must keep them alive during prepare(). A cancelled run returns null,
 * while a faulty report throws EKvError.
 */
#include "ReportTestSupport.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/report/engine/KvReportFunctions.h"
#include "platform/report/engine/KvPreparedReport.h"

#include <gtest/gtest.h>

#include <QtCore/QDataStream>
#include <QtCore/QRegularExpression>

namespace {

// A small page: 100 x 80 mm, 10 mm margins.
TKvReportPage* smallPage(TKvReportTemplate& t) {
  // With these sizes the body is 80 mm wide and runs from 10 to 70 mm down the page. The expected
  // positions in the tests below rest on that, so changing a size here shifts them.
  TKvReportPage* p = t.AddPage(QStringLiteral("Page1"));
  p->SetPaperWidth(100);
  p->SetPaperHeight(80);
  return p;
}

// The amounts are ten times the row number plus 0.5, so three rows add up to 10.5 + 20.5 + 30.5 =
// 61.5. The client changes after every third row: row 3 gives (3 - 1) / 3 + 1 = 1 and row 4 gives
// 2. Zero rows give an empty data set.
std::unique_ptr<KvMemDataSet> invoices(int n) {
  QList<QVariantList> rows;
  for (int i = 1; i <= n; ++i)
    rows << QVariantList{i, QStringLiteral("K%1").arg((i - 1) / 3 + 1), i * 10 + 0.5};
  return memData({{"ID", ftInteger}, {"KLIENT", ftString}, {"KWOTA", ftFloat}}, rows);
}

// The template most tests start from: title 10 mm, page header 8, rows 6, page footer 6 and
// summary 8. The paging tests count on these heights, and one test picks the amount text by its
// place among the row's objects, so M2 must stay second.
struct Simple {
  TKvReportTemplate t;
  TKvReportPage* page;
  TKvMasterData* master;
  explicit Simple(bool footer = true, bool totals = true) {
    page = smallPage(t);
    // The data set has two names. Tests bind it by either one, and expressions may use both.
    t.AddDataSet(QStringLiteral("frxFaktury"), QStringLiteral("Faktury"));
    text(page->AddBand<TKvReportTitle>(QStringLiteral("Title"), 10), QStringLiteral("T1"), QStringLiteral("Zestawienie"), 0, 80);
    // The total number of pages is unknown while the first header is laid out, so the engine can
    // only complete this text after the last page.
    text(page->AddBand<TKvPageHeader>(QStringLiteral("Header"), 8), QStringLiteral("H1"),
         QStringLiteral("Strona [Page#] z [TotalPages#]"), 0, 80);
    master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
    master->SetDataSet(QStringLiteral("Faktury"));
    text(master, QStringLiteral("M1"), QStringLiteral("[ID]"), 0, 20);
    text(master, QStringLiteral("M2"), QStringLiteral("[KWOTA]"), 20, 30);
    if (footer)
      text(page->AddBand<TKvPageFooter>(QStringLiteral("Footer"), 6), QStringLiteral("F1"), QStringLiteral("Stopka [Page#]"), 0, 80);
    text(page->AddBand<TKvReportSummary>(QStringLiteral("Summary"), 8), QStringLiteral("S1"),
         totals ? QStringLiteral("Razem [SUM(KWOTA)] w [COUNT(*)]") : QStringLiteral("Razem"), 0, 80);
  }
};

// Uses a new engine for each call, so no state passes from one run to the next. A null data set
// leaves the name unbound.
std::unique_ptr<KvPreparedReport> run(TKvReportTemplate& t, KvDataSet* ds, const QString& name = QStringLiteral("Faktury")) {
  KvReportEngine e(t);
  if (ds) e.bindDataSet(name, ds);
  return e.prepare();
}

TEST(ReportEngine, TitleHeaderFooterSummaryGolden) {
  Simple s;
  auto ds = invoices(3);
  auto r = run(s.t, ds.get());
  ASSERT_TRUE(r);
  // A line holds the page, the band with its running index, the box as left, top, width and height
  // in mm, and the text. The tops follow from the band heights: the title starts at the margin of
  // 10, the header at 20 and the rows at 28, 34 and 40, which leaves the summary at 46. The footer
  // sits at the bottom of the body, 70 - 6 = 64.
  EXPECT_EQ(r->dump().toStdString(),
            "1 Title#0 [10.0 10.0 80.0 5.0] Zestawienie\n"
            "1 Header#0 [10.0 20.0 80.0 5.0] Strona 1 z 1\n"
            "1 Master#0 [10.0 28.0 20.0 5.0] 1\n"
            "1 Master#0 [30.0 28.0 30.0 5.0] 10,5\n"
            "1 Master#1 [10.0 34.0 20.0 5.0] 2\n"
            "1 Master#1 [30.0 34.0 30.0 5.0] 20,5\n"
            "1 Master#2 [10.0 40.0 20.0 5.0] 3\n"
            "1 Master#2 [30.0 40.0 30.0 5.0] 30,5\n"
            "1 Summary#0 [10.0 46.0 80.0 5.0] Razem 61,5 w 3\n"
            "1 Footer#0 [10.0 64.0 80.0 5.0] Stopka 1\n");
  EXPECT_EQ(ds->recNo(), 1) << "the data set is put back on its row";
}

TEST(ReportEngine, PaginationTable) {
  // Body: page 1 from 28 mm (title 10 + header 8), later pages from 18 mm, to
  // 64 mm (footer 6); rows are 6 mm.
  const struct {
    int rows;
    QList<int> perPage;
  } cases[] = {{0, {0}}, {1, {1}}, {6, {6}}, {7, {6, 1}}, {13, {6, 7}}, {14, {6, 7, 1}}, {20, {6, 7, 7}}};
  // Page 1 takes (64 - 28) / 6 = 6 rows. Later pages have no title and 46 mm of room, which is 7
  // whole rows. So 14 rows split into 6, 7 and 1.
  for (const auto& c : cases) {
    Simple s;
    auto ds = invoices(c.rows);
    auto r = run(s.t, ds.get());
    ASSERT_TRUE(r);
    // The summary goes on a new page when the last one is full.
    QList<int> perPage;
    for (int p = 0; p < r->pageCount(); ++p) {
      int n = 0, headers = 0, footers = 0;
      for (const KvPrimitive& i : r->pages[p].items) {
        // The comparison adds 1 or 0. Rows are counted by their M1 text, which is printed once per
        // row.
        n += i.objectName == QLatin1String("M1");
        headers += i.objectName == QLatin1String("H1");
        footers += i.objectName == QLatin1String("F1");
      }
      EXPECT_EQ(headers, 1) << c.rows << " page " << p;
      EXPECT_EQ(footers, 1) << c.rows << " page " << p;
      perPage << n;
    }
    // Six rows fill page 1 exactly, and the 8 mm summary then needs a page of its own without
    // rows. Such a page is dropped before comparing, but the single page of an empty report stays.
    if (perPage.size() > c.perPage.size() && perPage.last() == 0) perPage.removeLast();
    EXPECT_EQ(perPage, c.perPage) << c.rows << " rows";
    // On page 1 the title is item 0 and the header item 1. This is the earliest header, so it was
    // laid out before the page count was known.
    const QString last = r->pageTexts(0).value(1);
    EXPECT_EQ(last, QStringLiteral("Strona 1 z %1").arg(r->pageCount())) << "TotalPages# after the last page";
  }
}

TEST(ReportEngine, EmptyAndUnboundDataSetsPrintNoRows) {
  for (bool bind : {true, false}) {
    // Without a binding the summary's total could not name KWOTA.
    Simple s(true, bind);
    auto ds = invoices(0);
    auto r = run(s.t, bind ? ds.get() : nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pageCount(), 1);
    EXPECT_FALSE(r->dump().contains(QLatin1String("Master#"))) << bind;
    // Over no rows SUM prints as empty text and COUNT as 0, hence the two blanks in a row.
    EXPECT_TRUE(r->dump().contains(bind ? QLatin1String("Razem  w 0") : QLatin1String("] Razem\n"))) << r->dump().toStdString();
  }
}

TEST(ReportEngine, RangesTable) {
  const struct {
    KvReportEnums::TKvRangeBegin begin;
    KvReportEnums::TKvRangeEnd end;
    int count;
    int start;
    QStringList ids;
  } cases[] = {
      {KvReportEnums::rbFirst, KvReportEnums::reLast, 0, 3, {"1", "2", "3", "4", "5"}},
      {KvReportEnums::rbCurrent, KvReportEnums::reLast, 0, 3, {"3", "4", "5"}},
      {KvReportEnums::rbCurrent, KvReportEnums::reCurrent, 0, 3, {"3"}},
      {KvReportEnums::rbFirst, KvReportEnums::reCount, 2, 3, {"1", "2"}},
      {KvReportEnums::rbCurrent, KvReportEnums::reCount, 4, 4, {"4", "5"}},
  };
  // The start row is where the data set stands before the run, and it matters only for ranges that
  // begin at the current row. A count is an upper limit: from row 4 of 5 a count of 4 still gives
  // just rows 4 and 5.
  for (const auto& c : cases) {
    // The same range is set once on the binding and once on the band, and both ways must select
    // the same rows.
    for (bool inBinding : {false, true}) {
      Simple s;
      auto ds = invoices(5);
      ds->setRecNo(c.start);
      KvReportEngine e(s.t);
      KvReportDataBinding b;
      b.dataSet = ds.get();
      if (inBinding) {
        b.rangeBegin = c.begin;
        b.rangeEnd = c.end;
        b.rangeEndCount = c.count;
      } else {
        s.master->SetRangeBegin(c.begin);
        s.master->SetRangeEnd(c.end);
        s.master->SetRangeEndCount(c.count);
      }
      e.bindDataSet(QStringLiteral("frxFaktury"), b);
      auto r = e.prepare();
      QStringList ids;
      for (const KvPrimitive& i : r->pages[0].items)
        if (i.objectName == QLatin1String("M1")) ids << i.text;
      EXPECT_EQ(ids, c.ids) << c.begin << c.end << c.count << inBinding;
      // The data set goes back to the row it stood on, which is not simply the first one.
      EXPECT_EQ(ds->recNo(), c.start);
    }
  }
}

TEST(ReportEngine, MasterDetailGolden) {
  TKvReportTemplate t;
  TKvReportPage* page = smallPage(t);
  t.AddDataSet(QStringLiteral("frxM"), QStringLiteral("M"));
  t.AddDataSet(QStringLiteral("frxD"), QStringLiteral("D"));
  auto m = memData({{"ID", ftInteger}, {"NAZWA", ftString}}, {{1, "Alfa"}, {2, "Beta"}});
  auto d = memData({{"MID", ftInteger}, {"POZ", ftString}, {"ILE", ftInteger}},
                   {{1, "a1", 2}, {1, "a2", 3}, {2, "b1", 7}});
  // The detail follows the master through a filter set before each run.
  auto* master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  master->SetDataSet(QStringLiteral("M"));
  text(master, QStringLiteral("M1"), QStringLiteral("[NAZWA]"), 0, 40);
  auto* detail = master->AddBand<TKvDetailData>(QStringLiteral("Detail"), 5);
  detail->SetDataSet(QStringLiteral("D"));
  text(detail, QStringLiteral("D1"), QStringLiteral("[M.NAZWA]/[POZ] [Line#]"), 5, 40);
  auto* footer = detail->AddBand<TKvDataFooter>(QStringLiteral("DFooter"), 5);
  text(footer, QStringLiteral("DF"), QStringLiteral("suma [SUM(ILE)]"), 5, 40);
  KvReportEngine e(t);
  e.bindDataSet(QStringLiteral("M"), m.get());
  e.bindDataSet(QStringLiteral("D"), d.get());
  // The detail follows its master by a filter the band's script event sets.
  master->SetOnBeforePrint(QStringLiteral("FollowMaster"));
  e.hooks().scriptEvent = [&](const QString& proc, QObject*) {
    if (proc == QLatin1String("FollowMaster")) {
      // The event runs before the master band is printed, while the master data set stands on that
      // row, so the filter is in place by the time the detail rows are read.
      d->setFilter(QStringLiteral("MID = %1").arg(m->fieldByName(QStringLiteral("ID"))->value().toInt()));
      d->setFiltered(true);
    }
  };
  auto r = e.prepare();
  ASSERT_TRUE(r);
  // Three counters behave differently here. The band index runs on through the report, so Beta's
  // row is Detail#2. Line# starts again at 1 under each master row. The footer's sum covers one
  // master's rows only, 2 + 3 = 5 and then 7.
  EXPECT_EQ(r->dump().toStdString(),
            "1 Master#0 [10.0 10.0 40.0 5.0] Alfa\n"
            "1 Detail#0 [15.0 16.0 40.0 5.0] Alfa/a1 1\n"
            "1 Detail#1 [15.0 21.0 40.0 5.0] Alfa/a2 2\n"
            "1 DFooter#0 [15.0 26.0 40.0 5.0] suma 5\n"
            "1 Master#1 [10.0 31.0 40.0 5.0] Beta\n"
            "1 Detail#2 [15.0 37.0 40.0 5.0] Beta/b1 1\n"
            "1 DFooter#1 [15.0 42.0 40.0 5.0] suma 7\n");
}

TEST(ReportEngine, NestedGroupsWithAggregatesGolden) {
  TKvReportTemplate t;
  TKvReportPage* page = smallPage(t);
  page->SetPaperHeight(200);
  t.AddDataSet(QStringLiteral("frxS"), QStringLiteral("S"));
  // The amounts are decimals given as text. In binary floating point 1.1 + 2.2 would not be
  // exactly 3.3, and the totals below are compared digit by digit.
  auto ds = memData({{"REGION", ftString}, {"KLIENT", ftString}, {"KWOTA", ftBCD}},
                    {{"N", "A", "1.10"}, {"N", "A", "2.20"}, {"N", "B", "3.30"}, {"S", "C", "0.10"}, {"S", "C", "0.20"}});
  auto* master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 5);
  master->SetDataSet(QStringLiteral("S"));
  text(master, QStringLiteral("M1"), QStringLiteral("[KLIENT] [KWOTA]"), 10, 40);
  // The order in which the group headers are added sets the nesting: GH1 is the outer group and
  // GH2 the inner one. The footers pair up with them in the same order.
  auto* g1 = master->AddBand<TKvGroupHeader>(QStringLiteral("GH1"), 5);
  g1->SetCondition(QStringLiteral("REGION"));
  text(g1, QStringLiteral("G1"), QStringLiteral("Region [REGION]"), 0, 40);
  auto* g2 = master->AddBand<TKvGroupHeader>(QStringLiteral("GH2"), 5);
  g2->SetCondition(QStringLiteral("S.KLIENT"));
  text(g2, QStringLiteral("G2"), QStringLiteral("Klient [KLIENT]"), 5, 40);
  auto* f1 = master->AddBand<TKvGroupFooter>(QStringLiteral("GF1"), 5);
  // A footer shows the group that has just ended. The client footer still reads A although the
  // next row belongs to B.
  text(f1, QStringLiteral("F1"), QStringLiteral("Region [REGION]: [SUM(KWOTA)] ([COUNT(*)])"), 0, 60);
  auto* f2 = master->AddBand<TKvGroupFooter>(QStringLiteral("GF2"), 5);
  text(f2, QStringLiteral("F2"), QStringLiteral("Klient [KLIENT]: [SUM(KWOTA)] max [MAX(KWOTA)] śr [AVG(KWOTA)]"), 5, 80);
  auto* summary = page->AddBand<TKvReportSummary>(QStringLiteral("Sum"), 5);
  // One total names its band and the other writes the field with its data set and quotes. Both
  // cover the whole report: 3.3 + 3.3 + 0.3 = 6.9, with 0.1 as the smallest amount.
  text(summary, QStringLiteral("S1"), QStringLiteral("Razem [SUM(KWOTA, Master)] min [MIN(S.\"KWOTA\")]"), 0, 60);
  auto r = run(t, ds.get(), QStringLiteral("S"));
  ASSERT_TRUE(r);
  QStringList lines;
  for (const KvPrimitive& i : r->pages[0].items) lines << i.bandName + QLatin1Char(' ') + i.text;
  // When the region changes from N to S both groups end, the inner footer printing before the
  // outer one, and both headers print again. The averages start afresh per group: 3.3 / 2 = 1.65
  // for client A and 0.3 / 2 = 0.15 for client C.
  EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(),
            // BCD values keep the scale they were given with ("1.10" reads 1.1).
            "GH1 Region N\n"
            "GH2 Klient A\n"
            "Master A 1,1\n"
            "Master A 2,2\n"
            "GF2 Klient A: 3,3 max 2,2 śr 1,65\n"
            "GH2 Klient B\n"
            "Master B 3,3\n"
            "GF2 Klient B: 3,3 max 3,3 śr 3,3\n"
            "GF1 Region N: 6,6 (3)\n"
            "GH1 Region S\n"
            "GH2 Klient C\n"
            "Master C 0,1\n"
            "Master C 0,2\n"
            "GF2 Klient C: 0,3 max 0,2 śr 0,15\n"
            "GF1 Region S: 0,3 (2)\n"
            "Sum Razem 6,9 min 0,1");
}

TEST(ReportEngine, GroupHeaderMovesWithItsFirstRow) {
  TKvReportTemplate t;
  TKvReportPage* page = smallPage(t);  // body 10..70 mm
  t.AddDataSet(QStringLiteral("frxS"), QStringLiteral("S"));
  QList<QVariantList> rows;
  // Eight rows of group A and one of group B, so the change of group falls right at the end of
  // page 1.
  for (int i = 0; i < 9; ++i) rows << QVariantList{i < 8 ? "A" : "B", i};
  auto ds = memData({{"G", ftString}, {"N", ftInteger}}, rows);
  auto* master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  master->SetDataSet(QStringLiteral("S"));
  text(master, QStringLiteral("M1"), QStringLiteral("[N]"), 0, 20);
  auto* g = master->AddBand<TKvGroupHeader>(QStringLiteral("GH"), 6);
  g->SetCondition(QStringLiteral("G"));
  text(g, QStringLiteral("G1"), QStringLiteral("[G]"), 0, 20);
  // Page 1: GH(A) at 10, rows 0..7 at 16..58 (ends 64); GH(B) would fit at
  // 64..70 but its row would not: both go to page 2.
  auto r = run(t, ds.get(), QStringLiteral("S"));
  ASSERT_EQ(r->pageCount(), 2);
  // The last text of page 1 is row 7 and not the header "B", so no header is left at the foot of a
  // page without a row under it.
  EXPECT_EQ(r->pageTexts(0).last(), "7");
  EXPECT_EQ(r->pageTexts(1), (QStringList{"B", "8"}));
}

TEST(ReportEngine, StretchAndCutGolden) {
  TKvReportTemplate t;
  TKvReportPage* page = smallPage(t);
  t.AddDataSet(QStringLiteral("frxS"), QStringLiteral("S"));
  // One short text, and one too long for a single line of the 30 mm box, with blanks where it can
  // be broken.
  auto ds = memData({{"OPIS", ftString}}, {{"krótki"}, {QString(40, u'x').replace(5, 1, " ") + " koniec tekstu"}});
  auto* master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  master->SetDataSet(QStringLiteral("S"));
  master->SetStretch(true);
  // Stretching is switched on for the band and for the text in it, so that the row can grow along
  // with its text.
  auto* o = text(master, QStringLiteral("M1"), QStringLiteral("[OPIS]"), 0, 30);
  o->SetStretch(true);
  auto* title = page->AddBand<TKvReportTitle>(QStringLiteral("Title"), 100);  // taller than the page
  text(title, QStringLiteral("T1"), QStringLiteral("góra"), 0, 30);
  // The body is only 60 mm high, so a text 90 mm down the title lies beyond its end.
  text(title, QStringLiteral("T2"), QStringLiteral("dół"), 0, 30)->SetTop(90);
  auto r = run(t, ds.get(), QStringLiteral("S"));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->pageCount(), 2);
  // The title is cut at the page end; "dół" lies below it and is dropped.
  EXPECT_EQ(r->pageTexts(0), QStringList{"góra"});
  // The cut title uses up page 1, and both rows go to page 2. There is no page header, so they
  // start right at the margin.
  ASSERT_EQ(r->pages[1].items.size(), 2);
  const KvPrimitive& longText = r->pages[1].items[1];
  EXPECT_GT(longText.lines.size(), 1);
  // The stretched height follows from the number of lines plus a fixed 0.6, so it holds for any
  // font metrics. The tolerance covers rounding only.
  EXPECT_NEAR(longText.box.height(), longText.lines.size() * longText.lineHeight + 0.6, 0.01);
  EXPECT_NEAR(r->pages[1].items[0].box.height(), 5, 0.01) << "a short text keeps its height";
  EXPECT_NEAR(longText.box.top(), 16, 0.01) << "the first band is 6 mm";
}

TEST(ReportEngine, ResolutionAndErrorsTable) {
  // A case expects either an exact text or a part of an error message. With neither, the result
  // only has to be non-empty, as for DateToStr, whose form depends on the locale. "[Stala]" comes
  // from outside and prints as it is, while "[Wyliczona]" has an expression in the template and
  // gives 4. A doubled bracket stands for a literal one.
  const struct {
    const char* text;
    const char* result;  // nullptr: error
    const char* error;   // part of the message
  } cases[] = {
      {"[ID]", "7", nullptr},
      {"[Faktury.ID]", "7", nullptr},
      {"[frxFaktury.\"ID\"]", "7", nullptr},
      {"[Numer]", "7", nullptr},  // alias
      {"[Imie] [Nazwisko]", "Jan Kowalski", nullptr},
      {"[Stala]", "=2+2", nullptr},
      {"[Wyliczona]", "4", nullptr},
      {"[Page#]/[Line#]", "1/1", nullptr},
      {"[IIF(ID > 5, 'duża', 'mała')]", "duża", nullptr},
      {"[FormatFloat('0.00', KWOTA)]", "12,50", nullptr},
      {"[FormatDateTime('yyyy-mm-dd', {d '2024-02-29'})]", "2024-02-29", nullptr},
      {"[DateToStr({d '2024-02-29'})]", nullptr, nullptr},
      {"a [[b] c", "a [b] c", nullptr},
      {"[BRAK]", nullptr, "Błąd w wyrażeniu [BRAK] obiektu [M1] na stronie [Page1], pozycja 1"},
      {"[ID +]", nullptr, "obiektu [M1] na stronie [Page1], pozycja"},
      {"[Pozycje.ILE]", nullptr, "Źródło danych [Pozycje] nie jest podłączone (obiekt [M1] na stronie [Page1])"},
      {"[ID", nullptr, "Błąd w tekście obiektu [M1] na stronie [Page1]"},
  };
  for (const auto& c : cases) {
    TKvReportTemplate t;
    TKvReportPage* page = smallPage(t);
    t.AddDataSet(QStringLiteral("frxFaktury"), QStringLiteral("Faktury"))->SetFieldAliases({QStringLiteral("ID=Numer")});
    // Known to the template but not bound, so using it gives a different message from an unknown
    // name such as BRAK.
    t.AddDataSet(QStringLiteral("frxPozycje"), QStringLiteral("Pozycje"));
    t.Variables()->AddVariable(QStringLiteral("Custom"), QStringLiteral("Wyliczona"), QVariant())->SetExpression(
        QStringLiteral("2+2"));
    auto* master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
    master->SetDataSet(QStringLiteral("Faktury"));
    text(master, QStringLiteral("M1"), QString::fromUtf8(c.text), 0, 80);
    auto ds = memData({{"ID", ftInteger}, {"KWOTA", ftFloat}}, {{7, 12.5}});
    KvReportEngine e(t);
    e.bindDataSet(QStringLiteral("Faktury"), ds.get());
    e.setVariable(QStringLiteral("Stala"), QStringLiteral("=2+2"));
    int asked = 0;
    // Asked for names that neither the data nor the variables supply. Returning nullopt means the
    // name is unknown here too, and preparation then ends with an error.
    e.hooks().unknownValue = [&](const QString& name) -> std::optional<QVariant> {
      ++asked;
      if (name.compare(QLatin1String("Imie"), Qt::CaseInsensitive) == 0) return QVariant(QStringLiteral("Jan"));
      if (name.compare(QLatin1String("Nazwisko"), Qt::CaseInsensitive) == 0) return QVariant(QStringLiteral("Kowalski"));
      return std::nullopt;
    };
    if (c.error) {
      // The throw has to come out of prepare() itself; getting past that call is a failure of its
      // own.
      try {
        e.prepare();
        ADD_FAILURE() << c.text << " prepared";
      } catch (const EKvError& x) {
        EXPECT_TRUE(x.message().contains(QString::fromUtf8(c.error))) << c.text << ": " << x.message().toStdString();
      }
      continue;
    }
    auto r = e.prepare();
    ASSERT_TRUE(r) << c.text;
    // value(0) gives an empty item when the page has none, so the check fails in an orderly way
    // instead of reading past the end.
    if (c.result) EXPECT_EQ(r->pages[0].items.value(0).text.toStdString(), c.result) << c.text;
    else EXPECT_FALSE(r->pages[0].items.value(0).text.isEmpty()) << c.text;
  }
}

TEST(ReportEngine, HooksDialogsAndEndOfDocument) {
  Simple s;
  auto* dialog = s.t.Pages()->Add<TKvDialogPage>();
  dialog->SetName(QStringLiteral("Dialog1"));
  auto ds = invoices(2);
  {
    // Each block uses its own engine on the one template, so hooks set in one do not carry over to
    // the next.
    KvReportEngine e(s.t);
    e.bindDataSet(QStringLiteral("Faktury"), ds.get());
    EXPECT_TRUE(e.prepare()) << "without a dialog hook dialog pages are skipped";
  }
  {
    KvReportEngine e(s.t);
    e.bindDataSet(QStringLiteral("Faktury"), ds.get());
    QStringList shown;
    // Returning false cancels the report, so prepare() gives null and endDocument must not be
    // called.
    e.hooks().runDialog = [&](TKvDialogPage& p) {
      shown << p.Name();
      return false;
    };
    bool ended = false;
    e.hooks().endDocument = [&](KvPreparedReport&) { ended = true; };
    EXPECT_EQ(e.prepare(), nullptr) << "a cancelled dialog prepares nothing";
    EXPECT_EQ(shown, QStringList{"Dialog1"});
    EXPECT_FALSE(ended);
  }
  {
    // Set on the shared template only now, so the earlier blocks ran without events.
    s.master->SetOnBeforePrint(QStringLiteral("MasterOnBeforePrint"));
    KvReportEngine e(s.t);
    e.bindDataSet(QStringLiteral("Faktury"), ds.get());
    e.hooks().runDialog = [](TKvDialogPage&) { return true; };
    QStringList events;
    // The sender is the object whose event runs; its name is read through Qt's property system.
    e.hooks().scriptEvent = [&](const QString& proc, QObject* sender) {
      events << proc + QLatin1Char(':') + sender->property("Name").toString();
    };
    int pages = 0;
    // The hook gets the finished report, so its page count is already final.
    e.hooks().endDocument = [&](KvPreparedReport& r) { pages = r.pageCount(); };
    auto r = e.prepare();
    ASSERT_TRUE(r);
    // Two rows give two calls, both sent by the master band.
    EXPECT_EQ(events, (QStringList{"MasterOnBeforePrint:Master", "MasterOnBeforePrint:Master"}));
    EXPECT_EQ(pages, 1);
  }
}

TEST(ReportEngine, OutsideValuesAreNotEvaluated) {
  TKvReportTemplate t;
  TKvReportPage* page = smallPage(t);
  text(page->AddBand<TKvReportTitle>(QStringLiteral("Title"), 6), QStringLiteral("T1"), QStringLiteral("[Filtr]"), 0, 80);
  // This is an expression, a quoted literal, so it evaluates to the plain text that the last check
  // expects.
  t.Variables()->AddVariable(QStringLiteral("Custom"), QStringLiteral("Filtr"), QVariant())->SetExpression(
      QStringLiteral("'z szablonu'"));
  // These would be a division by zero, a statement, a page macro and a broken literal if they were
  // evaluated. Set from outside they are data and must print unchanged.
  for (const char* outside : {"1/0", "DROP TABLE x", "[Page#]", "' OR 1=1 --"}) {
    KvReportEngine e(t);
    e.setVariable(QStringLiteral("Filtr"), QString::fromUtf8(outside));
    auto r = e.prepare();
    EXPECT_EQ(r->pages[0].items[0].text.toStdString(), outside);
  }
  // Without an outside value the expression stored in the template is used.
  KvReportEngine e(t);
  EXPECT_EQ(e.prepare()->pages[0].items[0].text, "z szablonu");
}

TEST(ReportEngine, PreparedPagesFileRoundTrip) {
  Simple s;
  auto ds = invoices(10);
  auto r = run(s.t, ds.get());
  const QByteArray bytes = r->save();
  const KvPreparedReport back = KvPreparedReport::load(bytes);
  EXPECT_EQ(back.dump(), r->dump());
  // Checked apart from the dump, whose lines show only the position and the text.
  EXPECT_EQ(back.pages[0].items[2].font, r->pages[0].items[2].font);
  EXPECT_THROW(KvPreparedReport::load("not a file"), EKvError);
  // Only the version changes and the rest stays valid, so the refusal must come from the version
  // check and must name the number found.
  QByteArray newer = bytes;
  newer[9] = 9;  // version 9 (big-endian after the 6-byte marker)
  try {
    KvPreparedReport::load(newer);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("wersję 9"))) << e.message().toStdString();
  }
}

}  // namespace

namespace {

// Rows of (I, N): I counts 1..n, N is always 1.
std::unique_ptr<KvMemDataSet> ones(int n) {
  // As N is always 1, SUM(N) gives the number of rows counted, while MIN(I) and MAX(I) tell which
  // rows they were.
  QList<QVariantList> rows;
  for (int i = 1; i <= n; ++i) rows << QVariantList{i, 1};
  return memData({{"I", ftInteger}, {"N", ftInteger}}, rows);
}

TEST(ReportEngine, PageTotalsCountTheRowsOfTheirPage) {
  // Body 16..64 mm (header 6, footer 6), rows 6 mm: 8 rows a page.
  TKvReportTemplate t;
  TKvReportPage* page = smallPage(t);
  t.AddDataSet(QStringLiteral("frxS"), QStringLiteral("S"));
  // A page's sum is known only when the page is full, so this header too must be completed
  // afterwards, with its own page's rows.
  text(page->AddBand<TKvPageHeader>(QStringLiteral("Header"), 6), QStringLiteral("H1"),
       QStringLiteral("na stronie [SUM(N)] z [TotalPages#]"), 0, 80);
  auto* master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  master->SetDataSet(QStringLiteral("S"));
  text(master, QStringLiteral("M1"), QStringLiteral("[I]"), 0, 20);
  text(page->AddBand<TKvPageFooter>(QStringLiteral("Footer"), 6), QStringLiteral("F1"),
       QStringLiteral("[SUM(N)] [COUNT(*)] [AVG(I)] [MIN(I)] [MAX(I)]"), 0, 80);
  text(page->AddBand<TKvReportSummary>(QStringLiteral("Summary"), 6), QStringLiteral("S1"),
       QStringLiteral("razem [SUM(N)] [COUNT(*)]"), 0, 80);
  auto ds = ones(12);
  auto r = run(t, ds.get(), QStringLiteral("S"));
  ASSERT_EQ(r->pageCount(), 2);
  // Page 1 holds rows 1 to 8, whose average is 36 / 8 = 4.5.
  EXPECT_EQ(r->pageTexts(0).join(u'|').toStdString(), "na stronie 8 z 2|1|2|3|4|5|6|7|8|8 8 4,5 1 8");
  // Page 2 holds rows 9 to 12 with an average of 42 / 4 = 10.5. The summary on the same page shows
  // the report's 12 rows and not the 4 of the page, so the two kinds of totals must be kept apart.
  EXPECT_EQ(r->pageTexts(1).join(u'|').toStdString(), "na stronie 4 z 2|9|10|11|12|razem 12 12|4 4 10,5 9 12");
}

}  // namespace

namespace {

TEST(ReportEngine, PreparingAgainGivesWhatAFreshEngineGives) {
  // Page numbers filled in at the end, totals of pages, groups and the
  // report, a detail band: all run state.
  Simple s;
  auto* g = s.master->AddBand<TKvGroupHeader>(QStringLiteral("GH"), 6);
  g->SetCondition(QStringLiteral("KLIENT"));
  text(g, QStringLiteral("G1"), QStringLiteral("[KLIENT]"), 0, 40);
  text(s.master->AddBand<TKvGroupFooter>(QStringLiteral("GF"), 6), QStringLiteral("GF1"),
       QStringLiteral("[KLIENT]: [SUM(KWOTA)]"), 0, 60);
  auto many = invoices(20), few = invoices(4);
  // One engine serves all the runs. Going from 20 rows to 4 would show any page count, total or
  // group value left over from the longer run.
  KvReportEngine e(s.t);
  e.bindDataSet(QStringLiteral("Faktury"), many.get());
  const QString first = e.prepare()->dump();
  EXPECT_EQ(first, run(s.t, many.get())->dump());
  // Binding again under the same name replaces the earlier data set.
  e.bindDataSet(QStringLiteral("Faktury"), few.get());
  const QString second = e.prepare()->dump();
  EXPECT_EQ(second.toStdString(), run(s.t, few.get())->dump().toStdString());
  // This time nothing is bound anew, so the binding itself has to survive a run.
  EXPECT_EQ(e.prepare()->dump(), second) << "a third time";
}

}  // namespace

namespace {

TEST(ReportEngine, PreparedPagesKeepEveryKindOfValue) {
  KvPreparedReport r;
  r.title = QStringLiteral("Tytuł");
  KvPreparedPage page;
  // The first decimal has 18 digits, more than a double can hold, and the integer is 2 to the
  // power of 62, so a detour through floating point would show. A database null and an invalid
  // variant are both included, as is text with control characters.
  const QList<QVariant> values = {
      QVariant::fromValue(KvDecimal::parse(QStringLiteral("12345678901234.5678"))),
      QVariant::fromValue(KvDecimal::parse(QStringLiteral("-0.25")).toCurrency()),
      QDate(2024, 2, 29),
      QTime(23, 59, 58, 999),
      QDateTime(QDate(1999, 12, 31), QTime(12, 0)),
      kvNull(),
      QVariant(),
      QStringLiteral("tab\tnowa\nlinia\r\x01 koniec"),
      qlonglong(1) << 62,
      2.5,
      true,
  };
  for (const QVariant& v : values) {
    KvPrimitive p;
    p.value = v;
    p.text = kvReportValueText(v);
    p.lines = {p.text, QStringLiteral("\x1b[31m")};
    page.items << p;
  }
  KvPrimitive picture;
  picture.kind = KvPrimitive::Picture;
  // The length is explicit because the bytes contain zeros.
  picture.picture = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  page.items << picture;
  r.pages << page;
  const QString file = testOut(QStringLiteral("pages.kvp"));
  r.saveToFile(file);
  const KvPreparedReport back = KvPreparedReport::loadFromFile(file);
  ASSERT_EQ(back.pageCount(), 1);
  ASSERT_EQ(back.pages[0].items.size(), values.size() + 1);
  EXPECT_EQ(back.title, r.title);
  for (int i = 0; i < values.size(); ++i) {
    // A value must keep its type, its nullness, its currency mark and its display text; the text
    // alone would not tell the number 2.5 from a string that reads the same.
    const QVariant& got = back.pages[0].items[i].value;
    EXPECT_EQ(got.metaType(), values[i].metaType()) << i;
    EXPECT_EQ(kvIsNull(got), kvIsNull(values[i])) << i;
    EXPECT_EQ(kvVarIsCurrency(got), kvVarIsCurrency(values[i])) << i;
    EXPECT_EQ(kvReportValueText(got), kvReportValueText(values[i])) << i;
    EXPECT_EQ(back.pages[0].items[i].lines, r.pages[0].items[i].lines) << i;
  }
  EXPECT_EQ(back.pages[0].items.last().picture, picture.picture);
  // A path that cannot be written must raise an error instead of returning as if the pages had
  // been saved.
  EXPECT_THROW(r.saveToFile(testOut(QStringLiteral("brak/pages.kvp"))), EKvError);
}

TEST(ReportEngine, DamagedPreparedPagesAreRefused) {
  KvPreparedReport r;
  r.pages << KvPreparedPage();
  const QByteArray good = r.save();
  // The first 10 bytes are the 6-byte marker and the 4-byte version. Keeping them valid lets the
  // damaged bodies get past the first checks.
  const QByteArray head = good.left(10);
  // qCompress puts the unpacked size in front as four big-endian bytes. They are overwritten with
  // the claimed size, so a case can lie about it or state it correctly.
  auto body = [](const QByteArray& raw, quint32 claimed) {
    QByteArray packed = qCompress(raw);
    packed[0] = char(claimed >> 24);
    packed[1] = char(claimed >> 16);
    packed[2] = char(claimed >> 8);
    packed[3] = char(claimed);
    return packed;
  };
  QByteArray manyPages;
  {
    // An empty title followed by a huge page count and no pages. The reader must not trust the
    // count and reserve room for it.
    QDataStream s(&manyPages, QIODevice::WriteOnly);
    s << QString() << quint32(0xFFFFFFF0u);
  }
  // A text whose font claims 4 billion families (Qt reserves room for the
  // count it reads before reading a name: the sanitizers' replay of the
  // prepared-pages fuzz input font-families-count shows that allocation),
  // and one whose font has none (writing it again would crash).
  QByteArray manyFamilies, noFamilies;
  {
    KvPreparedReport one;
    KvPrimitive text;
    text.font = QFont(QStringLiteral("DejaVu Sans"));
    one.pages << KvPreparedPage();
    one.pages[0].items << text;
    // Removes the 10-byte head and unpacks the rest, giving the plain stream whose bytes can be
    // patched.
    manyFamilies = qUncompress(one.save().mid(10));
    const qsizetype first = manyFamilies.indexOf(QByteArray::fromHex("000000160044"));
    // The family name occurs twice in the stream. Searching on from the first hit finds the one in
    // the family list, and the list's count is in the four bytes before it. The assertions stop
    // the test if Qt writes fonts in another layout.
    const qsizetype listed = manyFamilies.indexOf(QByteArray::fromHex("000000160044"), first + 1);
    ASSERT_GT(first, 0);
    ASSERT_GT(listed, first);
    ASSERT_EQ(manyFamilies.mid(listed - 4, 4), QByteArray::fromHex("00000001"));
    noFamilies = manyFamilies;
    // Cuts out the 4-byte count, the 4-byte string length and the name, which is 11 characters of
    // 2 bytes, so 22, and puts a count of zero in their place.
    noFamilies.replace(listed - 4, 4 + 4 + 22, QByteArray::fromHex("00000000"));  // Qt would write it by the first
    manyFamilies.replace(listed - 4, 4, QByteArray::fromHex("fffffff0"));
  }
  // The cases with patched streams state their true unpacked size, so they must be caught while
  // the contents are read. The last two are a file cut short and a body that is not compressed
  // data.
  const QList<QByteArray> damaged = {
      head + body(QByteArray(100, 'x'), 0xFFFFFFFFu),  // claims 4 GB
      head + body(manyPages, quint32(manyPages.size())),
      head + body(manyFamilies, quint32(manyFamilies.size())),
      head + body(noFamilies, quint32(noFamilies.size())),
      good.left(good.size() - 3),
      head + QByteArray("\0\0\0\x10", 4) + QByteArray(40, '\xff'),
  };
  for (const QByteArray& bytes : damaged) {
    try {
      KvPreparedReport::load(bytes);
      ADD_FAILURE() << "read " << bytes.toHex().left(60).toStdString();
    } catch (const EKvError& e) {
      // Whatever stage notices the damage, the caller gets the same message.
      EXPECT_EQ(e.message().toStdString(), "Plik przygotowanego raportu jest uszkodzony");
    }
  }
}

}  // namespace

namespace {

TEST(ReportEngine, BandEventsRunOncePerPrintedBand) {
  // 20 rows in groups of 3 over several pages: page breaks, group starts
  // that measure the first row, a running total kept by a script.
  Simple s;
  auto* g = s.master->AddBand<TKvGroupHeader>(QStringLiteral("GH"), 6);
  g->SetCondition(QStringLiteral("KLIENT"));
  text(g, QStringLiteral("G1"), QStringLiteral("[KLIENT]"), 0, 40);
  g->SetOnBeforePrint(QStringLiteral("GroupBefore"));
  s.master->SetOnBeforePrint(QStringLiteral("MasterBefore"));
  s.master->SetOnAfterPrint(QStringLiteral("MasterAfter"));
  // Item 1 of the master band is M2, the amount, as Simple adds it second.
  static_cast<TKvReportView*>(s.master->Objects()->Items().value(1))->SetOnBeforePrint(QStringLiteral("AmountBefore"));
  auto ds = invoices(20);
  KvReportEngine e(s.t);
  e.bindDataSet(QStringLiteral("Faktury"), ds.get());
  QMap<QString, int> counts;
  double running = 0;
  // If measuring a row for a page break or a group start also ran its events, the counts would be
  // too high and the running total would include amounts twice.
  e.hooks().scriptEvent = [&](const QString& proc, QObject*) {
    ++counts[proc];
    if (proc == QLatin1String("MasterBefore")) running += ds->fieldByName(QStringLiteral("KWOTA"))->value().toDouble();
  };
  auto r = e.prepare();
  // The counts mean little without page breaks, so the report has to span at least three pages.
  ASSERT_GT(r->pageCount(), 2);
  EXPECT_EQ(counts.value(QStringLiteral("MasterBefore")), 20);
  EXPECT_EQ(counts.value(QStringLiteral("MasterAfter")), 20);
  EXPECT_EQ(counts.value(QStringLiteral("AmountBefore")), 20);
  // Twenty rows in threes make six full groups and one of two rows.
  EXPECT_EQ(counts.value(QStringLiteral("GroupBefore")), 7);
  // Ten times the sum of 1 to 20 is 2100, and twenty halves add 10.
  EXPECT_DOUBLE_EQ(running, 2110.0) << "10.5 + 20.5 + ... + 200.5";
}

}  // namespace

namespace {

TEST(ReportEngine, TotalsOfBigIntegersDoNotWrap) {
  TKvReportTemplate t;
  TKvReportPage* page = smallPage(t);
  t.AddDataSet(QStringLiteral("frxS"), QStringLiteral("S"));
  // The band has no texts, yet its rows must still enter the totals of the summary.
  auto* master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  master->SetDataSet(QStringLiteral("S"));
  text(page->AddBand<TKvReportSummary>(QStringLiteral("Summary"), 6), QStringLiteral("S1"),
       QStringLiteral("[SUM(N)] [AVG(N)] [MAX(N)] [MIN(N)]"), 0, 90);
  const qlonglong big = std::numeric_limits<qlonglong>::max();
  // Adding two of the largest value already leaves the 64-bit range. The full sum is that value
  // plus 2, still too large for a qlonglong, and a quarter of it ends in ,25, which a double could
  // not show at this size.
  auto ds = memData({{"N", ftLargeint}}, {{big}, {big}, {qlonglong(2)}, {-big}});
  auto r = run(t, ds.get(), QStringLiteral("S"));
  EXPECT_EQ(r->pageTexts(0).join(u'|').toStdString(),
            "9223372036854775809 2305843009213693952,25 9223372036854775807 -9223372036854775807");
}

}  // namespace

namespace {

TEST(ReportEngine, RunTimeErrorsNameTheObjectAndPage) {
  const struct {
    const char* text;
    const char* where;
  } cases[] = {{"[100 / (ID - 8)]", "[M3] na stronie 2: "}, {"[SUM(100 / (ID - 8))]", "[M3] na stronie 2: "}};
  for (const auto& c : cases) {
    Simple s;
    text(s.master, QStringLiteral("M3"), QString::fromUtf8(c.text), 50, 30);
    // The divisor ID - 8 is zero in row 8. Page 1 takes six rows, so the error occurs on page 2
    // and the message must name that page, for the plain expression as well as for the one inside
    // SUM.
    auto ds = invoices(10);  // six rows on page 1
    try {
      run(s.t, ds.get());
      ADD_FAILURE() << c.text << " prepared";
    } catch (const EKvError& e) {
      EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.where))) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QLatin1String("dzielenie przez zero"))) << e.message().toStdString();
    }
  }
}

}  // namespace

namespace {

TEST(ReportEngine, DialogsSetValuesBeforePreparationStarts) {
  Simple s;
  text(s.master, QStringLiteral("M3"), QStringLiteral("[Filtr] [Edit1.Text] [ListBox1.\"ItemIndex\"]"), 50, 40);
  s.t.Variables()->AddVariable(QStringLiteral("Custom"), QStringLiteral("Filtr"), QStringLiteral("z szablonu"));
  auto* dialog = s.t.Pages()->Add<TKvDialogPage>();
  dialog->SetName(QStringLiteral("Dialog1"));
  auto ds = invoices(2);
  KvReportEngine e(s.t);
  e.bindDataSet(QStringLiteral("Faktury"), ds.get());
  QString edit;
  // The dialog runs inside prepare(), before rows are laid out, so a variable set here must
  // replace the template's value in the same run.
  e.hooks().runDialog = [&](TKvDialogPage&) {
    e.setVariable(QStringLiteral("Filtr"), QStringLiteral("z okna"));
    edit = QStringLiteral("wpisane");
    return true;
  };
  QStringList asked;
  // Names with a dot that match no data set arrive here as well. The quotes are already removed,
  // so ListBox1."ItemIndex" is asked for as ListBox1.ItemIndex.
  e.hooks().unknownValue = [&](const QString& name) -> std::optional<QVariant> {
    asked << name;
    if (name.compare(QLatin1String("Edit1.Text"), Qt::CaseInsensitive) == 0) return QVariant(edit);
    if (name.compare(QLatin1String("ListBox1.ItemIndex"), Qt::CaseInsensitive) == 0) return QVariant(3);
    return std::nullopt;
  };
  auto r = e.prepare();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->pageTexts(0).contains(QStringLiteral("z okna wpisane 3"))) << r->dump().toStdString();
}

TEST(ReportEngine, ProgressCountsAndCancels) {
  Simple s;
  auto ds = invoices(20);
  // Starting on row 4 tells a restored position from one that was merely reset to the first row.
  ds->setRecNo(4);
  KvReportEngine e(s.t);
  e.bindDataSet(QStringLiteral("Faktury"), ds.get());
  QList<std::pair<int, int>> seen;
  e.hooks().progress = [&](int pages, int rows) {
    seen << std::pair{pages, rows};
    return true;
  };
  auto r = e.prepare();
  ASSERT_TRUE(r);
  // The last report gives the final page count and all 20 rows, and the first one comes when page
  // 1 exists but no row has been printed.
  EXPECT_EQ(seen.last(), std::pair(r->pageCount(), 20));
  EXPECT_EQ(seen.first(), std::pair(1, 0));
  bool ended = false;
  e.hooks().endDocument = [&](KvPreparedReport&) { ended = true; };
  // Returning false stops the run, here as soon as nine rows are reported. The position must be
  // restored on this path too.
  e.hooks().progress = [&](int, int rows) { return rows < 9; };
  EXPECT_EQ(e.prepare(), nullptr);
  EXPECT_FALSE(ended) << "a cancelled report hands on no pages";
  EXPECT_EQ(ds->recNo(), 4) << "the data set is put back";
}

}  // namespace
