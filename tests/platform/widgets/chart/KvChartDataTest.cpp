// Chart data over a data set built in memory: levels and drilling, sums,
// the order of arguments, texts and when the data is computed again.

#include "platform/widgets/chart/KvChartData.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Groups the rows of an in-memory data set into chart arguments and checks the sums, order and
// texts that come out. Rows flow from the data set through a data source into the chart data,
// which groups them by town first and by customer after a drill down. The Chart fixture wires that
// chain with six rows and two series, an amount and a quantity, and prints the active level as one
// string. Changes to rows are picked up in the event loop, so tests that edit the data set call
// processEvents before they look at the result.
QVariant dec(const char* s) { return QVariant::fromValue(KvDecimal::parse(QString::fromLatin1(s))); }

// Null is tested first, so an empty sum prints as a marker instead of reaching the conversions. A
// KvDecimal prints through its own toString, and other types go through kvVarToStr.
QString text(const QVariant& v) {
  if (kvIsNull(v) || !v.isValid()) return QStringLiteral("<null>");
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toString();
  return kvVarToStr(v);
}

struct Chart {
  // Members are destroyed in reverse order, so the chart data goes before the source it points to,
  // and the source before its data set.
  KvMemDataSet ds;
  KvDataSource source;
  KvChartData data;
  Chart() {
    ds.addFieldDef(QStringLiteral("MIASTO"), ftString, 40);
    ds.addFieldDef(QStringLiteral("KLIENT"), ftString, 40);
    ds.addFieldDef(QStringLiteral("WARTOSC"), ftFMTBcd, 12);
    ds.addFieldDef(QStringLiteral("ILOSC"), ftInteger);
    ds.createDataSet();
    const QVariantList rows[] = {
        {QStringLiteral("Kraków"), QStringLiteral("B"), dec("20.20"), 2},
        {QStringLiteral("Gdańsk"), QStringLiteral("C"), dec("1.01"), kvNull()},
        {QStringLiteral("Kraków"), QStringLiteral("A"), dec("10.10"), 1},
        {QStringLiteral("Łódź"), QStringLiteral("D"), dec("100.00"), 5},
        {QStringLiteral("Kraków"), QStringLiteral("A"), dec("5.05"), 3},
        {QStringLiteral("Gdańsk"), QStringLiteral("C"), kvNull(), 4},
    };
    // The towns are appended interleaved and unsorted, so an unsorted level can be told from a
    // sorted one: first appearance gives Kraków, Gdańsk, Łódź.
    for (const QVariantList& r : rows) ds.appendRecord(r);
    source.setDataSet(&ds);
    data.setDataSource(&source);
    data.setCategories({QStringLiteral("KLIENT"), QStringLiteral("Kontrahent"), KvChartSortOrder::None});
    data.setDataGroups({{QStringLiteral("MIASTO"), QStringLiteral("Miasto"), KvChartSortOrder::None}});
    data.setSeries({{QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), KvChartSortOrder::None, {}},
                    {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), KvChartSortOrder::None, {}}});
  }
  // Gives one entry per argument, as text=first series/second series, joined by spaces.
  QString arguments() const {
    QStringList out;
    for (int i = 0; i < data.argumentCount(); ++i)
      out << data.argumentText(i) + QLatin1Char('=') + text(data.value(0, i)) + QLatin1Char('/') + text(data.value(1, i));
    return out.join(QLatin1Char(' '));
  }
};

TEST(KvChartData, LevelsDrillDownAndBack) {
  Chart c;
  EXPECT_EQ(c.data.levelCount(), 2);
  // Kraków adds 20.20 + 10.10 + 5.05 = 35.35 and 2 + 1 + 3 = 6. Gdańsk has a Null in either
  // column, and the other row supplies the sum.
  EXPECT_EQ(c.arguments(), QStringLiteral("Kraków=35.35/6 Gdańsk=1.01/4 Łódź=100/5"));
  int levelSignals = 0;
  QObject::connect(&c.data, &KvChartData::activeLevelChanged, [&] { ++levelSignals; });
  ASSERT_TRUE(c.data.drillDown(0));
  EXPECT_EQ(c.data.activeLevel(), 1);
  EXPECT_EQ(c.data.drilledValues(), QVariantList{QStringLiteral("Kraków")});
  // Inside Kraków the row of B comes first; A joins two rows into 10.10 + 5.05 = 15.15 and 1 + 3 =
  // 4.
  EXPECT_EQ(c.arguments(), QStringLiteral("B=20.2/2 A=15.15/4"));
  const std::vector<int> rows = c.data.argumentRows(1);
  ASSERT_EQ(rows.size(), 2u);
  for (int sr : rows) EXPECT_EQ(c.ds.rowValue(sr, c.ds.findField(QStringLiteral("KLIENT"))).toString(), QStringLiteral("A"));
  EXPECT_EQ(c.data.levelRows().size(), 3u);
  EXPECT_FALSE(c.data.drillDown(0));  // the categories are the last level
  c.data.drillUp(0);
  EXPECT_EQ(c.data.activeLevel(), 0);
  EXPECT_TRUE(c.data.drilledValues().isEmpty());
  // One signal for the drill down and one for the way back; the refused drill down sent none.
  EXPECT_EQ(levelSignals, 2);
  // Gdańsk's only quantity with a value is counted; its Null value is skipped.
  ASSERT_TRUE(c.data.drillDown(1));
  EXPECT_EQ(c.arguments(), QStringLiteral("C=1.01/4"));
}

TEST(KvChartData, ArgumentOrder) {
  // The expected orders follow from the sums per town: amounts are Łódź 100, Kraków 35.35, Gdańsk
  // 1.01, and quantities are Kraków 6, Łódź 5, Gdańsk 4. The two columns rank the towns
  // differently, so the result shows which series did the sorting.
  struct Case {
    KvChartSortOrder level, firstSeries, secondSeries;
    QString order;
  } cases[] = {
      {KvChartSortOrder::None, KvChartSortOrder::None, KvChartSortOrder::None, QStringLiteral("Kraków Gdańsk Łódź")},
      {KvChartSortOrder::Ascending, KvChartSortOrder::None, KvChartSortOrder::None, QStringLiteral("Gdańsk Kraków Łódź")},
      {KvChartSortOrder::Descending, KvChartSortOrder::None, KvChartSortOrder::None, QStringLiteral("Łódź Kraków Gdańsk")},
      // A series' order wins over the level's: by its sums.
      {KvChartSortOrder::Ascending, KvChartSortOrder::Descending, KvChartSortOrder::None, QStringLiteral("Łódź Kraków Gdańsk")},
      {KvChartSortOrder::None, KvChartSortOrder::None, KvChartSortOrder::Ascending, QStringLiteral("Gdańsk Łódź Kraków")},
  };
  for (const Case& k : cases) {
    Chart c;
    c.data.setDataGroups({{QStringLiteral("MIASTO"), {}, k.level}});
    c.data.setSeries({{QStringLiteral("WARTOSC"), {}, k.firstSeries, {}}, {QStringLiteral("ILOSC"), {}, k.secondSeries, {}}});
    QStringList got;
    for (int i = 0; i < c.data.argumentCount(); ++i) got << c.data.argumentText(i);
    EXPECT_EQ(got.join(QLatin1Char(' ')), k.order);
  }
}

TEST(KvChartData, TextsThroughFormatsAndHooks) {
  Chart c;
  c.data.setSeries({{QStringLiteral("WARTOSC"), {}, KvChartSortOrder::None, QStringLiteral("#,##0.0 zł")},
                    {QStringLiteral("ILOSC"), {}, KvChartSortOrder::None, QStringLiteral("%.2f szt.")}});
  // The sum 35.35 is rounded to one decimal place and shown with a decimal comma.
  EXPECT_EQ(c.data.valueText(0, 0), QStringLiteral("35,4 zł"));
  EXPECT_EQ(c.data.valueText(1, 0), QStringLiteral("6,00 szt."));
  std::vector<std::pair<int, QString>> asked;
  c.data.OnGetLevelValueText = [&](int level, const QVariant& v, const QString& t) {
    asked.push_back({level, v.toString()});
    return t.toUpper();
  };
  c.data.OnGetSeriesValueText = [](int series, const QVariant&, const QString& t) {
    return QStringLiteral("%1:%2").arg(series).arg(t);
  };
  // The hooks are plain members set after the texts above were read, so the data is computed again
  // before the hooked texts are checked.
  c.data.recompute();
  EXPECT_EQ(c.data.argumentText(2), QStringLiteral("ŁÓDŹ"));
  // One question per town. This is checked before the levelValueText call below, which runs the
  // hook once more.
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(c.data.valueText(0, 2), QStringLiteral("0:100,0 zł"));
  EXPECT_EQ(c.data.levelValueText(0, QStringLiteral("Gdańsk")), QStringLiteral("GDAŃSK"));
}

TEST(KvChartData, RowChangesRecomputeOncePerTurn) {
  Chart c;
  ASSERT_EQ(c.data.argumentCount(), 3);
  // Lets work queued by the fixture's setup finish, so that it is not counted after the starting
  // number is taken.
  QCoreApplication::processEvents();
  const int before = c.data.computeCount();
  int changes = 0;
  QObject::connect(&c.data, &KvChartData::changed, [&] { ++changes; });
  for (int i = 0; i < 3; ++i) c.ds.appendRecord({QStringLiteral("Poznań"), QStringLiteral("E"), dec("0.10"), 1});
  c.ds.first();
  c.ds.next();  // a scroll changes no row
  QCoreApplication::processEvents();
  // Three appended rows and a scroll within one turn of the event loop cost a single computation
  // and a single changed signal.
  EXPECT_EQ(c.data.computeCount(), before + 1);
  EXPECT_EQ(changes, 1);
  // A new town takes the next index, 3, because the level is unsorted and keeps the order of first
  // appearance.
  EXPECT_EQ(c.data.argumentText(3), QStringLiteral("Poznań"));
  EXPECT_EQ(text(c.data.value(0, 3)), QStringLiteral("0.3"));  // a sum shows no trailing zeros
  c.ds.next();
  QCoreApplication::processEvents();
  EXPECT_EQ(c.data.computeCount(), before + 1);
  // Closing the data set empties the chart.
  c.ds.close();
  QCoreApplication::processEvents();
  EXPECT_EQ(c.data.argumentCount(), 0);
}

TEST(KvChartData, RowFilterNarrowsTheRows) {
  Chart c;
  // Drops the two Kraków rows of customer A, which leaves that town with 20.20 and 2; the other
  // towns keep their sums.
  c.data.rowFilter = [](KvDataSet& ds, int sr) { return ds.rowValue(sr, ds.findField(QStringLiteral("KLIENT"))).toString() != QStringLiteral("A"); };
  c.data.recompute();
  EXPECT_EQ(c.arguments(), QStringLiteral("Kraków=20.2/2 Gdańsk=1.01/4 Łódź=100/5"));
}

}  // namespace
