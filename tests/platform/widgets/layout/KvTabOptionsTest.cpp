/*
 * Checks what each tab option does to the geometry, painting and buttons of a KvTabBar, mostly
 * through a tabbed group in a shown layout control. The main test is a table: every OptionCase
 * changes a default KvLayoutTabbedOptions, a new TabGroup is built from it and shown at the case's
 * size, and the case's check reads rectangles from the bar or presses on it. Two further tests
 * look at painted pixels and at the popup menu of the go button.
 */
#include "KvLayoutTestUtil.h"

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvPageControl.h"
#include "platform/widgets/layout/KvTabBar.h"

#include <QtGui/QMouseEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Nav = KvTabBar::NavButton;

// A tabbed group of named tabs inside a shown layout control.
struct TabGroup {
  // The control owns the groups; tabs only points into it.
  KvLayoutControl control;
  KvLayoutGroup *tabs = nullptr;

  // The options are applied to finished tabs but before the first show, so the checks see a layout
  // made with them. Each caption also gives the names: Adres becomes group tsAdres with label
  // lbAdres.
  TabGroup(const KvLayoutTabbedOptions &o, const QStringList &captions, QSize size) {
    control.beginUpdate();
    tabs = control.root()->addGroup(QStringLiteral("grTabs"), KvLayoutDirection::Tabbed);
    for (const QString &c : captions) {
      KvLayoutGroup *g = tabs->addGroup(QStringLiteral("ts") + c);
      g->setCaption(c);
      g->addControl(new QLabel(QStringLiteral("x")), QString(), QStringLiteral("lb") + c);
    }
    control.endUpdate();
    tabs->setTabbedOptions(o);
    kvShowFixed(&control, size.width(), size.height());
  }
  KvTabBar *bar() const { return tabs->pageControl()->tabBar(); }
  // Takes a point in the bar's own coordinates, the same ones tabRect() and navButtonRect()
  // return, so their centres can be passed straight in.
  void press(const QPoint &p) {
    QMouseEvent ev(QEvent::MouseButtonPress, QPointF(p), bar()->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar(), &ev);
  }
};

// Short enough to fit at 400 by 300. The order matters as well: by index it is Ogólne, Adres,
// Uwagi, which is not alphabetical, so sorting has a visible effect.
const QStringList kShort{QStringLiteral("Ogólne"), QStringLiteral("Adres"), QStringLiteral("Uwagi")};
// Twelve tabs, too many for a bar 300 wide, which forces the scrolling, squeezing or wrapping that
// the overflow cases look at.
QStringList manyTabs() {
  QStringList l;
  for (int i = 0; i < 12; ++i) l << QStringLiteral("Zakładka %1").arg(i);
  return l;
}

// One row of the table. set receives the default options and changes only what the case is about;
// check gets the shown group and may alter it, for instance by pressing a button.
struct OptionCase {
  const char *name;
  std::function<void(KvLayoutTabbedOptions &)> set;
  QStringList captions;
  QSize size;
  std::function<void(TabGroup &)> check;
};

}  // namespace

TEST(KvTabOptions, EachOptionHasItsVisibleOutcome) {
  const QList<OptionCase> cases{
      {"side tabs read vertically unless rotated", [](KvLayoutTabbedOptions &o) { o.tabPosition = KvTabPosition::Left; },
       kShort, {400, 300},
       [](TabGroup &t) {
         // Vertical text swaps the proportions, so the tab is taller than it is wide.
         EXPECT_TRUE(t.bar()->verticalText());
         const QRect r = t.bar()->tabRect(0);
         EXPECT_GT(r.height(), r.width());
       }},
      {"rotated side tabs are horizontal and capped by RotatedTabsMaxWidth",
       [](KvLayoutTabbedOptions &o) {
         o.tabPosition = KvTabPosition::Right;
         // Rotation turns the text relative to the side's usual direction: side tabs, vertical by
         // default, become horizontal, and top tabs become vertical.
         o.rotate = true;
         o.rotatedTabsMaxWidth = 40;
       },
       kShort, {400, 300},
       [](TabGroup &t) {
         EXPECT_FALSE(t.bar()->verticalText());
         // The captions would need more than 40, so the width lands exactly on the cap.
         EXPECT_EQ(t.bar()->tabRect(0).width(), 40);
         EXPECT_LT(t.bar()->tabRect(0).height(), t.bar()->tabRect(0).width());
         // Tabs stack without a gap. QRect::bottom() is the last row inside the rectangle, hence
         // the plus one.
         EXPECT_EQ(t.bar()->tabRect(1).top(), t.bar()->tabRect(0).bottom() + 1);
       }},
      {"rotated top tabs stand upright", [](KvLayoutTabbedOptions &o) { o.rotate = true; }, kShort, {400, 300},
       [](TabGroup &t) {
         EXPECT_TRUE(t.bar()->verticalText());
         EXPECT_GT(t.bar()->tabRect(0).height(), t.bar()->tabRect(0).width());
       }},
      {"fixed tab width applies to rotated side tabs only with the option",
       [](KvLayoutTabbedOptions &o) {
         o.tabPosition = KvTabPosition::Left;
         o.rotate = true;
         o.tabWidth = 120;
         // This flag makes tabWidth count for rotated side tabs. The next case is the same without
         // it, and there the width of 120 is ignored and the caption gives a narrower tab.
         o.options |= KvTabOption::FixedTabWidthWhenRotated;
       },
       kShort, {400, 300}, [](TabGroup &t) { EXPECT_EQ(t.bar()->tabRect(0).width(), 120); }},
      {"without it the caption sets the width",
       [](KvLayoutTabbedOptions &o) {
         o.tabPosition = KvTabPosition::Left;
         o.rotate = true;
         o.tabWidth = 120;
       },
       kShort, {400, 300}, [](TabGroup &t) { EXPECT_LT(t.bar()->tabRect(0).width(), 120); }},
      {"sort orders the tabs by caption, indexes stay", [](KvLayoutTabbedOptions &o) { o.options |= KvTabOption::Sort; },
       kShort, {400, 300},
       [](TabGroup &t) {
         // The list maps shown position to tab index: position 0 shows tab 1, position 1 shows tab
         // 0. Indexes used by callers do not move, so tabText(0) is still the first tab added.
         EXPECT_EQ(t.bar()->displayOrder(), (QList<int>{1, 0, 2}));  // Adres, Ogólne, Uwagi
         EXPECT_LT(t.bar()->tabRect(1).left(), t.bar()->tabRect(0).left());
         EXPECT_LT(t.bar()->tabRect(0).left(), t.bar()->tabRect(2).left());
         EXPECT_EQ(t.bar()->tabText(0), QStringLiteral("Ogólne"));
       }},
      {"no navigator while the tabs fit", [](KvLayoutTabbedOptions &) {}, kShort, {400, 300},
       [](TabGroup &t) {
         // An empty rectangle is how the bar says that a button is not shown.
         for (Nav b : {Nav::Prev, Nav::Next, Nav::Go, Nav::Close}) EXPECT_TRUE(t.bar()->navButtonRect(b).isEmpty());
       }},
      {"overflowing tabs scroll with arrows at the right", [](KvLayoutTabbedOptions &) {}, manyTabs(), {300, 200},
       [](TabGroup &t) {
         const QRect prev = t.bar()->navButtonRect(Nav::Prev), next = t.bar()->navButtonRect(Nav::Next);
         ASSERT_FALSE(prev.isEmpty());
         // The navigator sits flush with the right edge, with the previous arrow to the left of
         // the next one.
         EXPECT_EQ(next.right(), t.bar()->width() - 1);
         EXPECT_LT(prev.left(), next.left());
         const int w0 = t.bar()->tabRect(0).width();
         EXPECT_EQ(t.bar()->tabRect(1).left(), t.bar()->tabRect(0).left() + w0);  // natural widths, not squeezed
         t.press(next.center());
         EXPECT_LT(t.bar()->tabRect(1).left(), 0 + w0);
         // One press on next scrolls until tab 1 is at the left end, where the point (2, 5) now
         // hits it.
         EXPECT_EQ(t.bar()->tabAt(QPoint(2, 5)), 1);
       }},
      {"npLeftTop puts the arrows on the left",
       [](KvLayoutTabbedOptions &o) { o.navigatorPosition = KvTabNavigatorPosition::LeftTop; }, manyTabs(), {300, 200},
       [](TabGroup &t) {
         EXPECT_EQ(t.bar()->navButtonRect(Nav::Prev).left(), 0);
         // With the arrows on the left, the first tab may start only after the next arrow ends.
         EXPECT_GE(t.bar()->tabRect(0).left(), t.bar()->navButtonRect(Nav::Next).right() + 1);
       }},
      {"npLeftBottom on side tabs puts them at the bottom",
       [](KvLayoutTabbedOptions &o) {
         o.tabPosition = KvTabPosition::Left;
         o.navigatorPosition = KvTabNavigatorPosition::LeftBottom;
       },
       manyTabs(), {300, 200},
       [](TabGroup &t) {
         const QRect next = t.bar()->navButtonRect(Nav::Next);
         ASSERT_FALSE(next.isEmpty());
         // On side tabs the navigator position is read along the vertical axis, so the last pixel
         // row of the bar belongs to the next arrow.
         EXPECT_EQ(next.bottom(), t.bar()->height() - 1);
       }},
      {"pcoNoArrows squeezes instead", [](KvLayoutTabbedOptions &o) { o.options |= KvTabOption::NoArrows; }, manyTabs(),
       {300, 200},
       [](TabGroup &t) {
         EXPECT_TRUE(t.bar()->navButtonRect(Nav::Prev).isEmpty());
         // With no arrows to reach hidden tabs, all twelve have to fit: the last one, index 11,
         // ends on the bar's final pixel.
         EXPECT_EQ(t.bar()->tabRect(11).right(), t.bar()->width() - 1);
       }},
      {"go and close buttons show with their options",
       [](KvLayoutTabbedOptions &o) { o.options |= KvTabOption::GoDialog | KvTabOption::CloseButton; }, kShort, {400, 300},
       [](TabGroup &t) {
         EXPECT_FALSE(t.bar()->navButtonRect(Nav::Go).isEmpty());  // always, by the default options
         EXPECT_FALSE(t.bar()->navButtonRect(Nav::Close).isEmpty());
         QList<int> closed;
         QObject::connect(t.tabs, &KvLayoutGroup::tabCloseRequested, [&](int i) { closed.append(i); });
         // The close button acts on the current tab, so tab 2 is activated first and is the index
         // reported.
         t.tabs->setActiveTabIndex(2);
         t.press(t.bar()->navButtonRect(Nav::Close).center());
         EXPECT_EQ(closed, QList<int>{2});
       }},
      {"image border widens a tab with an image", [](KvLayoutTabbedOptions &o) { o.imageBorder = 6; }, kShort, {400, 300},
       [](TabGroup &t) {
         // Measured before the icon is set, to show afterwards that the image adds width.
         const int before = t.bar()->tabRect(0).width();
         QPixmap pm(16, 16);
         pm.fill(Qt::red);
         t.bar()->setTabIcon(0, QIcon(pm));
         // A bar with default options and the same caption and icon serves as reference. The
         // border counts on both sides of the image, so 6 gives a difference of 12.
         KvTabBar plain;
         plain.addTab(t.bar()->tabText(0), QIcon(pm));
         plain.resize(400, 40);
         EXPECT_EQ(t.bar()->tabRect(0).width(), plain.tabRect(0).width() + 12);
         EXPECT_GT(t.bar()->tabRect(0).width(), before);
       }},
      {"multi-line side tabs wrap into columns",
       [](KvLayoutTabbedOptions &o) {
         o.tabPosition = KvTabPosition::Left;
         o.rotate = true;
         o.multiLine = true;
       },
       manyTabs(), {400, 160},
       [](TabGroup &t) {
         EXPECT_GT(t.bar()->rowCount(), 1);
         // However many columns are needed, no tab may reach past the bottom or right edge. The
         // height of 160 is given, so the bar can make room only by growing in width.
         for (int i = 0; i < 12; ++i) {
           EXPECT_LE(t.bar()->tabRect(i).bottom(), t.bar()->height() - 1) << i;
           EXPECT_LE(t.bar()->tabRect(i).right(), t.bar()->width() - 1) << i;  // the bar widens for its columns
         }
         // The first column sits next to the page, on the right of the bar.
         EXPECT_GT(t.bar()->tabRect(0).left(), t.bar()->tabRect(11).left());
       }},
      {"scrollOpposite brings the current tab's row next to the page",
       [](KvLayoutTabbedOptions &o) {
         o.multiLine = true;
         o.scrollOpposite = true;
       },
       manyTabs(), {300, 300},
       [](TabGroup &t) {
         ASSERT_GT(t.bar()->rowCount(), 1);
         // Top tabs: the row nearest the page is the lowest one.
         int nearPage = 0;
         // Y grows downwards, so the largest top among all tabs belongs to the lowest row.
         for (int i = 0; i < 12; ++i) nearPage = qMax(nearPage, t.bar()->tabRect(i).top());
         // Tab 0 is current at the start, so its row is the one at the page.
         EXPECT_EQ(t.bar()->tabRect(0).top(), nearPage);
         EXPECT_LE(t.bar()->tabRect(0).bottom(), t.bar()->height() - 1);  // the bar grows for its rows
         t.tabs->setActiveTabIndex(11);
         // Activating tab 11 swaps the rows: its row takes the place at the page and the row of
         // tab 0 moves up. The value measured earlier can be reused because the number of rows
         // stays the same.
         EXPECT_EQ(t.bar()->tabRect(11).top(), nearPage);
         EXPECT_LT(t.bar()->tabRect(0).top(), nearPage);
       }},
  };
  // Each case gets its own options and its own control, so nothing carries over. A failed ASSERT
  // inside a check leaves only that lambda, and the loop continues with the next case.
  for (const OptionCase &c : cases) {
    // Adds the case name to failure messages, which would otherwise show just a line in a shared
    // lambda.
    SCOPED_TRACE(c.name);
    KvLayoutTabbedOptions o;
    c.set(o);
    TabGroup t(o, c.captions, c.size);
    c.check(t);
  }
}

TEST(KvTabOptions, UsePageColorForTabTakesThePagesColour) {
  KvTabBar bar;
  bar.addTab(QStringLiteral("A"));
  bar.addTab(QStringLiteral("B"));
  bar.resize(200, 30);
  bar.setTabColor(1, Qt::red);
  // Samples a point 6 pixels below the centre of tab 1. grab() renders the widget into a pixmap,
  // so the bar does not have to be shown.
  auto pixel = [&bar] {
    const QImage img = bar.grab().toImage();
    return img.pixelColor(bar.tabRect(1).center() + QPoint(0, 6));
  };
  // Setting a tab colour does not paint the tab with it; the option has to be on as well. Tab 0 is
  // current here, so the test covers a tab that is not selected.
  EXPECT_NE(pixel(), QColor(Qt::red));
  bar.setOptions(bar.options() | KvTabOption::UsePageColorForTab);
  EXPECT_EQ(pixel(), QColor(Qt::red));

  // A tabbed group hands each page group's colour to its tab.
  KvLayoutTabbedOptions o;
  o.options |= KvTabOption::UsePageColorForTab;
  TabGroup t(o, kShort, {400, 300});
  // item() returns the base item type, so the cast is needed to reach the group's colour. It is
  // set after the control is shown, which means the change has to reach an existing tab.
  qobject_cast<KvLayoutGroup *>(t.tabs->item(2))->setColor(Qt::blue);
  const QImage img = t.bar()->grab().toImage();
  EXPECT_EQ(img.pixelColor(t.bar()->tabRect(2).center() + QPoint(0, 6)), QColor(Qt::blue));
  // The neighbour must keep its own colour, so the blue is not applied to the whole bar.
  EXPECT_NE(img.pixelColor(t.bar()->tabRect(1).center() + QPoint(0, 6)), QColor(Qt::blue));
}

TEST(KvTabOptions, GoDialogListsTheTabsInShownOrderAndAsksTheVeto) {
  KvLayoutTabbedOptions o;
  o.options |= KvTabOption::GoDialog | KvTabOption::Sort;
  TabGroup t(o, kShort, {400, 300});
  QList<int> asked;
  t.tabs->setTabChangingVeto([&](KvLayoutGroup &, int index, const QString &) {
    asked.append(index);
    return true;
  });
  QStringList listed;
  // Scheduled before the press because the go button's menu runs its own event loop inside
  // press(). The timer fires in that loop, while the menu is the active popup.
  QTimer::singleShot(0, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction *a : menu->actions()) listed << a->text();
    // The last entry in sorted order is Uwagi, whose tab index is 2, so the veto must be asked
    // with 2.
    menu->actions().last()->trigger();
    // Triggering an action from code does not take the popup down, so it is closed here to let
    // press() return.
    menu->close();
  });
  t.press(t.bar()->navButtonRect(Nav::Go).center());
  // The results can be read right away, since the menu has been answered by the time press()
  // returns. The entries follow the sorted order, not the order in which the tabs were added.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("Adres"), QStringLiteral("Ogólne"), QStringLiteral("Uwagi")}));
  EXPECT_EQ(asked, QList<int>{2});
  EXPECT_EQ(t.tabs->activeTabIndex(), 2);
}
