// Chart views on the test server: a chart in its own grid whose sums equal
// the server's, a chart as a detail level that follows its master row, and
// the notice of a chart that should follow a table outside a page.

#include "GridPgSupport.h"

#include "framework/ui/grid/TKvGrid.h"
#include "framework/ui/views/chart/TKvGridDBChartView.h"
#include "framework/ui/views/chart/TKvUIChartView.h"
#include "platform/base/KvDecimal.h"
#include "platform/widgets/chart/KvChartData.h"
#include "platform/widgets/chart/KvChartWidget.h"
#include "platform/widgets/layout/KvLayoutItems.h"

namespace {

class ChartViewPg : public GridViewPg {
 protected:
  void TearDown() override {
    // The charts are destroyed before the base class takes down what they were composed into.
    charts.clear();
    GridViewPg::TearDown();
  }
  // Returns a chart not yet held by anything. The caller puts it into charts when it stands alone,
  // or adds it to a master view. Products are the categories and prices the series.
  TKvUIChartView* chartOf(const QString& name) {
    auto* c = new TKvUIChartView();
    c->SetName(name);
    c->SetDataset(QStringLiteral("Towary"));
    c->Categories()->SetFieldName(QStringLiteral("nazwa"));
    c->Series()->Add()->SetFieldName(QStringLiteral("cena"));
    return c;
  }
  std::vector<std::unique_ptr<TKvUIChartView>> charts;
};

TEST_F(ChartViewPg, AChartInItsOwnGridSumsAsTheServerDoes) {
  TKvUIChartView* c = chartOf(QStringLiteral("Wykres"));
  c->DataGroups()->Add()->SetFieldName(QStringLiteral("grupa"));
  c->SetCaption(QStringLiteral("Ceny"));
  charts.emplace_back(c);
  c->Compose(form->layout->root());
  showForm();
  TKvGridDBChartView* rt = c->RuntimeView();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->objectName(), QStringLiteral("WykresChartView"));
  ASSERT_NE(c->Grid(), nullptr);
  // A chart that stands alone brings its own grid, with itself as the single level.
  EXPECT_EQ(c->Grid()->levels().size(), 1u);
  auto* item = dynamic_cast<KvLayoutControlItem*>(c->LayoutItem());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->caption(), QStringLiteral("Widok, wykres"));
  EXPECT_FALSE(item->captionOptions().visible);
  EXPECT_TRUE(rt->isVisible());
  KvChartData* d = rt->data();
  // With a data group set, the chart starts with the groups and not the products: two arguments,
  // for the odd and the even ones.
  ASSERT_EQ(d->argumentCount(), 2);
  for (int i = 0; i < d->argumentCount(); ++i) {
    // The server sums the same group independently. The sum is fetched as text and parsed into a
    // decimal, so the comparison is exact and no floating-point rounding can hide or cause a
    // difference.
    const QVariant server = admin->execSQLScalar(
        QStringLiteral("SELECT sum(cena)::text FROM %1 WHERE grupa = :g").arg(table), {d->argumentValue(i)});
    EXPECT_EQ(d->value(0, i).value<KvDecimal>(), KvDecimal::parse(server.toString())) << d->argumentText(i).toStdString();
  }
  // Drilling into a group shows its products; outside a page the table to
  // follow is not found, which the user is told.
  c->SetSyncWithView(QStringLiteral("Towary"));
  ASSERT_TRUE(d->drillDown(0));
  // One group opened: its ten products take the place of the two groups.
  EXPECT_EQ(d->argumentCount(), 10);
  EXPECT_TRUE(ui.scripted().texts().join('\n').contains(QStringLiteral("Nie znaleziono widoku Towary")))
      << ui.scripted().texts().join('\n').toStdString();
}

TEST_F(ChartViewPg, AChartInAGridViewIsADetailLevelFollowingTheMasterRow) {
  auto* master = new TKvUIGridView();
  master->SetName(QStringLiteral("Towary"));
  master->SetDataset(QStringLiteral("Towary"));
  TKvUIChartView* c = chartOf(QStringLiteral("Ceny"));
  c->SetCaption(QStringLiteral("Ceny grupy"));
  // The chart goes into the master and not into charts; only the master is kept in views below.
  master->AddElement(c);
  // Both sides are joined on grupa, so the detail shows the products whose group equals that of
  // the focused master row. This is set before composing.
  def->MasterDetailsOptions()->SetMasterFields(QStringLiteral("grupa"));
  def->MasterDetailsOptions()->SetDetailFields(QStringLiteral("grupa"));
  views.emplace_back(master);
  master->Compose(form->layout->root());
  showForm();
  TKvGrid* grid = master->Grid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->levels().front()->children().size(), 1u);
  EXPECT_EQ(grid->levels().front()->children().front()->caption(), QStringLiteral("Ceny grupy"));
  TKvGridDBChartView* rt = c->RuntimeView();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(grid->levels().front()->children().front()->view(), rt);
  // The chart sits in a level of the master's grid, so it gets no place of its own in the layout.
  EXPECT_EQ(c->LayoutItem(), nullptr);
  KvGridDataController* mc = master->RuntimeView()->controller();
  // Pending events are handled first, so that the chart has followed the new focus before its
  // texts are read.
  auto names = [&] {
    QApplication::processEvents();
    QStringList out;
    for (int i = 0; i < rt->data()->argumentCount(); ++i) out << rt->data()->argumentText(i);
    return out;
  };
  mc->setFocusedRow(0);  // towar 01: odd
  QStringList odd = names();
  // Ten products share the group of the focused row. Moving the focus one row down must swap the
  // whole set, which the first name shows: "towar 01" becomes "towar 02".
  ASSERT_EQ(odd.size(), 10);
  EXPECT_EQ(odd.front(), QStringLiteral("towar 01"));
  mc->setFocusedRow(1);  // towar 02: even
  QStringList even = names();
  ASSERT_EQ(even.size(), 10);
  EXPECT_EQ(even.front(), QStringLiteral("towar 02"));
}

}  // namespace
