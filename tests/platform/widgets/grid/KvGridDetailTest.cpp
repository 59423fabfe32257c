/*
 * Checks a grid with two levels, where the row expanded in the master shows the matching records
 * of the detail beneath it. MasterDetail wires two in-memory datasets so that a scroll in the
 * orders refilters the items, and the tests then drive the master view by calls or by mouse events
 * sent to its viewport. Moving the current record therefore comes first, and the row counts and
 * geometry read afterwards depend on it. The checks cover placement, painting, empty details and
 * the stored detail height.
 */
#include "KvGridFixture.h"

#include "platform/widgets/grid/KvGridControl.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridLayoutStore.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Orders (master) and their items (detail); the detail follows the master's
// current record as a detail provider does.
struct MasterDetail {
  std::unique_ptr<KvMemDataSet> orders = std::make_unique<KvMemDataSet>();
  std::unique_ptr<KvMemDataSet> items = std::make_unique<KvMemDataSet>();
  // Members are destroyed in reverse order, so the grid goes first, then the sources, then the
  // datasets they point to. Keep the datasets declared above the sources and the grid.
  KvDataSource ordersSrc, itemsSrc;
  KvGridControl grid;
  KvGridTableView* master = new KvGridTableView;
  KvGridTableView* detail = new KvGridTableView;
  MasterDetail() {
    orders->addFieldDef(QStringLiteral("ID"), ftInteger);
    orders->addFieldDef(QStringLiteral("NR"), ftWideString, 10);
    orders->open();
    for (int i = 1; i <= 5; ++i) orders->appendRecord({i, QStringLiteral("Z/%1").arg(i)});
    items->addFieldDef(QStringLiteral("ORDER_ID"), ftInteger);
    items->addFieldDef(QStringLiteral("TOWAR"), ftWideString, 10);
    items->open();
    items->appendRecord({1, QStringLiteral("a")});
    items->appendRecord({3, QStringLiteral("b")});
    items->appendRecord({3, QStringLiteral("c")});
    orders->first();
    // Set after first(), so that call does not filter the items. Later scrolls do: on order 3 the
    // filter reads ORDER_ID = 3 and leaves two items, on order 2 it leaves none. The lambda
    // captures this, so the fixture has to stay where it was built.
    orders->AfterScroll = [this](KvDataSet* ds) {
      items->setFilter(QStringLiteral("ORDER_ID = %1").arg(ds->findField(QStringLiteral("ID"))->asInteger()));
      items->setFiltered(true);
    };
    ordersSrc.setDataSet(orders.get());
    itemsSrc.setDataSet(items.get());
    for (auto [v, src] : {std::pair{master, &ordersSrc}, std::pair{detail, &itemsSrc}}) {
      v->controller()->setGridMode(false);
      v->controller()->setDataSource(src);
      v->controller()->createDefaultColumns();
    }
    grid.addLevel(master);
    grid.addLevel(detail, grid.levels().front().get(), QStringLiteral("Pozycje"));
    // The callback gets no row, so its answer holds for the order that is current when it is
    // called, through the filter set in AfterScroll.
    master->OnDetailEmpty = [this] { return items->recordCount() == 0; };
    grid.resize(500, 400);
    grid.show();
    QApplication::processEvents();
  }
  void click(const QPoint& p) {
    // Positions are in viewport coordinates. The press reports the left button as held and the
    // release reports none, as Qt does for real clicks.
    QMouseEvent press(QEvent::MouseButtonPress, p, master->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(master->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, master->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(master->viewport(), &release);
  }
};

TEST(KvGridDetail, ExpandingARowShowsItsDetailsUnderIt) {
  MasterDetail md;
  auto* tabs = qobject_cast<QTabWidget*>(md.master->detailWidget());
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabPosition(), QTabWidget::West);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Pozycje"));
  // Taken before the row is expanded, as the base for measuring how far row 3 moves down.
  const int rowBelow = md.master->cellRect(3, 0).top();
  ASSERT_TRUE(md.master->rowHasExpandButton(2));
  md.click(md.master->expandButtonRect(2).center());
  EXPECT_EQ(md.master->expandedRow(), 2);
  EXPECT_EQ(md.orders->recNo(), 3);          // the master record became current
  EXPECT_EQ(md.detail->controller()->rowCount(), 2);  // its two items
  md.master->viewport()->repaint();
  EXPECT_TRUE(tabs->isVisible());
  const QRect area = md.master->detailRect();
  // QRect::bottom() is the last pixel line inside the rectangle, so + 1 means the detail touches
  // the row without gap or overlap.
  EXPECT_EQ(area.top(), md.master->cellRect(2, 0).bottom() + 1);
  EXPECT_EQ(tabs->geometry(), area);
  EXPECT_EQ(md.master->cellRect(3, 0).top(), rowBelow + md.master->detailHeight());  // rows below move down
  EXPECT_EQ(md.master->rowAt(md.master->cellRect(3, 0).center()), 3);
  // The detail area belongs to no row, so a hit test there must not report the row above or below.
  EXPECT_EQ(md.master->rowAt(area.center()), -1);
  // Opening another row closes the first; moving off closes it.
  md.master->expandDetail(0);
  EXPECT_EQ(md.master->expandedRow(), 0);
  // Row 0 is order 1, which has the single item "a"; a 2 here would mean the filter of order 3 was
  // still in force.
  EXPECT_EQ(md.detail->controller()->rowCount(), 1);
  md.master->setFocusedCell(4, 0);
  EXPECT_EQ(md.master->expandedRow(), -1);
  md.master->viewport()->repaint();
  EXPECT_FALSE(tabs->isVisible());
}

// Counts the detail widget's showing, hiding, moving and resizing while the
// master's viewport is in its paint event.
class KvWhilePainting : public QObject {
 public:
  KvWhilePainting(QWidget* watched, QWidget* painted) : painted_(painted) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    const QEvent::Type t = e->type();
    // Qt sets WA_WState_InPaintEvent on a widget for the time its paint event runs, so the test
    // needs no hook inside the view.
    if ((t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize || t == QEvent::Hide) &&
        painted_->testAttribute(Qt::WA_WState_InPaintEvent))
      ++count;
    // Returning false lets the event go on to the widget; the filter counts and changes nothing.
    return false;
  }
  int count = 0;

 private:
  QWidget* painted_;
};

TEST(KvGridDetail, TheDetailIsPlacedOutsideTheMastersPainting) {
  MasterDetail md;
  QWidget* tabs = md.master->detailWidget();
  ASSERT_NE(tabs, nullptr);
  // Declared after the fixture, so it is destroyed before the widgets it refers to.
  KvWhilePainting whilePainting(tabs, md.master->viewport());
  struct Step {
    const char* what;
    std::function<void()> act;
    bool shown;
  };
  // The steps build on each other: "another row" replaces the row opened by "expanded", and "moved
  // off" leaves that second row. Changing their order changes what each one tests.
  const Step steps[] = {
      {"expanded", [&] { md.master->expandDetail(2); }, true},
      {"taller", [&] { md.master->setDetailHeight(90); }, true},
      {"another row", [&] { md.master->expandDetail(0); }, true},
      {"grid resized", [&] { md.grid.resize(520, 380); }, true},
      {"moved off", [&] { md.master->setFocusedCell(4, 0); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    md.master->viewport()->repaint();
    // Handles events still queued after the repaint, so that a placement done later than the call
    // is in effect before the checks.
    QApplication::processEvents();
    EXPECT_EQ(tabs->isVisible(), step.shown);
    if (step.shown) EXPECT_EQ(tabs->geometry(), md.master->detailRect());
  }
  EXPECT_EQ(whilePainting.count, 0);
}

TEST(KvGridDetail, EmptyDetailsLoseTheirButtonWhenAsked) {
  MasterDetail md;
  KvGridTableView::Options o = md.master->options();
  o.expandButtonsForEmptyDetails = false;
  md.master->setOptions(o);
  // The expansion makes order 2 current, which filters the items down to none; the button checks
  // below need that to have happened first.
  md.master->expandDetail(1);  // order 2 has no items
  EXPECT_FALSE(md.master->rowHasExpandButton(1));
  EXPECT_EQ(md.master->expandedRow(), -1);
  // Order 3 has items, so finding row 1 empty must not take the button from another row.
  EXPECT_TRUE(md.master->rowHasExpandButton(2));
  o.expandButtonsForEmptyDetails = true;
  md.master->setOptions(o);
  EXPECT_TRUE(md.master->rowHasExpandButton(1));
}

TEST(KvGridDetail, TheDetailHeightIsDraggedAndStored) {
  MasterDetail md;
  md.master->expandDetail(2);
  const QRect area = md.master->detailRect();
  // The last pixel line of the detail area serves as the handle for dragging its height.
  const QPoint edge(area.center().x(), area.bottom());
  QMouseEvent press(QEvent::MouseButtonPress, edge, md.master->viewport()->mapToGlobal(edge), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(md.master->viewport(), &press);
  const QPoint lower = edge + QPoint(0, 30);
  QMouseEvent move(QEvent::MouseMove, lower, md.master->viewport()->mapToGlobal(lower), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(md.master->viewport(), &move);
  QMouseEvent release(QEvent::MouseButtonRelease, lower, md.master->viewport()->mapToGlobal(lower), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(md.master->viewport(), &release);
  // The mouse went 30 pixels down, so 180 presumes a height of 150 before the drag, with the edge
  // following the mouse one to one.
  EXPECT_EQ(md.master->detailHeight(), 180);
  const QByteArray stored = KvGridLayoutStore::save(*md.master, {});
  // A second fixture with its own grid, so the height can reach it through the stored bytes alone.
  MasterDetail other;
  ASSERT_TRUE(KvGridLayoutStore::restore(*other.master, stored, {}));
  EXPECT_EQ(other.master->detailHeight(), 180);
}

}  // namespace
