/*
 * Drives tabs at three levels: a tabbed layout group inside a KvLayoutControl, the bare KvTabBar,
 * and the KvPageControl that joins a bar to its pages. For groups, synthetic key, mouse and wheel
 * events go straight to the bar; the group asks its veto, and only an accepted change moves the
 * active tab and emits tabChanged. TabbedFixture records the questions and the changes in separate
 * lists, so the tests can tell a refused switch from one that was never tried.
 */
#include "KvLayoutTestUtil.h"

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvPageControl.h"
#include "platform/widgets/layout/KvTabBar.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {

// Setting allow to false makes the veto refuse. The two callbacks capture this, so a fixture has
// to stay at the address where it was built.
struct TabbedFixture {
  KvLayoutControl control;
  KvLayoutGroup *tabs = nullptr;
  QList<std::pair<int, QString>> asked;
  QList<int> changed;
  bool allow = true;

  TabbedFixture() {
    control.beginUpdate();
    tabs = control.root()->addGroup(QStringLiteral("grTabs"), KvLayoutDirection::Tabbed);
    // Each name yields three strings: tsAdres is the group name, Adres the caption after mid(2)
    // cuts the prefix, and edtsAdres the name of the editor inside.
    for (const char *n : {"tsOgolne", "tsAdres", "tsUwagi"}) {
      KvLayoutGroup *g = tabs->addGroup(QString::fromLatin1(n));
      g->setCaption(QString::fromLatin1(n).mid(2));
      g->addControl(new QLineEdit, QStringLiteral("Pole:"), QStringLiteral("ed") + QString::fromLatin1(n));
    }
    control.endUpdate();
    // The callbacks are attached after endUpdate(), so whatever building the tabs sets off is not
    // recorded and both lists start empty.
    tabs->setTabChangingVeto([this](KvLayoutGroup &, int index, const QString &name) {
      asked.append({index, name});
      return allow;
    });
    QObject::connect(tabs, &KvLayoutGroup::tabChanged, [this](int i) { changed.append(i); });
    // The page has to be shown before a test relies on tab rectangles for clicks or on
    // isVisible(), which is false for a child of a window that is not shown.
    kvShowFixed(&control, 400, 300);
  }
  KvTabBar *bar() const { return tabs->pageControl()->tabBar(); }
  void key(int k) {
    QKeyEvent ev(QEvent::KeyPress, k, Qt::NoModifier);
    // sendEvent() delivers directly and returns when the event has been handled, so the bar needs
    // no focus and results can be checked on the next line.
    QCoreApplication::sendEvent(bar(), &ev);
  }
  // Sends just the press, without a release, so the tab has to switch on the press itself.
  void click(int tab) {
    const QPointF p = bar()->tabRect(tab).center();
    QMouseEvent ev(QEvent::MouseButtonPress, p, bar()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar(), &ev);
  }
  // dy is the vertical angle delta, where 120 is one notch of a usual wheel. A negative value goes
  // to the next tab and a positive one to the previous.
  void wheel(int dy) {
    const QPointF p(5, 5);
    QWheelEvent ev(p, bar()->mapToGlobal(p), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar(), &ev);
  }
};

}  // namespace

TEST(KvLayoutTabs, VetoSeesIndexAndChildNameForMouseKeysAndWheel) {
  TabbedFixture f;
  ASSERT_EQ(f.tabs->activeTabIndex(), 0);
  f.allow = false;
  f.key(Qt::Key_Right);
  f.click(2);
  f.wheel(-120);
  EXPECT_EQ(f.tabs->activeTabIndex(), 0);
  EXPECT_EQ(f.bar()->currentIndex(), 0);
  EXPECT_TRUE(f.changed.isEmpty());
  // Each refused attempt starts again from tab 0. That is why the wheel asks for index 1 like the
  // right key did, although the click between them asked for 2.
  ASSERT_EQ(f.asked.size(), 3);
  EXPECT_EQ(f.asked[0], std::make_pair(1, QStringLiteral("tsAdres")));
  EXPECT_EQ(f.asked[1], std::make_pair(2, QStringLiteral("tsUwagi")));
  EXPECT_EQ(f.asked[2], std::make_pair(1, QStringLiteral("tsAdres")));

  f.allow = true;
  f.click(2);
  EXPECT_EQ(f.tabs->activeTabIndex(), 2);
  EXPECT_EQ(f.tabs->pageControl()->currentIndex(), 2);
  f.key(Qt::Key_Left);
  f.wheel(120);
  // With the veto allowing, the click goes to 2, the left key to 1 and the wheel to 0, with one
  // signal for each step.
  EXPECT_EQ(f.changed, (QList<int>{2, 1, 0}));
  EXPECT_TRUE(f.control.findItem(QStringLiteral("edtsOgolne"))->isActuallyVisible());
  EXPECT_FALSE(f.control.findItem(QStringLiteral("edtsUwagi"))->isActuallyVisible());
  // The shown page is the active one.
  EXPECT_TRUE(f.control.findItem(QStringLiteral("edtsOgolne"))->widget()->isVisible());
  EXPECT_FALSE(f.control.findItem(QStringLiteral("edtsUwagi"))->widget()->isVisible());
}

TEST(KvLayoutTabs, ProgrammaticChangesAskTheVetoOnlyWhenTold) {
  TabbedFixture f;
  f.allow = false;
  // Without the second argument the veto is bypassed: the change goes through although allow is
  // false, and nothing is recorded.
  EXPECT_TRUE(f.tabs->setActiveTabIndex(1));
  EXPECT_TRUE(f.asked.isEmpty());
  EXPECT_FALSE(f.tabs->setActiveTabIndex(2, true));
  EXPECT_EQ(f.asked.size(), 1);
  EXPECT_EQ(f.tabs->activeTabIndex(), 1);
  EXPECT_EQ(f.changed, (QList<int>{1}));
  // There are three tabs, so 7 is out of range and is refused through the return value.
  EXPECT_FALSE(f.tabs->setActiveTabIndex(7));
}

TEST(KvLayoutTabs, HiddenChildHidesItsTab) {
  TabbedFixture f;
  f.tabs->setActiveTabIndex(1);
  // Drops the entry made by activating tab 1, so that the size check below counts only what hiding
  // the tab causes.
  f.changed.clear();
  f.tabs->item(1)->setVisible(false);
  EXPECT_FALSE(f.bar()->isTabVisible(1));
  // Hiding the active tab moves the activity elsewhere with a single signal. Which tab takes over
  // is deliberately left open here.
  EXPECT_NE(f.tabs->activeTabIndex(), 1);
  EXPECT_EQ(f.changed.size(), 1);
  EXPECT_FALSE(f.tabs->setActiveTabIndex(1)) << "a hidden tab cannot become active";
  f.tabs->item(1)->setVisible(true);
  EXPECT_TRUE(f.bar()->isTabVisible(1));
  // Enabled state and caption changes reach the tab at once.
  f.tabs->item(2)->setEnabled(false);
  EXPECT_FALSE(f.bar()->isTabEnabled(2));
  f.tabs->item(2)->setEnabled(true);
  EXPECT_TRUE(f.bar()->isTabEnabled(2));
  f.tabs->item(0)->setCaption(QStringLiteral("Główne"));
  EXPECT_EQ(f.bar()->tabText(0), QStringLiteral("Główne"));
}

TEST(KvLayoutTabs, TabOptionsReachTheBar) {
  TabbedFixture f;
  KvLayoutTabbedOptions o;
  o.tabPosition = KvTabPosition::Bottom;
  o.hideTabs = false;
  o.tabWidth = 90;
  o.tabHeight = 30;
  o.showFrame = true;
  f.tabs->setTabbedOptions(o);
  // Lets the new bar size and position take effect before the geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(f.bar()->tabRect(0).size(), QSize(90, 30));
  EXPECT_GT(kvGeo(f.bar(), &f.control).top(), kvGeo(f.tabs->pageControl()->currentPage(), &f.control).top());
  EXPECT_TRUE(f.tabs->pageControl()->showFrame());
  o.hideTabs = true;
  f.tabs->setTabbedOptions(o);
  // isHidden() is true only if the bar itself was hidden, whereas isVisible() would also be false
  // if a parent was not shown.
  EXPECT_TRUE(f.bar()->isHidden());
}

TEST(KvTabBar, MultiLineWrapsIntoRows) {
  KvTabBar bar;
  for (int i = 0; i < 8; ++i) bar.addTab(QStringLiteral("Zakładka %1").arg(i));
  // The bar is never shown, so rows and rectangles have to follow from the size given by resize()
  // alone.
  bar.resize(200, 30);
  EXPECT_EQ(bar.rowCount(), 1);
  const int oneRow = bar.heightForWidth(200);
  bar.setMultiLine(true);
  bar.resize(200, 200);
  EXPECT_GT(bar.rowCount(), 2);
  EXPECT_TRUE(bar.hasHeightForWidth());
  // More than twice the height of one row, in line with the three or more rows expected above.
  EXPECT_GT(bar.heightForWidth(200), oneRow * 2);
  // Every tab stays inside the bar and the rows are filled edge to edge.
  for (int i = 0; i < bar.count(); ++i) {
    EXPECT_GE(bar.tabRect(i).left(), 0);
    EXPECT_LE(bar.tabRect(i).right(), 199);
  }
  // QRect::right() is left plus width minus one, so 199 is the last pixel of a bar 200 wide.
  // Ragged right turns the stretching off, and the last row then ends earlier.
  EXPECT_EQ(bar.tabRect(bar.count() - 1).right(), 199);
  bar.setRaggedRight(true);
  EXPECT_LT(bar.tabRect(bar.count() - 1).right(), 199);
}

TEST(KvTabBar, CloseButtonsAndTabStates) {
  KvTabBar bar;
  bar.addTab(QStringLiteral("A"));
  bar.addTab(QStringLiteral("B"));
  bar.addTab(QStringLiteral("C"));
  bar.resize(300, 30);
  QList<int> closed;
  QObject::connect(&bar, &KvTabBar::closeRequested, [&](int i) { closed.append(i); });
  bar.setCloseButtonMode(KvCloseButtonMode::EveryTab);
  const QRect r = bar.tabRect(1);
  // Nine pixels in from the right edge lies on the close button of tab 1. The press must only
  // report the request: tab 0 stays current and the tab is not removed, as the key step below
  // still finds index 2.
  const QPointF p(r.right() - 9, r.center().y());
  QMouseEvent ev(QEvent::MouseButtonPress, p, bar.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &ev);
  EXPECT_EQ(closed, (QList<int>{1}));
  EXPECT_EQ(bar.currentIndex(), 0);
  // A disabled tab is skipped by the keys.
  bar.setTabEnabled(1, false);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &key);
  EXPECT_EQ(bar.currentIndex(), 2);
}

TEST(KvPageControl, VetoAndPages) {
  KvPageControl pc;
  auto *a = new QWidget, *b = new QWidget;
  pc.addPage(a, QStringLiteral("Pierwsza"));
  pc.addPage(b, QStringLiteral("Druga"));
  int asked = 0;
  pc.setChangeVeto([&](int) {
    ++asked;
    return false;
  });
  EXPECT_FALSE(pc.setCurrentIndex(1, true));
  EXPECT_EQ(pc.currentPage(), a);
  EXPECT_TRUE(pc.setCurrentIndex(1));
  EXPECT_EQ(pc.currentPage(), b);
  // The second call succeeds despite a veto that refuses everything, because without true it is
  // not asked. The count of one comes from the first call.
  EXPECT_EQ(asked, 1);
  pc.clear();
  EXPECT_EQ(pc.count(), 0);
  // clear() takes the pages out without deleting them, so they are the caller's to delete.
  delete a;
  delete b;
}
