// The pivot engine on small data sets built in memory: summaries, intervals,
// totals, variations, sorting, filters, a cell's records and the callbacks.

#include "platform/widgets/pivot/KvPivotEngine.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// The digits go straight into a KvDecimal, so 0.10 is held exactly; a double literal would carry
// its rounding error into the data.
QVariant dec(const char* s) { return QVariant::fromValue(KvDecimal::parse(QString::fromLatin1(s))); }
QDate day(int y, int m, int d) { return QDate(y, m, d); }

// Order lines: town, contractor, date, value (numeric), quantity (integer).
std::unique_ptr<KvMemDataSet> sales() {
  // The fields are defined before the data set is created, and each row below lists its values in
  // the same order, so a new field needs a value at the same place in each row.
  auto ds = std::make_unique<KvMemDataSet>();
  ds->addFieldDef(QStringLiteral("MIASTO"), ftString, 40);
  ds->addFieldDef(QStringLiteral("KLIENT"), ftString, 40);
  ds->addFieldDef(QStringLiteral("DATA"), ftDate);
  ds->addFieldDef(QStringLiteral("WARTOSC"), ftFMTBcd, 12);
  ds->addFieldDef(QStringLiteral("ILOSC"), ftInteger);
  ds->createDataSet();
  // Record numbers 0 to 5 follow this order, and tests assert them. The tests lean on the two
  // Nulls (record 3 has no quantity, record 4 no value), on contractor A having two Kraków lines
  // and on the single date in 2025. Changing a value moves many expected results, such as 136.36
  // for all lines and 35.35 for Kraków.
  const QVariantList rows[] = {
      {QStringLiteral("Kraków"), QStringLiteral("A"), day(2026, 1, 5), dec("10.10"), 1},
      {QStringLiteral("Kraków"), QStringLiteral("B"), day(2026, 1, 20), dec("20.20"), 2},
      {QStringLiteral("Kraków"), QStringLiteral("A"), day(2026, 2, 3), dec("5.05"), 3},
      {QStringLiteral("Gdańsk"), QStringLiteral("C"), day(2026, 2, 14), dec("1.01"), kvNull()},
      {QStringLiteral("Gdańsk"), QStringLiteral("C"), day(2026, 3, 1), kvNull(), 4},
      {QStringLiteral("Łódź"), QStringLiteral("D"), day(2025, 12, 31), dec("100.00"), 5},
  };
  for (const QVariantList& r : rows) ds->appendRecord(r);
  return ds;
}

// Exact values with every digit they hold.
QString text(const QVariant& v) {
  // A cell without a value becomes a visible marker, so it cannot pass for a zero or an empty
  // string.
  if (kvIsNull(v) || !v.isValid()) return QStringLiteral("<null>");
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toString();
  // QString::number prints at most six significant digits here. That is enough for 2.5, while
  // results such as a square root are compared with EXPECT_NEAR instead.
  if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble());
  return kvVarToStr(v);
}

// Row headers as shown, "|" between items.
QString rowHeaders(const KvPivotEngine& e) {
  // Joining the headers lets one comparison check the number, the order and the wording of the
  // rows together.
  QStringList out;
  for (const auto& it : e.rowItems()) out << e.itemText(KvPivotEngine::Axis::Rows, it);
  return out.join(QLatin1Char('|'));
}

// The member order matters: e must exist before the field pointers, which come from its addField.
// The order of the addField calls also gives the field indexes used by moveField and filterValues,
// 0 for town and 1 for client. The constructor places only town and value; a test that wants
// client or date on an axis sets its area before run().
struct Engine {
  std::unique_ptr<KvMemDataSet> ds = sales();
  KvPivotEngine e;
  KvPivotField* town = e.addField(QStringLiteral("fMiasto"), QStringLiteral("MIASTO"));
  KvPivotField* client = e.addField(QStringLiteral("fKlient"), QStringLiteral("KLIENT"));
  KvPivotField* date = e.addField(QStringLiteral("fData"), QStringLiteral("DATA"));
  KvPivotField* value = e.addField(QStringLiteral("fWartosc"), QStringLiteral("WARTOSC"));
  Engine() {
    town->area = KvPivotArea::Row;
    value->area = KvPivotArea::Data;
    // The clock is replaced by a fixed date so that anything counted from today gives the same
    // result on each run.
    e.today = [] { return QDate(2026, 3, 15); };
  }
  // The engine takes the rows in setData and works out the result in compute, so a test that later
  // changes only field settings calls compute() alone.
  void run() {
    e.setData(*ds);
    e.compute();
  }
  // The value of the row item whose header text is `row` in the grand-total column.
  QVariant rowTotal(const QString& row, int dataField = 0) const {
    // The first matching header wins, so a text that occurs under two groups reaches only the
    // first of them. The last column is the grand total only while column totals lie at the far
    // side; with Near it is column 0.
    for (size_t i = 0; i < e.rowItems().size(); ++i)
      if (e.itemText(KvPivotEngine::Axis::Rows, e.rowItems()[i]) == row)
        return e.cellValue(static_cast<int>(i), static_cast<int>(e.columnItems().size()) - 1, dataField);
    // A missing row comes back as text naming it, so a failed comparison through text() prints
    // which header was not found.
    return QStringLiteral("<no row %1>").arg(row);
  }
};

// The expected numbers follow from sales(): five values add up to 136.36, and 136.36 / 5 = 27.272.
// The quantities 1 to 5 have the mean 3 and squared deviations adding up to 10, so the sample
// variance is 10 / 4 = 2.5 and the population variance 10 / 5 = 2.
TEST(KvPivotEngine, EachSummaryOnAKnownSet) {
  struct Case {
    KvPivotSummaryType type;
    const char* field;
    QString expected;
  } cases[] = {
      {KvPivotSummaryType::Count, "WARTOSC", QStringLiteral("5")},  // the Null left out
      {KvPivotSummaryType::Sum, "WARTOSC", QStringLiteral("136.36")},
      {KvPivotSummaryType::Min, "WARTOSC", QStringLiteral("1.01")},
      {KvPivotSummaryType::Max, "WARTOSC", QStringLiteral("100.00")},
      {KvPivotSummaryType::Average, "WARTOSC", QStringLiteral("27.272")},
      {KvPivotSummaryType::CountUnique, "KLIENT", QStringLiteral("4")},
      {KvPivotSummaryType::Sum, "ILOSC", QStringLiteral("15")},
      {KvPivotSummaryType::Average, "ILOSC", QStringLiteral("3")},
      {KvPivotSummaryType::Variance, "ILOSC", QStringLiteral("2.5")},
      {KvPivotSummaryType::VariancePopulation, "ILOSC", QStringLiteral("2")},
  };
  for (const Case& c : cases) {
    Engine t;
    t.value->fieldName = QString::fromLatin1(c.field);
    t.value->summaryType = c.type;
    // With town off the rows no row field is left, so the grand total is the single row and cell
    // (0, 0) summarises all records.
    t.town->area = KvPivotArea::Filter;
    t.run();
    ASSERT_EQ(t.e.rowItems().size(), 1u);
    EXPECT_EQ(text(t.e.cellValue(0, 0)), c.expected) << static_cast<int>(c.type) << " " << c.field;
  }
  Engine t;
  t.value->fieldName = QStringLiteral("ILOSC");
  t.value->summaryType = KvPivotSummaryType::StdDev;
  t.run();
  EXPECT_NEAR(t.rowTotal(QStringLiteral("Suma końcowa")).toDouble(), std::sqrt(2.5), 1e-12);
  t.value->summaryType = KvPivotSummaryType::StdDevPopulation;
  // Only the summary type has changed, so the rows taken by run() are summarised again without
  // another setData.
  t.e.compute();
  EXPECT_NEAR(t.rowTotal(QStringLiteral("Suma końcowa")).toDouble(), std::sqrt(2.0), 1e-12);
}

// Records are split by parity into groups 0 and 1, each holding 500 × 0.10 = 50. The large integer
// stands in records 0 and 2 of group 0 and in record 3 of group 1; the other records hold Null
// there.
TEST(KvPivotEngine, DecimalSumsStayExactAndIntegersGoPastInt64) {
  KvMemDataSet ds;
  ds.addFieldDef(QStringLiteral("G"), ftInteger);
  ds.addFieldDef(QStringLiteral("V"), ftFMTBcd, 12);
  ds.addFieldDef(QStringLiteral("I"), ftLargeint);
  ds.createDataSet();
  // A thousand times 0.10 (a double sum drifts) and two integers whose sum passes 2^63.
  for (int i = 0; i < 1000; ++i) ds.appendRecord({i % 2, dec("0.10"), i == 0 || i == 2 || i == 3 ? QVariant(qlonglong(LLONG_MAX)) : kvNull()});
  KvPivotEngine e;
  e.addField(QStringLiteral("g"), QStringLiteral("G"))->area = KvPivotArea::Row;
  e.addField(QStringLiteral("v"), QStringLiteral("V"))->area = KvPivotArea::Data;
  KvPivotField* big = e.addField(QStringLiteral("i"), QStringLiteral("I"));
  big->area = KvPivotArea::Data;
  // Placed after V, this field takes column 1 and V takes column 0 in the checks below.
  big->areaIndex = 1;
  e.setData(ds);
  e.compute();
  ASSERT_EQ(e.columnItems().size(), 2u);  // one column per data field
  const int grand = static_cast<int>(e.rowItems().size()) - 1;
  const QVariant sum = e.cellValue(grand, 0);
  // The type is checked before the value, because a double that had drifted slightly could still
  // print as 100.
  ASSERT_EQ(sum.metaType(), QMetaType::fromType<KvDecimal>());
  EXPECT_EQ(sum.value<KvDecimal>(), KvDecimal::parse(QStringLiteral("100")));
  EXPECT_EQ(e.cellText(0, 0), QStringLiteral("50"));  // as the grid's summaries show it
  // Group 0 adds two of them in one cell, the grand total merges the groups' totals.
  EXPECT_EQ(text(e.cellValue(0, 1)), QStringLiteral("18446744073709551614"));
  EXPECT_EQ(text(e.cellValue(1, 1)), QStringLiteral("9223372036854775807"));
  // Three times 9223372036854775807. The group's sum of two still fits an unsigned 64-bit integer,
  // but this one is past 2^64, so no 64-bit type can hold it.
  EXPECT_EQ(text(e.cellValue(grand, 1)), QStringLiteral("27670116110564327421"));
}

// Each value stands alone in a data set of one record. Month and year ages count completed units
// up to 15 March 2026: 15 January is 2 months old, 16 January only 1. Numeric groups are ten wide
// and named by their lower bound, rounding down, so 19.99 goes to 10 and -3 to -10, not to 0.
TEST(KvPivotEngine, GroupIntervalsWithAFixedToday) {
  struct Case {
    KvPivotGroupInterval interval;
    QVariant value;
    QVariant group;
    QString text;
  } cases[] = {
      {KvPivotGroupInterval::Date, QDateTime(day(2026, 2, 3), QTime(14, 30)), day(2026, 2, 3), {}},
      {KvPivotGroupInterval::DateDay, day(2026, 2, 3), 3, QStringLiteral("3")},
      {KvPivotGroupInterval::DayOfWeek, day(2026, 3, 15), 7, QStringLiteral("niedziela")},
      {KvPivotGroupInterval::DayOfYear, day(2026, 2, 3), 34, QStringLiteral("34")},
      {KvPivotGroupInterval::WeekOfMonth, day(2026, 3, 2), 2, {}},   // 1 March 2026 is a Sunday
      {KvPivotGroupInterval::WeekOfYear, day(2027, 1, 1), 53, {}},  // ISO: week 53 of 2026
      {KvPivotGroupInterval::WeekOfYear, day(2024, 12, 30), 1, {}},
      {KvPivotGroupInterval::Month, day(2026, 2, 3), 2, QStringLiteral("luty")},
      {KvPivotGroupInterval::Quarter, day(2026, 8, 31), 3, QStringLiteral("Kwartał 3")},
      {KvPivotGroupInterval::Year, day(2026, 8, 31), 2026, QStringLiteral("2026")},
      {KvPivotGroupInterval::DayAge, day(2026, 3, 1), 14, QStringLiteral("14")},
      {KvPivotGroupInterval::WeekAge, day(2026, 3, 1), 2, {}},
      {KvPivotGroupInterval::WeekAge, day(2026, 3, 16), -1, {}},
      {KvPivotGroupInterval::MonthAge, day(2026, 1, 15), 2, {}},
      {KvPivotGroupInterval::MonthAge, day(2026, 1, 16), 1, {}},
      {KvPivotGroupInterval::YearAge, day(2025, 3, 15), 1, {}},
      {KvPivotGroupInterval::YearAge, day(2025, 3, 16), 0, {}},
      {KvPivotGroupInterval::Alphabetical, QStringLiteral(" łódź"), QStringLiteral("Ł"), QStringLiteral("Ł")},
      {KvPivotGroupInterval::Numeric, dec("19.99"), 10, QStringLiteral("10 - 20")},
      {KvPivotGroupInterval::Numeric, -3, -10, QStringLiteral("-10 - 0")},
  };
  for (const Case& c : cases) {
    KvMemDataSet ds;
    const bool isText = c.value.metaType().id() == QMetaType::QString;
    const bool isNumber = kvVarIsNumeric(c.value);
    // The column type follows the value of the case: text, decimal for numbers, and date with time
    // for the rest, so plain dates pass through a date-time column too.
    ds.addFieldDef(QStringLiteral("X"), isText ? ftString : isNumber ? ftFMTBcd : ftDateTime, isText ? 20 : 12);
    ds.createDataSet();
    ds.appendRecord({c.value});
    KvPivotEngine e;
    e.today = [] { return QDate(2026, 3, 15); };
    KvPivotField* f = e.addField(QStringLiteral("x"), QStringLiteral("X"));
    f->area = KvPivotArea::Row;
    f->groupInterval = c.interval;
    e.setData(ds);
    e.compute();
    // One row for the group and one for the grand total; the group comes first, so index 0 below
    // is the group.
    ASSERT_EQ(e.rowItems().size(), 2u) << static_cast<int>(c.interval);
    const QVariant g = e.nodeValue(KvPivotEngine::Axis::Rows, e.rowItems()[0].node);
    // Equal sort rank is enough here, so the engine may store a group as another type than the
    // int, date or string written in the case.
    EXPECT_EQ(kvVarSortCompare(g, c.group), 0) << static_cast<int>(c.interval) << " " << text(g).toStdString();
    // An empty text in a case means that the header is not checked, not that it should be empty.
    if (!c.text.isEmpty()) {
      EXPECT_EQ(e.itemText(KvPivotEngine::Axis::Rows, e.rowItems()[0]), c.text);
    }
  }
}

// Automatic gives a subtotal even to a town with one contractor, such as Gdańsk with C. In the
// Tree layout the town's own row carries the total, so its header has no "Suma". None on the town
// field drops just the town subtotals, while rowTotals = false drops the grand total as well.
TEST(KvPivotEngine, TotalsVisibilityAndLocation) {
  struct Case {
    KvPivotTotalsLocation location;
    KvPivotTotalsVisibility townTotals;
    bool rowTotals;
    QString headers;
  } cases[] = {
      {KvPivotTotalsLocation::Far, KvPivotTotalsVisibility::Automatic, true,
       QStringLiteral("C|Gdańsk Suma|A|B|Kraków Suma|D|Łódź Suma|Suma końcowa")},
      {KvPivotTotalsLocation::Near, KvPivotTotalsVisibility::Automatic, true,
       QStringLiteral("Suma końcowa|Gdańsk Suma|C|Kraków Suma|A|B|Łódź Suma|D")},
      {KvPivotTotalsLocation::Tree, KvPivotTotalsVisibility::Automatic, true,
       QStringLiteral("Gdańsk|C|Kraków|A|B|Łódź|D|Suma końcowa")},
      {KvPivotTotalsLocation::Far, KvPivotTotalsVisibility::None, true, QStringLiteral("C|A|B|D|Suma końcowa")},
      {KvPivotTotalsLocation::Far, KvPivotTotalsVisibility::Automatic, false, QStringLiteral("C|A|B|D")},
  };
  for (const Case& c : cases) {
    Engine t;
    t.client->area = KvPivotArea::Row;
    t.client->areaIndex = 1;
    t.town->totalsVisibility = c.townTotals;
    t.e.rowTotalsLocation = c.location;
    t.e.rowTotals = c.rowTotals;
    t.run();
    EXPECT_EQ(rowHeaders(t.e), c.headers);
  }
  // Totals and a tree group carry the group's summary.
  Engine t;
  t.client->area = KvPivotArea::Row;
  t.client->areaIndex = 1;
  t.run();
  // 10.10 + 20.20 + 5.05 = 35.35; contractor A has the first and the last of these, 15.15.
  EXPECT_EQ(text(t.rowTotal(QStringLiteral("Kraków Suma"))), QStringLiteral("35.35"));
  EXPECT_EQ(text(t.rowTotal(QStringLiteral("A"))), QStringLiteral("15.15"));
  EXPECT_EQ(text(t.rowTotal(QStringLiteral("Suma końcowa"))), QStringLiteral("136.36"));
  // A collapsed group is one row with its summary, and stays collapsed after a recompute.
  t.e.setExpanded(KvPivotEngine::Axis::Rows, t.e.findNode(KvPivotEngine::Axis::Rows, {QStringLiteral("Kraków")}), false);
  // There is no compute() since the collapse, so setExpanded has to bring rowItems up to date by
  // itself.
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("C|Gdańsk Suma|Kraków|D|Łódź Suma|Suma końcowa"));
  EXPECT_EQ(text(t.rowTotal(QStringLiteral("Kraków"))), QStringLiteral("35.35"));
  t.value->summaryType = KvPivotSummaryType::Count;
  t.e.compute();
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("C|Gdańsk Suma|Kraków|D|Łódź Suma|Suma końcowa"));
  EXPECT_EQ(text(t.rowTotal(QStringLiteral("Kraków"))), QStringLiteral("3"));
}

TEST(KvPivotEngine, ColumnsCrossRowsWithTotalsEitherSide) {
  Engine t;
  t.date->area = KvPivotArea::Column;
  // Month groups by the month number and drops the year, so December 2025 sorts as 12, after March
  // 2026.
  t.date->groupInterval = KvPivotGroupInterval::Month;
  t.e.columnTotalsLocation = KvPivotTotalsLocation::Near;
  t.run();
  QStringList cols;
  for (const auto& it : t.e.columnItems()) cols << t.e.itemText(KvPivotEngine::Axis::Columns, it);
  EXPECT_EQ(cols.join(QLatin1Char('|')), QStringLiteral("Suma końcowa|styczeń|luty|marzec|grudzień"));
  // Kraków × luty = 5.05; Gdańsk × marzec has only a Null value: empty.
  const int krakow = 1, gdansk = 0;
  // The total at the near side takes column 0 and shifts the months by one: luty is column 2 and
  // marzec column 3.
  EXPECT_EQ(t.e.cellText(krakow, 2), QStringLiteral("5,05"));
  EXPECT_EQ(t.e.cellText(gdansk, 3), QString());
  EXPECT_EQ(t.e.cellText(krakow, 0), QStringLiteral("35,35"));
  // No compute() follows: the format is applied when the cell's text is asked for.
  t.value->displayFormat = QStringLiteral("#,##0.00 zł");
  EXPECT_EQ(t.e.cellText(t.e.rowItems().size() - 1, 0), QStringLiteral("136,36 zł"));
}

// Kraków has 30.30 in January and 5.05 in February. The change is 5.05 - 30.30 = -25.25, and
// -25.25 / 30.30 = -83.33%. February's column total is 6.06, so 5.05 / 6.06 = 83.33%; of the row
// it is 5.05 / 35.35 = 14.29%. In the total column 35.35 / 136.36 = 25.92%, and the changes are
// Null there.
TEST(KvPivotEngine, Variations) {
  struct Case {
    KvPivotVariation variation;
    QString krakowLuty;   // Kraków × luty
    QString krakowTotal;  // Kraków × grand total
  } cases[] = {
      {KvPivotVariation::None, QStringLiteral("5.05"), QStringLiteral("35.35")},
      {KvPivotVariation::Absolute, QStringLiteral("-25.25"), QStringLiteral("<null>")},
      {KvPivotVariation::Percent, QStringLiteral("-83.33"), QStringLiteral("<null>")},
      {KvPivotVariation::PercentOfColumn, QStringLiteral("83.33"), QStringLiteral("25.92")},
      {KvPivotVariation::PercentOfRow, QStringLiteral("14.29"), QStringLiteral("100.00")},
  };
  for (const Case& c : cases) {
    Engine t;
    t.date->area = KvPivotArea::Column;
    t.date->groupInterval = KvPivotGroupInterval::Month;
    t.value->variation = c.variation;
    t.run();
    auto shown = [&](int col) {
      // Row 1 is Kraków, after Gdańsk. Totals are at the far side here, so luty is column 1 and
      // the grand total column 4.
      const QVariant v = t.e.cellValue(1, col);
      if (kvIsNull(v)) return QStringLiteral("<null>");
      // Doubles are cut to two decimals so that percentages can be compared as text; other values
      // keep their exact digits.
      return v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : text(v);
    };
    EXPECT_EQ(shown(1), c.krakowLuty) << static_cast<int>(c.variation);
    EXPECT_EQ(shown(4), c.krakowTotal) << static_cast<int>(c.variation);
  }
}

TEST(KvPivotEngine, SortingFiltersAndACellsRecords) {
  Engine t;
  t.town->sortOrder = KvPivotSortOrder::Descending;
  t.run();
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("Łódź|Kraków|Gdańsk|Suma końcowa"));
  // The header filter leaves Kraków out; the filter values still offer it.
  t.town->filterExcluded = {QStringLiteral("Kraków")};
  t.e.compute();
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("Łódź|Gdańsk|Suma końcowa"));
  // The excluded town leaves the grand total too: 136.36 - 35.35 = 101.01.
  EXPECT_EQ(text(t.rowTotal(QStringLiteral("Suma końcowa"))), QStringLiteral("101.01"));
  EXPECT_EQ(t.e.filterValues(0).size(), 3);
  // A filter-area field filters by its group values too.
  t.town->filterExcluded.clear();
  t.date->groupInterval = KvPivotGroupInterval::Year;
  // The excluded value is a group, here the year, not a raw date. Record 5 is the only one of
  // 2025, so Łódź disappears with it.
  t.date->filterExcluded = {2025};
  t.e.compute();
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("Kraków|Gdańsk|Suma końcowa"));
  // The records of Kraków × grand total, in record order.
  EXPECT_EQ(t.e.cellRecords(0, 0), (std::vector<int>{0, 1, 2}));
  // Record 4 is listed although its value is Null: a cell's records are those that fall into it,
  // not those that count in its summary.
  EXPECT_EQ(t.e.cellRecords(2, 0), (std::vector<int>{0, 1, 2, 3, 4}));
  // The field was added as KLIENT, so the lookup by name ignores case.
  EXPECT_EQ(t.e.recordValue(3, QStringLiteral("klient")).toString(), QStringLiteral("C"));
}

TEST(KvPivotEngine, MovesAndSortsRecomputeWithoutTheDataSet) {
  Engine t;
  t.run();
  t.ds.reset();  // the rows kept are all the engine needs
  t.e.moveField(1, KvPivotArea::Row, 0);  // contractor before town
  t.e.compute();
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("Kraków|A Suma|Kraków|B Suma|Gdańsk|C Suma|Łódź|D Suma|Suma końcowa"));
  // Putting the contractor at position 0 pushes town to position 1; the engine renumbers the
  // fields already in the area.
  EXPECT_EQ(t.town->areaIndex, 1);
  t.e.moveField(0, KvPivotArea::Column, 0);
  t.e.compute();
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("A|B|C|D|Suma końcowa"));
  EXPECT_EQ(text(t.rowTotal(QStringLiteral("A"))), QStringLiteral("15.15"));
  // Three towns and the grand total, which is the last column that rowTotal reads.
  EXPECT_EQ(t.e.columnItems().size(), 4u);
}

TEST(KvPivotEngine, CustomIntervalAndCustomSummary) {
  Engine t;
  t.town->groupInterval = KvPivotGroupInterval::Custom;
  std::vector<int> asked;
  // The returned value replaces the town as the group, which leaves two groups: record 5 alone and
  // records 0 to 4. The size of asked then shows one call for each record.
  t.town->onGetGroupValue = [&](int record, const QVariant& v) {
    asked.push_back(record);
    return QVariant(v.toString() == QStringLiteral("Łódź") ? QStringLiteral("centrum") : QStringLiteral("reszta"));
  };
  t.town->onGetGroupValueDisplayText = [](const QVariant&, const QString& s) { return s.toUpper(); };
  t.value->summaryType = KvPivotSummaryType::Custom;
  std::vector<std::vector<int>> seen;
  // The callback reads the minimum, maximum and records collected for a cell and leaves its answer
  // in s.custom. A Null maximum means that the cell has no value to subtract.
  t.value->onCalculateCustomSummary = [&](KvPivotCustomSummary& s) {
    seen.push_back(s.records);
    // Largest value less the smallest.
    s.custom = kvIsNull(s.max) ? kvNull() : QVariant(kvVarToFloat(s.max) - kvVarToFloat(s.min));
  };
  t.run();
  // The display callback changes the headers of the groups only; the grand total keeps its own
  // wording.
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("CENTRUM|RESZTA|Suma końcowa"));
  EXPECT_EQ(asked.size(), 6u);
  // 20.20 - 1.01 = 19.19, and for all records 100.00 - 1.01 = 98.99. The callback subtracts
  // doubles, hence the tolerance.
  EXPECT_NEAR(t.rowTotal(QStringLiteral("RESZTA")).toDouble(), 19.19, 1e-9);
  EXPECT_NEAR(t.rowTotal(QStringLiteral("Suma końcowa")).toDouble(), 98.99, 1e-9);
  ASSERT_EQ(seen.size(), 3u);
  // The callback ran for two groups and the grand total. Sorting by size gives 1, 5 and 6 records
  // and keeps the checks free of the order of the calls.
  std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  EXPECT_EQ(seen[1], (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(seen[2].size(), 6u);
}

TEST(KvPivotEngine, NoDataFieldsAndNoRows) {
  Engine t;
  // Without a data field the rows are still built, but their cells have nothing to show.
  t.value->area = KvPivotArea::Filter;
  t.run();
  EXPECT_EQ(rowHeaders(t.e), QStringLiteral("Gdańsk|Kraków|Łódź|Suma końcowa"));
  EXPECT_EQ(t.e.cellText(0, 0), QString());
  KvMemDataSet empty;
  empty.addFieldDef(QStringLiteral("MIASTO"), ftString, 40);
  empty.createDataSet();
  KvPivotEngine e;
  e.addField(QStringLiteral("m"), QStringLiteral("MIASTO"))->area = KvPivotArea::Row;
  e.setData(empty);
  e.compute();
  // With no records the grand total row remains, and its value is Null rather than zero.
  EXPECT_EQ(rowHeaders(e), QStringLiteral("Suma końcowa"));
  EXPECT_TRUE(kvIsNull(e.cellValue(0, 0)));
}

}  // namespace
