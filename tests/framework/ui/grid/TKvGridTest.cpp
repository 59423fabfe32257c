/*
 * Exercises a grid on small in-memory data sets, without a database server: the pin items of a
 * header menu, file drops, posted editing notices and the question before a delete. Most tests
 * build a Grid, hand its view to addView and then act on the grid or the view, while SiteView
 * records what reaches it. The view gets its data source and columns before a header menu is asked
 * for, and a posted event has no effect until processEvents runs. The delete test builds its own
 * table view and scripts the replies.
 */
#include "framework/core/KvIntf.h"
#include "framework/ui/grid/IKvGridFileDropSite.h"
#include "framework/ui/grid/TKvGrid.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace {

// Joins a table view, a drop site and a listener for editing notices in one object. It only
// records what it receives, so a test can compare what arrived. Files are refused until a test
// sets accepts.
class SiteView : public KvGridTableView, public IKvGridFileDropSite, public IKvViewEditingChangedHandler {
 public:
  bool accepts = false;
  QStringList dropped;
  int editingChanged = 0;
  bool AcceptsFiles() const override { return accepts; }
  void DropFiles(const QStringList& paths) override { dropped << paths; }
  void EditingChanged() override { ++editingChanged; }
};

struct Grid {
  KvMemDataSet ds;
  KvDataSource src;
  TKvGrid grid;
  // Each test that uses this fixture passes the pointer to addView. Members are destroyed in
  // reverse order, so the grid goes before the source and the data set declared above it.
  SiteView* view = new SiteView;
  Grid() {
    ds.addFieldDef(QStringLiteral("NR"), ftInteger);
    ds.addFieldDef(QStringLiteral("NAZWA"), ftWideString, 10);
    ds.open();
    ds.appendRecord({1, QStringLiteral("a")});
    src.setDataSet(&ds);
    view->controller()->setGridMode(false);
    view->controller()->setDataSource(&src);
    view->controller()->createDefaultColumns();
  }
};

QStringList texts(QMenu* m) {
  QStringList l;
  for (QAction* a : m->actions()) l << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return l;
}

TEST(TKvGrid, HeaderMenuGetsThePinItemsOnceWithTheColumnsKindChecked) {
  Grid g;
  g.grid.addView(g.view);
  std::unique_ptr<QMenu> m(g.view->createHeaderMenu(1));
  // The pin items come last, so only the final two entries are compared: the separator and the
  // submenu.
  EXPECT_EQ(texts(m.get()).mid(texts(m.get()).size() - 2), (QStringList{"-", "Przypnij kolumnę"}));
  g.grid.addPinItems(m.get(), g.view, 1);  // a second time adds nothing
  EXPECT_EQ(texts(m.get()).count(QStringLiteral("Przypnij kolumnę")), 1);
  QMenu* pin = m->actions().last()->menu();
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(texts(pin), (QStringList{"Do lewej", "Do prawej", "Do lewej dynamicznie", "Brak"}));
  QList<int> tags;
  for (QAction* a : pin->actions()) tags << a->data().toInt();
  EXPECT_EQ(tags, (QList<int>{1, 2, 3, 0}));
  EXPECT_TRUE(pin->actions().at(3)->isChecked());  // not pinned: "Brak"
  pin->actions().at(1)->trigger();
  EXPECT_EQ(g.view->controller()->column(1)->fixedKind, KvGridFixedKind::Right);
  std::unique_ptr<QMenu> again(g.view->createHeaderMenu(1));
  QMenu* pin2 = again->actions().last()->menu();
  EXPECT_TRUE(pin2->actions().at(1)->isChecked());
  pin2->actions().at(1)->trigger();  // the checked kind unpins
  EXPECT_EQ(g.view->controller()->column(1)->fixedKind, KvGridFixedKind::None);
}

TEST(TKvGrid, DropsGoToViewsThatTakeFiles) {
  Grid g;
  g.grid.addView(g.view);
  EXPECT_FALSE(g.grid.acceptDrops());
  g.view->accepts = true;
  // Setting accepts is a plain field write that notifies nobody, so the grid has to be told to ask
  // its views again.
  g.grid.updateAcceptDrops();
  EXPECT_TRUE(g.grid.acceptDrops());
  g.grid.dropFiles({QStringLiteral("/tmp/a b.txt")});
  EXPECT_EQ(g.view->dropped, QStringList{QStringLiteral("/tmp/a b.txt")});
}

TEST(TKvGrid, EditingChangedReachesOnlyItsOwnViews) {
  Grid g;
  g.grid.addView(g.view);
  SiteView stranger;
  auto own = std::make_unique<KvPostedEvent>(WM_KV_EDITING_CHANGED);
  own->setWObject(g.view);
  // The event queue takes ownership of a posted event, hence the release().
  QApplication::postEvent(&g.grid, own.release());
  auto stale = std::make_unique<KvPostedEvent>(WM_KV_EDITING_CHANGED);
  // This view was never added to the grid, so its notice must reach nobody: one call for the own
  // view, none here.
  stale->setWObject(&stranger);
  QApplication::postEvent(&g.grid, stale.release());
  QApplication::processEvents();
  EXPECT_EQ(g.view->editingChanged, 1);
  EXPECT_EQ(stranger.editingChanged, 0);
}

// A data set that does not ask before deleting is asked about by the grid.
TEST(TKvGrid, CtrlDeleteAsksBeforeDeletingFromAPlainDataSet) {
  KvScopedUiService ui;
  KvMemDataSet ds;
  ds.addFieldDef(QStringLiteral("NAZWA"), ftWideString, 10);
  ds.open();
  for (const char* name : {"a", "b"}) ds.appendRecord({QString::fromLatin1(name)});
  KvDataSource src;
  src.setDataSet(&ds);
  TKvGridDBTableView view;
  view.controller()->setGridMode(false);
  view.controller()->setDataSource(&src);
  view.controller()->createDefaultColumns();
  KvGridTableView::Options o = view.options();
  o.deleting = true;
  view.setOptions(o);
  view.setFocusedCell(0, 0);
  // Two records at the start: No keeps both, Yes removes the focused "a" and leaves one. The reply
  // is queued before the key press because the question comes up while the key is handled.
  for (const auto& [reply, left] : {std::pair{mbNo, 2}, std::pair{mbYes, 1}}) {
    ui.scripted().answer(reply);
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.scripted().lastCall().text, QStringLiteral("Czy usunąć rekord?"));
    EXPECT_EQ(ds.recordCount(), left);
  }
  EXPECT_EQ(view.controller()->displayText(0, 0), QStringLiteral("b"));
}

}  // namespace
