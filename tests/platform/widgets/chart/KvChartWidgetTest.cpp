// The chart widget offscreen: per diagram the series and axes Qt Charts
// holds and the pixels it paints, value captions, and drilling by a click
// on an argument and back through the drill bar.

#include "platform/widgets/chart/KvChartData.h"
#include "platform/widgets/chart/KvChartWidget.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

// Shows a chart widget over four in-memory rows and checks it from both sides: the series, axes
// and captions held by Qt Charts, and the pixels actually painted. The fixture chains data set,
// data source, chart data and widget, then runs the event loop once so the widget is laid out
// before a test measures or clicks. Clicks go to the viewport of the chart view at a point the
// widget reports for an argument and a series. A drill changes the level in the chart data, and
// the widget's axes and drill bar must follow it.
QVariant dec(const char* s) { return QVariant::fromValue(KvDecimal::parse(QString::fromLatin1(s))); }

struct Fixture {
  // The widget is declared last and so destroyed first, while the chart data it was given still
  // exists; the data set outlives the others.
  KvMemDataSet ds;
  KvDataSource source;
  KvChartData data;
  KvChartWidget w;
  Fixture() {
    ds.addFieldDef(QStringLiteral("MIASTO"), ftString, 40);
    ds.addFieldDef(QStringLiteral("KLIENT"), ftString, 40);
    ds.addFieldDef(QStringLiteral("WARTOSC"), ftFMTBcd, 12);
    ds.addFieldDef(QStringLiteral("ILOSC"), ftInteger);
    ds.createDataSet();
    const QVariantList rows[] = {
        {QStringLiteral("Kraków"), QStringLiteral("A"), dec("30.50"), 52},
        {QStringLiteral("Kraków"), QStringLiteral("B"), dec("20.00"), 10},
        {QStringLiteral("Gdańsk"), QStringLiteral("C"), dec("55.25"), 58},
        {QStringLiteral("Łódź"), QStringLiteral("D"), dec("60.00"), 61},
    };
    for (const QVariantList& r : rows) ds.appendRecord(r);
    source.setDataSet(&ds);
    data.setDataSource(&source);
    data.setCategories({QStringLiteral("KLIENT"), QStringLiteral("Kontrahent"), KvChartSortOrder::None});
    data.setDataGroups({{QStringLiteral("MIASTO"), QStringLiteral("Miasto"), KvChartSortOrder::None}});
    data.setSeries({{QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), KvChartSortOrder::None, QStringLiteral("0.00")},
                    {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), KvChartSortOrder::None, {}}});
    w.resize(700, 450);
    w.setData(&data);
    w.show();
    QApplication::processEvents();
  }
  // Pixels of a colour in the chart (a legend marker holds less than a hundred).
  int pixels(const QColor& colour) {
    // Pending layout and paint work has to run first, or the grabbed image could show the state
    // before the last change.
    QApplication::processEvents();
    const QImage img = w.chartView()->grab().toImage();
    // Only exact matches are counted, so the blended pixels along antialiased edges do not add to
    // the number.
    const QRgb rgb = colour.rgb();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == rgb) ++n;
    return n;
  }
  // Returns the first value axis, or null when the chart has none, which is why callers assert the
  // pointer before using it.
  QValueAxis* valueAxis() {
    for (QAbstractAxis* a : w.chart()->axes())
      if (auto* v = qobject_cast<QValueAxis*>(a)) return v;
    return nullptr;
  }
  QBarCategoryAxis* categoryAxis() {
    for (QAbstractAxis* a : w.chart()->axes())
      if (auto* v = qobject_cast<QBarCategoryAxis*>(a)) return v;
    return nullptr;
  }
};

TEST(KvChartWidget, EachDiagramThroughTheChartApiAndItsPixels) {
  // Column and bar diagrams put both value series as bar sets into one Qt series, while line and
  // area make a Qt series for each. The horizontal bars swap the axes, so their categories run
  // vertically.
  struct Case {
    KvChartDiagram diagram;
    QAbstractSeries::SeriesType type;
    int seriesCount;
    Qt::Orientation categories;
    bool zeroBased;
  } cases[] = {
      {KvChartDiagram::Column, QAbstractSeries::SeriesTypeBar, 1, Qt::Horizontal, false},
      {KvChartDiagram::StackedColumn, QAbstractSeries::SeriesTypeStackedBar, 1, Qt::Horizontal, true},
      {KvChartDiagram::Bar, QAbstractSeries::SeriesTypeHorizontalBar, 1, Qt::Vertical, true},
      {KvChartDiagram::StackedBar, QAbstractSeries::SeriesTypeHorizontalStackedBar, 1, Qt::Vertical, true},
      {KvChartDiagram::Line, QAbstractSeries::SeriesTypeLine, 2, Qt::Horizontal, false},
      {KvChartDiagram::Area, QAbstractSeries::SeriesTypeArea, 2, Qt::Horizontal, true},
  };
  for (const Case& c : cases) {
    // A new fixture per diagram keeps the axes and colours of one case from leaking into the next.
    Fixture f;
    // One series of values between 50 and 70 shows whether the axis starts at zero.
    f.data.setSeries({{QStringLiteral("ILOSC"), QStringLiteral("Ilość"), KvChartSortOrder::None, {}},
                      {QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), KvChartSortOrder::None, {}}});
    f.w.setDiagram(c.diagram);
    const QList<QAbstractSeries*> series = f.w.chart()->series();
    ASSERT_EQ(series.size(), c.seriesCount) << static_cast<int>(c.diagram);
    EXPECT_EQ(series[0]->type(), c.type);
    QBarCategoryAxis* cat = f.categoryAxis();
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->orientation(), c.categories);
    EXPECT_EQ(cat->categories(), (QStringList{QStringLiteral("Kraków"), QStringLiteral("Gdańsk"), QStringLiteral("Łódź")}));
    QValueAxis* val = f.valueAxis();
    ASSERT_TRUE(val);
    // The plotted sums run from 50.5 to 62, so an axis fitted to the data starts above zero, and a
    // minimum at or below zero means the base line was asked for.
    if (c.zeroBased) EXPECT_LE(val->min(), 0.0) << static_cast<int>(c.diagram);
    else EXPECT_GT(val->min(), 0.0) << static_cast<int>(c.diagram);
    // Stacked diagrams must reach the tallest stack, Łódź with 61 + 60.00 = 121. The others must
    // reach the largest single sum, Kraków's quantity 52 + 10 = 62. Area counts as stacked here.
    EXPECT_GE(val->max(), c.diagram == KvChartDiagram::StackedColumn || c.diagram == KvChartDiagram::StackedBar ||
                                  c.diagram == KvChartDiagram::Area ? 121.0 : 62.0);
    // The first series' colour is painted in the plot.
    QColor colour;
    // Each Qt series class keeps its colour in a different place; a bar series has it on its bar
    // sets.
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series[0])) colour = bars->barSets()[0]->color();
    else if (auto* line = qobject_cast<QLineSeries*>(series[0])) colour = line->color();
    else if (auto* area = qobject_cast<QAreaSeries*>(series[0])) colour = area->color();
    // The limit of 200 lies well above what a legend marker holds, so the colour must come from
    // the plot itself.
    EXPECT_GT(f.pixels(colour), 200) << static_cast<int>(c.diagram);
  }
}

TEST(KvChartWidget, PieAPieSeriesPerSeries) {
  Fixture f;
  f.w.setDiagram(KvChartDiagram::Pie);
  const QList<QAbstractSeries*> series = f.w.chart()->series();
  // Two value series give two pies, each with one slice per town.
  ASSERT_EQ(series.size(), 2);
  auto* pie = qobject_cast<QPieSeries*>(series[0]);
  ASSERT_TRUE(pie);
  ASSERT_EQ(pie->count(), 3);
  EXPECT_EQ(pie->slices()[0]->label(), QStringLiteral("Kraków"));
  // Kraków's amounts, 30.50 + 20.00.
  EXPECT_DOUBLE_EQ(pie->slices()[0]->value(), 50.5);
  const QColor colour = pie->slices()[2]->color();
  EXPECT_GT(f.pixels(colour), 200);
  // The same pointer after painting shows that the pies were not rebuilt in between, so the slices
  // read above are those on screen.
  EXPECT_EQ(f.w.chart()->series()[0], series[0]);
  EXPECT_TRUE(f.w.chart()->axes().isEmpty());
  // A click on a slice drills into its town.
  QTest::mouseClick(f.w.chartView()->viewport(), Qt::LeftButton, {}, f.w.argumentPoint(1, 0));
  // The arguments of argumentPoint are the argument first and the series second, so the click at
  // (1, 0) hits the second town in the first pie.
  EXPECT_EQ(f.data.drilledValues(), QVariantList{QStringLiteral("Gdańsk")});
}

TEST(KvChartWidget, ValueCaptionsAndTheTitleAndLegend) {
  Fixture f;
  f.w.setTitle(QStringLiteral("Sprzedaż"));
  EXPECT_EQ(f.w.chart()->title(), QStringLiteral("Sprzedaż"));
  f.w.setLegendPosition(KvChartLegendPosition::None);
  EXPECT_FALSE(f.w.chart()->legend()->isVisible());
  f.w.setLegendPosition(KvChartLegendPosition::Bottom);
  EXPECT_TRUE(f.w.chart()->legend()->isVisible());
  EXPECT_EQ(f.w.chart()->legend()->alignment(), Qt::AlignBottom);
  // Captions of the column diagram: the series' format, the hook's text, on the columns.
  EXPECT_EQ(f.w.captionTexts(),
            (QStringList{QStringLiteral("50,50"), QStringLiteral("55,25"), QStringLiteral("60,00"), QStringLiteral("62"),
                         QStringLiteral("58"), QStringLiteral("61")}));
  // Horizontal bars carry no captions, so the texts of the column diagram must be gone after the
  // switch.
  f.w.setDiagram(KvChartDiagram::Bar);
  EXPECT_TRUE(f.w.captionTexts().isEmpty());
  f.w.setDiagram(KvChartDiagram::Line);
  // Two series over three towns. The column captions above have the same count and run series by
  // series: the amounts in the format 0.00, then the unformatted quantities.
  EXPECT_EQ(f.w.captionTexts().size(), 6);
}

TEST(KvChartWidget, AClickDrillsInAndTheDrillBarGoesBack) {
  Fixture f;
  EXPECT_FALSE(f.w.drillBar()->isVisible());
  // Starts at -1, which is no argument index, so a signal that never came cannot pass for a click
  // on argument 0.
  int clicked = -1;
  QObject::connect(&f.w, &KvChartWidget::argumentClicked, [&](int a) { clicked = a; });
  // Aims at argument 0 in the second series; the drill depends on the argument, so any series of
  // Kraków leads to its customers.
  QTest::mouseClick(f.w.chartView()->viewport(), Qt::LeftButton, {}, f.w.argumentPoint(0, 1));
  QApplication::processEvents();
  EXPECT_EQ(clicked, 0);
  EXPECT_EQ(f.data.activeLevel(), 1);
  EXPECT_EQ(f.categoryAxis()->categories(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  ASSERT_TRUE(f.w.drillBar()->isVisible());
  QStringList buttons;
  QToolButton* top = nullptr;
  for (QToolButton* b : f.w.drillBar()->findChildren<QToolButton*>()) {
    buttons << b->text();
    if (b->text() == QStringLiteral("Wszystko")) top = b;
  }
  // The first button stands for the top level, the second joins the group's caption with the value
  // that was drilled into.
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("Wszystko"), QStringLiteral("Miasto: Kraków")}));
  // At the last level a click drills no further.
  QTest::mouseClick(f.w.chartView()->viewport(), Qt::LeftButton, {}, f.w.argumentPoint(1, 0));
  // The customers are the last level, so the click leaves the level where it was.
  EXPECT_EQ(f.data.activeLevel(), 1);
  ASSERT_TRUE(top);
  // The top button leads back to the three towns, and with nothing drilled the bar hides again.
  QTest::mouseClick(top, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(f.data.activeLevel(), 0);
  EXPECT_FALSE(f.w.drillBar()->isVisible());
  EXPECT_EQ(f.categoryAxis()->categories().size(), 3);
}

}  // namespace
