/*
 * Builds small layouts, shows them at a fixed size and compares the resulting widget rectangles
 * with exact pixel positions. Most tests add KvTestBox widgets of known size inside a
 * beginUpdate/endUpdate pair, show the control through kvShowFixed and read rectangles through
 * kvGeo, relative to the control or to a group's frame. The caption column and splitter tests use
 * the ready-made KvLayoutTestPage instead. Caption, visibility and border changes on a shown page
 * are measured after processEvents, while a reorder is checked at once.
 */
#include "KvLayoutTestPage.h"
#include "KvLayoutTestUtil.h"

#include <gtest/gtest.h>

namespace {

struct AlignCase {
  KvAlignHorz align;
  const char *name;
};

}  // namespace

// Across a vertical group: left, centre, right and client on a shown control of fixed size.
TEST(KvLayoutGeometry, HorizontalAlignmentInVerticalGroup) {
  KvLayoutControl c;
  // The order here is the order of items[0] to items[4] below, so a new case belongs at the end.
  const AlignCase cases[] = {{KvAlignHorz::Left, "left"}, {KvAlignHorz::Center, "center"},
                             {KvAlignHorz::Right, "right"}, {KvAlignHorz::Client, "client"},
                             {KvAlignHorz::ParentManaged, "parent"}};
  QList<KvLayoutItem *> items;
  c.beginUpdate();
  for (const AlignCase &ac : cases) {
    KvLayoutItem *it = c.root()->addControl(new KvTestBox(50, 20), {}, QString::fromLatin1(ac.name));
    it->setAlignHorz(ac.align);
    items.append(it);
  }
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  const int W = c.viewport()->width();
  // The positions below count from 0 to 399, which holds only if no frame or scroll bar takes part
  // of the viewport.
  ASSERT_EQ(W, 400);
  const QRect left = kvGeo(items[0]->widget(), &c);
  const QRect center = kvGeo(items[1]->widget(), &c);
  const QRect right = kvGeo(items[2]->widget(), &c);
  const QRect client = kvGeo(items[3]->widget(), &c);
  const QRect parent = kvGeo(items[4]->widget(), &c);
  EXPECT_EQ(left.x(), 0);
  EXPECT_EQ(left.width(), 50);
  // A centred 50 pixel box covers 175 to 224, and QRect::center rounds that down to 199, hence the
  // tolerance of 1 around 200.
  EXPECT_NEAR(center.center().x(), W / 2, 1);
  EXPECT_EQ(center.width(), 50);
  // QRect::right is x + width - 1, so a box at 350 that is 50 wide ends at 399, not 400.
  EXPECT_EQ(right.right(), W - 1);
  EXPECT_EQ(right.width(), 50);
  EXPECT_EQ(client.x(), 0);
  EXPECT_EQ(client.width(), W);
  EXPECT_EQ(parent.width(), W) << "parent-managed takes the root's client alignment";
  // One under the other, top first.
  EXPECT_LT(left.bottom(), center.top());
  EXPECT_LT(center.bottom(), right.top());
  EXPECT_EQ(left.top(), 0);
}

// Across a horizontal group: top, centre, bottom and client.
TEST(KvLayoutGeometry, VerticalAlignmentInHorizontalGroup) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutGroup *row = c.root()->addGroup(QStringLiteral("row"), KvLayoutDirection::Horizontal);
  // A hidden group has no border or caption, so its children can use the frame from 0 and the
  // whole 200 pixels of height.
  row->setHidden(true);
  // The boxes are only 20 high; the fixed height gives them spare room in which the four
  // alignments differ.
  row->setHeight(200);
  const KvAlignVert aligns[] = {KvAlignVert::Top, KvAlignVert::Center, KvAlignVert::Bottom, KvAlignVert::Client};
  QList<KvLayoutItem *> items;
  for (KvAlignVert a : aligns) {
    KvLayoutItem *it = row->addControl(new KvTestBox(40, 20));
    it->setAlignVert(a);
    items.append(it);
  }
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  QWidget *frame = row->widget();
  ASSERT_EQ(frame->height(), 200);
  const QRect top = kvGeo(items[0]->widget(), frame);
  const QRect mid = kvGeo(items[1]->widget(), frame);
  const QRect bottom = kvGeo(items[2]->widget(), frame);
  const QRect client = kvGeo(items[3]->widget(), frame);
  EXPECT_EQ(top.y(), 0);
  // A 20 pixel box centred in 200 covers 90 to 109, whose centre rounds down to 99.
  EXPECT_NEAR(mid.center().y(), 100, 1);
  EXPECT_EQ(bottom.bottom(), 199);
  EXPECT_EQ(client.y(), 0);
  EXPECT_EQ(client.height(), 200);
  // Side by side, left first, each as wide as it asks.
  EXPECT_EQ(top.x(), 0);
  EXPECT_LT(top.right(), mid.left());
  EXPECT_EQ(top.width(), 40);
}

// Along the direction: end items go to the end, client items fill what is left.
TEST(KvLayoutGeometry, AlignmentAlongTheDirection) {
  KvLayoutControl c;
  c.beginUpdate();
  // The root has to fill the 300 pixels of the page; otherwise the client column below has no
  // spare height to push its bottom item through.
  c.root()->setAlignVert(KvAlignVert::Client);
  KvLayoutGroup *row = c.root()->addGroup(QStringLiteral("row"), KvLayoutDirection::Horizontal);
  row->setHidden(true);
  KvLayoutItem *a = row->addControl(new KvTestBox(40, 20));
  KvLayoutItem *fill = row->addControl(new KvTestBox(40, 20));
  fill->setAlignHorz(KvAlignHorz::Client);
  KvLayoutItem *end = row->addControl(new KvTestBox(40, 20));
  end->setAlignHorz(KvAlignHorz::Right);
  KvLayoutGroup *col = c.root()->addGroup(QStringLiteral("col"));
  col->setHidden(true);
  col->setAlignVert(KvAlignVert::Client);
  KvLayoutItem *top = col->addControl(new KvTestBox(40, 20));
  KvLayoutItem *bottom = col->addControl(new KvTestBox(40, 20));
  bottom->setAlignVert(KvAlignVert::Bottom);
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  const QRect ra = kvGeo(a->widget(), &c), rf = kvGeo(fill->widget(), &c), re = kvGeo(end->widget(), &c);
  EXPECT_EQ(ra.x(), 0);
  EXPECT_EQ(re.right(), 399);
  // The two 40 pixel boxes leave at most 320 of the 400, so 250 proves the stretch while leaving
  // slack for spacing.
  EXPECT_GT(rf.width(), 250) << "the client item takes the rest of the row";
  const QRect rt = kvGeo(top->widget(), &c), rb = kvGeo(bottom->widget(), &c);
  EXPECT_EQ(rb.bottom(), 299) << "a bottom item of a client group sits at the bottom of the page";
  // The bottom box is 20 high and ends at 299, so it starts at 280 and the top one has to end
  // above 180.
  EXPECT_LT(rt.bottom(), rb.top() - 100);
}

// Widths: a width fixes a non-client item, is a minimum for a client one; max width caps.
TEST(KvLayoutGeometry, WidthAndMaxWidth) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutItem *fixed = c.root()->addControl(new KvTestBox(50, 20));
  fixed->setAlignHorz(KvAlignHorz::Left);
  fixed->setWidth(120);
  KvLayoutItem *capped = c.root()->addControl(new KvTestBox(50, 20));
  capped->setAlignHorz(KvAlignHorz::Client);
  // Client alignment would stretch this box to 400; the cap stops it at 150.
  capped->setMaxWidth(150);
  KvLayoutItem *wide = c.root()->addControl(new KvTestBox(50, 20));
  wide->setAlignHorz(KvAlignHorz::Client);
  // For a client item 100 is only the lower limit, so the box still grows to the full 400.
  wide->setWidth(100);
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  EXPECT_EQ(fixed->widget()->width(), 120);
  EXPECT_EQ(capped->widget()->width(), 150);
  EXPECT_EQ(wide->widget()->width(), 400);
}

// Left captions of a vertical group line up, also through hidden rows and hidden groups.
TEST(KvLayoutGeometry, CaptionColumnLinesUp) {
  KvLayoutTestPage page;
  kvShowFixed(&page.control, 520, 420);
  QStringList names{QStringLiteral("edKod"), QStringLiteral("edNazwa"), QStringLiteral("edNip"), QStringLiteral("edMiasto")};
  QList<int> xs;
  // Right edge of the caption that reaches furthest; the fields have to start beyond it, not just
  // beyond their own captions.
  int captionRight = 0;
  for (const QString &n : names) {
    KvLayoutItem *it = page.control.findItem(n);
    xs.append(kvGeo(it->widget(), &page.control).x());
    captionRight = qMax(captionRight, kvGeo(it->captionLabel(), &page.control).right());
  }
  for (int x : xs) EXPECT_EQ(x, xs.first());
  EXPECT_GT(xs.first(), captionRight);
  // edNazwa has the longest caption, so its size hint sets the column width, and the shorter edKod
  // label is widened to match.
  const int longest = page.control.findItem(QStringLiteral("edNazwa"))->captionLabel()->sizeHint().width();
  EXPECT_EQ(page.control.findItem(QStringLiteral("edKod"))->captionLabel()->width(), longest);

  // A longer caption later moves the whole column without a relayout.
  const int relayouts = page.control.relayoutCount();
  // This text makes edKod the longest caption, so the other fields have to follow a label that is
  // not their own.
  page.control.findItem(QStringLiteral("edKod"))->setCaption(QStringLiteral("Kod kontrahenta w systemie:"));
  QApplication::processEvents();
  const int x2 = kvGeo(page.control.findItem(QStringLiteral("edNazwa"))->widget(), &page.control).x();
  EXPECT_GT(x2, xs.first());
  EXPECT_EQ(kvGeo(page.control.findItem(QStringLiteral("edKod"))->widget(), &page.control).x(), x2);
  EXPECT_EQ(kvGeo(page.control.findItem(QStringLiteral("edMiasto"))->widget(), &page.control).x(), x2);
  EXPECT_EQ(page.control.relayoutCount(), relayouts);

  // The column of another group stands on its own.
  const int ulica = kvGeo(page.control.findItem(QStringLiteral("edUlica"))->widget(), &page.control).x();
  const int kodPocztowy = kvGeo(page.control.findItem(QStringLiteral("edKodPocztowy"))->widget(), &page.control).x();
  EXPECT_EQ(ulica, kodPocztowy);
  // Both fields of the address group keep a common x, but one that the new, longer caption of the
  // other group has not changed.
  EXPECT_NE(ulica, x2);
}

// Caption positions: top puts the caption above, right after the control; neither joins the column.
TEST(KvLayoutGeometry, CaptionPositions) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutItem *left = c.root()->addControl(new KvTestBox(50, 20), QStringLiteral("Lewy podpis:"));
  KvLayoutItem *top = c.root()->addControl(new KvTestBox(50, 20), QStringLiteral("Górny:"));
  top->setCaptionLayout(KvCaptionLayout::Top);
  KvLayoutItem *right = c.root()->addControl(new KvTestBox(50, 20), QStringLiteral("Prawy:"));
  right->setCaptionLayout(KvCaptionLayout::Right);
  // Left alignment keeps the box at its own width, so there is room for the caption beside it.
  right->setAlignHorz(KvAlignHorz::Left);
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  EXPECT_LT(kvGeo(left->captionLabel(), &c).right(), kvGeo(left->widget(), &c).left());
  EXPECT_LE(kvGeo(top->captionLabel(), &c).bottom(), kvGeo(top->widget(), &c).top());
  // The left caption above sets up a column, so an x of 0 shows that this item is not indented by
  // it.
  EXPECT_EQ(kvGeo(top->widget(), &c).x(), 0);
  EXPECT_EQ(kvGeo(right->widget(), &c).x(), 0);
  EXPECT_GT(kvGeo(right->captionLabel(), &c).left(), kvGeo(right->widget(), &c).right());
  // Hidden caption: the control takes the caption's room.
  left->setCaptionVisible(false);
  QApplication::processEvents();
  EXPECT_TRUE(left->captionLabel()->isHidden());
  // It was the only item with a left caption, so with the caption hidden nothing is left to hold a
  // column open.
  EXPECT_EQ(kvGeo(left->widget(), &c).x(), 0);
}

// A hidden group draws no frame and no caption; its border comes back when it shows again.
TEST(KvLayoutGeometry, HiddenGroupDrawsNoFrame) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutGroup *g = c.root()->addGroup(QStringLiteral("g"));
  g->setCaption(QStringLiteral("Grupa"));
  KvLayoutItem *it = g->addControl(new KvTestBox(50, 20));
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  ASSERT_NE(g->frame()->header(), nullptr);
  EXPECT_TRUE(g->showBorder());
  EXPECT_FALSE(g->frame()->header()->isHidden());
  // Kept for later: after hiding and showing the group the box has to return to exactly this
  // rectangle.
  const QRect framed = kvGeo(it->widget(), g->frame());
  EXPECT_GT(framed.x(), 0);
  EXPECT_GT(framed.y(), g->frame()->header()->height());

  g->setHidden(true);
  QApplication::processEvents();
  EXPECT_FALSE(g->showBorder());
  // borderFlag is the value that was set and showBorder the one in effect. Hiding the group
  // changes only the second, which is why the border can come back.
  EXPECT_TRUE(g->borderFlag());
  EXPECT_TRUE(g->frame()->header()->isHidden());
  EXPECT_EQ(kvGeo(it->widget(), g->frame()).topLeft(), QPoint(0, 0));

  g->setHidden(false);
  QApplication::processEvents();
  EXPECT_TRUE(g->showBorder());
  EXPECT_EQ(kvGeo(it->widget(), g->frame()), framed);

  // Without border but not hidden the caption stays.
  g->setShowBorder(false);
  EXPECT_FALSE(g->frame()->header()->isHidden());
}

// A splitter resizes the sibling before it; the size is kept on that item.
TEST(KvLayoutGeometry, SplitterResizesNeighbour) {
  KvLayoutTestPage page;
  // The splitter and both lists are on the second tab, and it has to be active before the page is
  // shown so that they are laid out and can be measured.
  page.tabs->setActiveTabIndex(1);
  kvShowFixed(&page.control, 520, 420);
  // The cast is unchecked and relies on the test page keeping its splitter at index 1, between the
  // two lists.
  auto *splitter = static_cast<KvLayoutSplitterItem *>(page.split->item(1));
  KvLayoutItem *list = page.control.findItem(QStringLiteral("meLista"));
  EXPECT_EQ(splitter->resizedItem(), list);
  EXPECT_EQ(list->widget()->width(), 120);
  const int memoLeft = kvGeo(page.control.findItem(QStringLiteral("meUwagi"))->widget(), &page.control).x();
  // The list goes from 120 to 160. The memo starts 40 further right, so the space is taken from it
  // and does not overlap it.
  splitter->dragBy(40);
  QApplication::processEvents();
  EXPECT_EQ(list->width(), 160);
  EXPECT_EQ(list->widget()->width(), 160);
  EXPECT_EQ(kvGeo(page.control.findItem(QStringLiteral("meUwagi"))->widget(), &page.control).x(), memoLeft + 40);
  // Dragging counts as a change of the layout by the user, so the control reports itself modified.
  EXPECT_TRUE(page.control.isModified());
  EXPECT_TRUE(page.control.containsSplitter());
}

// Structural changes of a shown page take effect at once, without waiting for events.
TEST(KvLayoutGeometry, ReorderOnShownPageMovesWidgets) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutItem *a = c.root()->addControl(new KvTestBox(50, 20));
  KvLayoutItem *b = c.root()->addControl(new KvTestBox(50, 30));
  c.endUpdate();
  kvShowFixed(&c, 300, 200);
  ASSERT_LT(a->widget()->y(), b->widget()->y());
  b->setIndex(0);
  // Read straight after setIndex with no processEvents in between; a relayout postponed to the
  // event loop would fail here.
  EXPECT_GT(a->widget()->y(), b->widget()->y());
  a->setVisible(false);
  QApplication::processEvents();
  EXPECT_EQ(kvGeo(b->widget(), &c).y(), 0);
}
