/*
 * Tests the item tree behind the layout control and how its state reaches the widgets, mostly
 * without showing a window. Items are built in a batch and realized into nested widgets by one
 * relayout; after that, structural changes relayout again while property changes go straight to
 * the widgets, which relayoutCount makes visible. Further tests cover visibility derived from
 * parents and tabs, the hooks that can change or refuse a request, and the rules for moving items.
 * Because the control is often not shown, widget state is read with isHidden, not isVisible.
 */
#include "KvLayoutTestPage.h"
#include "KvLayoutTestUtil.h"

#include "platform/widgets/layout/KvLayoutGroupFrame.h"

#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(KvLayoutModel, RealizesNestedTreeInOneBatch) {
  KvLayoutTestPage page;
  KvLayoutControl &c = page.control;
  // The test page builds its whole tree in one batch, so the constructor costs a single relayout
  // however many items it adds.
  EXPECT_EQ(c.relayoutCount(), 1);
  for (KvLayoutItem *it : c.root()->descendants()) {
    EXPECT_TRUE(it->isRealized()) << it->storeName().toStdString();
    ASSERT_NE(it->widget(), nullptr) << it->storeName().toStdString();
  }
  // Widgets sit inside the widgets of their groups.
  QWidget *nazwa = static_cast<KvLayoutControlItem *>(c.findItem(QStringLiteral("edNazwa")))->hostedWidget();
  EXPECT_TRUE(page.form->frame()->isAncestorOf(nazwa));
  QWidget *ulica = static_cast<KvLayoutControlItem *>(c.findItem(QStringLiteral("edUlica")))->hostedWidget();
  EXPECT_TRUE(page.tabs->pageControl()->isAncestorOf(ulica));
  EXPECT_TRUE(page.sheet1->frame()->isAncestorOf(ulica));
  // Children of a tabbed group become tabs captioned by the child.
  ASSERT_EQ(page.tabs->pageControl()->count(), 2);
  EXPECT_EQ(page.tabs->pageControl()->tabBar()->tabText(0), QStringLiteral("Adres"));
  EXPECT_EQ(page.tabs->pageControl()->tabBar()->tabText(1), QStringLiteral("Uwagi"));
  // Names: ASCII letters without regard to case, grandchildren found, the caption label is the buddy.
  EXPECT_EQ(c.findItem(QStringLiteral("EDMIASTO")), c.findItem(QStringLiteral("edMiasto")));
  EXPECT_NE(c.findItem(QStringLiteral("edMiasto")), nullptr);
  EXPECT_EQ(c.findItem(QStringLiteral("brak")), nullptr);
  KvLayoutItem *kod = c.findItem(QStringLiteral("edKod"));
  EXPECT_EQ(kod->captionLabel()->buddy(), kod->widget());
  EXPECT_EQ(kod->index(), 0);
  EXPECT_EQ(kod->parentGroup(), page.form);
  EXPECT_EQ(&c, kod->control());
}

// Two pages built alike have to give the same names in the same order, so a generated name cannot
// depend on a counter shared between controls or on an address.
TEST(KvLayoutModel, UnnamedItemsGetNamesFromTheirPlace) {
  KvLayoutTestPage a, b;
  QStringList na, nb;
  for (KvLayoutItem *it : a.control.root()->descendants()) na << it->storeName();
  for (KvLayoutItem *it : b.control.root()->descendants()) nb << it->storeName();
  EXPECT_EQ(na, nb);
  EXPECT_TRUE(na.contains(QStringLiteral("Kontrahent_1")));  // the separator
  EXPECT_TRUE(na.contains(QStringLiteral("grPodzial_1")));   // the splitter
  // The set drops duplicates, so equal sizes mean that no two items share a name.
  EXPECT_EQ(na.size(), QSet<QString>(na.begin(), na.end()).size());
}

TEST(KvLayoutModel, BatchRelayoutsOnceAndLaterChangesGoStraightToWidgets) {
  KvLayoutControl c;
  c.beginUpdate();
  // Batches nest: only the endUpdate that matches the first beginUpdate runs the relayout.
  c.beginUpdate();
  for (int g = 0; g < 5; ++g) {
    KvLayoutGroup *grp = c.root()->addGroup(QStringLiteral("g%1").arg(g));
    for (int i = 0; i < 10; ++i) grp->addControl(new QLineEdit, QStringLiteral("Pole %1:").arg(i), QStringLiteral("e%1_%2").arg(g).arg(i));
  }
  c.endUpdate();
  EXPECT_EQ(c.relayoutCount(), 0) << "the inner end of a nested batch does not relayout";
  c.endUpdate();
  EXPECT_EQ(c.relayoutCount(), 1);

  // Outside a batch every structural change relayouts by itself.
  auto *g0 = static_cast<KvLayoutGroup *>(c.findItem(QStringLiteral("g0")));
  g0->addControl(new QLineEdit, QStringLiteral("A:"));
  g0->addControl(new QLineEdit, QStringLiteral("B:"));
  // One relayout from the batch plus one for each of the two controls added outside it.
  EXPECT_EQ(c.relayoutCount(), 3);

  // Caption, enabled, visible, expanded and hidden reach the widgets without a relayout.
  KvLayoutItem *e = c.findItem(QStringLiteral("e0_1"));
  e->setCaption(QStringLiteral("Nowy podpis:"));
  EXPECT_EQ(e->captionLabel()->text(), QStringLiteral("Nowy podpis:"));
  e->setEnabled(false);
  EXPECT_FALSE(e->widget()->isEnabled());
  e->setVisible(false);
  // The control is never shown, so isVisible would be false for every widget here; isHidden tells
  // whether this one was hidden explicitly.
  EXPECT_TRUE(e->widget()->isHidden());
  EXPECT_TRUE(e->captionLabel()->isHidden());
  g0->setCaption(QStringLiteral("Grupa"));
  g0->setShowExpandButton(true);
  g0->setExpanded(false);
  EXPECT_TRUE(g0->frame()->body()->isHidden());
  g0->setHidden(true);
  EXPECT_TRUE(g0->frame()->header()->isHidden());
  // Seven property changes later the count is still 3; a setter that relayouts would raise it.
  EXPECT_EQ(c.relayoutCount(), 3);
}

TEST(KvLayoutModel, ActuallyVisibleFollowsParentsExpansionTabsAndPlacement) {
  KvLayoutTestPage page;
  KvLayoutControl &c = page.control;
  // With no window on screen the answers below have to come from the state of the item tree, not
  // from QWidget::isVisible.
  ASSERT_FALSE(c.isVisible());  // also before the window shows
  KvLayoutItem *kod = c.findItem(QStringLiteral("edKod"));
  KvLayoutItem *ulica = c.findItem(QStringLiteral("edUlica"));
  KvLayoutItem *uwagi = c.findItem(QStringLiteral("meUwagi"));
  EXPECT_TRUE(c.root()->isActuallyVisible());
  EXPECT_TRUE(kod->isActuallyVisible());
  EXPECT_TRUE(ulica->isActuallyVisible()) << "on the active tab";
  EXPECT_FALSE(uwagi->isActuallyVisible()) << "on a tab that is not active";
  page.tabs->setActiveTabIndex(1);
  EXPECT_FALSE(ulica->isActuallyVisible());
  EXPECT_TRUE(uwagi->isActuallyVisible());

  page.form->setExpanded(false);
  EXPECT_FALSE(kod->isActuallyVisible()) << "in a collapsed group";
  // Collapsing the group leaves the item's own flag alone, so the item shows again as soon as the
  // group is expanded.
  EXPECT_TRUE(kod->isVisible());
  page.form->setExpanded(true);
  page.form->setVisible(false);
  EXPECT_FALSE(kod->isActuallyVisible()) << "in a hidden group";
  page.form->setVisible(true);
  EXPECT_TRUE(kod->isActuallyVisible());

  // Out of the control nothing is actually visible.
  KvLayoutItem *taken = page.form->takeItem(kod);
  EXPECT_FALSE(taken->isActuallyVisible());
  KvLayoutGroup free;
  free.addControl(new QLineEdit);
  EXPECT_FALSE(free.isActuallyVisible());
  EXPECT_FALSE(free.item(0)->isActuallyVisible());
  delete taken;
}

TEST(KvLayoutModel, VisibilityHookDecides) {
  KvLayoutTestPage page;
  KvLayoutControl &c = page.control;
  QList<std::pair<QString, bool>> calls;
  // The hook gets the requested value by reference. Changing visible replaces the request, and
  // setting handled drops it so that the item keeps its state.
  c.setVisibilityHook([&](KvLayoutItem &item, bool &visible, bool &handled) {
    calls.append({item.name(), visible});
    if (item.name() == QStringLiteral("grUwagi")) visible = false;       // always hidden
    if (item.name() == QStringLiteral("grPrzyciski")) handled = true;     // kept as it is
  });
  page.sheet2->setVisible(true);
  EXPECT_FALSE(page.sheet2->isVisible());
  // Each child of the tabbed group has a tab, so a hidden sheet has to take its tab away too.
  EXPECT_FALSE(page.tabs->pageControl()->tabBar()->isTabVisible(1));
  page.row->setVisible(false);
  EXPECT_TRUE(page.row->isVisible());
  page.form->setVisible(false);
  EXPECT_FALSE(page.form->isVisible());
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[0], std::make_pair(QStringLiteral("grUwagi"), true));
  EXPECT_EQ(calls[1], std::make_pair(QStringLiteral("grPrzyciski"), false));
  EXPECT_EQ(calls[2], std::make_pair(QStringLiteral("grDane"), false));

  // An item's own hook goes first; the hook is asked also when the value does not change.
  int own = 0;
  page.form->setVisibilityHook([&](KvLayoutItem &, bool &visible, bool &) {
    ++own;
    visible = true;
  });
  // The form was hidden above. Its hook turns this request into true and so shows it; the next
  // call changes nothing but is still counted, which gives 2.
  page.form->setVisible(false);
  page.form->setVisible(true);
  EXPECT_EQ(own, 2);
  EXPECT_TRUE(page.form->isVisible());
  // Still 3: the control's hook is not asked for an item that has a hook of its own.
  EXPECT_EQ(calls.size(), 3);
}

TEST(KvLayoutModel, ExpandButtonAsksTheVeto) {
  KvLayoutTestPage page;
  KvLayoutGroup *g = page.form;
  QList<bool> asked;
  bool allow = false;
  int changed = 0;
  QObject::connect(g, &KvLayoutGroup::expandedChanged, [&] { ++changed; });
  // The flag passed in is the state being asked for: false for a collapse, true for an expansion.
  g->setExpandVeto([&](KvLayoutGroup &, bool expanding) {
    asked.append(expanding);
    return allow;
  });
  QToolButton *btn = g->frame()->expandButton();
  ASSERT_NE(btn, nullptr);
  btn->click();
  EXPECT_TRUE(g->isExpanded());
  EXPECT_FALSE(g->frame()->body()->isHidden());
  allow = true;
  btn->click();
  EXPECT_FALSE(g->isExpanded());
  EXPECT_TRUE(g->frame()->body()->isHidden());
  btn->click();
  EXPECT_TRUE(g->isExpanded());
  // Three clicks, three questions: a refused collapse, an allowed collapse and an allowed
  // expansion. The refused one emits no signal, so changed is 2.
  EXPECT_EQ(asked, (QList<bool>{false, false, true}));
  EXPECT_EQ(changed, 2);
  // A stored layout applies the state without asking.
  allow = false;
  // The second argument switches the veto off, so the collapse succeeds although allow is false
  // and nothing is added to asked.
  EXPECT_TRUE(g->setExpanded(false, false));
  EXPECT_EQ(asked.size(), 3);
  // With the veto consulted again the expansion is refused, and the return value says so.
  EXPECT_FALSE(g->setExpanded(true));
}

TEST(KvLayoutModel, MovesKeepTheTreeSound) {
  KvLayoutTestPage page;
  KvLayoutControl &c = page.control;
  // Adding an item below itself would close a loop in the tree. addItem treats that as a
  // programming error and throws, while moveItem below refuses with false.
  EXPECT_THROW(page.form->addItem(c.root()), std::logic_error);
  EXPECT_THROW(page.sheet2->addItem(page.tabs), std::logic_error);
  EXPECT_FALSE(c.moveItem(page.tabs, page.sheet1, 0)) << "into its own subtree";
  page.row->setLocked(true);
  EXPECT_FALSE(c.moveItem(c.findItem(QStringLiteral("btZapisz")), page.form, 0)) << "out of a locked group";
  EXPECT_FALSE(c.moveItem(c.findItem(QStringLiteral("edKod")), page.row, 0)) << "into a locked group";
  const int before = c.relayoutCount();
  KvLayoutItem *kod = c.findItem(QStringLiteral("edKod"));
  EXPECT_TRUE(c.moveItem(kod, page.sheet1, 1));
  EXPECT_EQ(kod->parentGroup(), page.sheet1);
  EXPECT_EQ(kod->index(), 1);
  EXPECT_TRUE(page.sheet1->frame()->isAncestorOf(kod->widget()));
  EXPECT_TRUE(c.isModified());
  EXPECT_EQ(c.relayoutCount(), before + 1);
  EXPECT_TRUE(c.moveItem(kod, page.sheet1, 0));
  EXPECT_EQ(kod->index(), 0);
  // The sheet holds three items at this point, so index 5 is out of range; it is refused, not cut
  // down to the last place.
  EXPECT_FALSE(kod->setIndex(5));
  EXPECT_TRUE(kod->setIndex(1));
  // Deleting an item removes its widgets.
  QPointer<QWidget> w = kod->widget();
  delete kod;
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(page.sheet1->count(), 2);
}
