/*
 * Checks the named looks as data and then as they appear on screen. A KvLayoutLookList supplies
 * the looks, which are assigned to controls, groups or items, and the tests read back label fonts,
 * palette colours, distances between widgets and pixels of grabbed images. The spacing test takes
 * its expected distances largely from the look's own fields, so it follows the look values, while
 * the first test pins those values down. The last test covers KvGroupBox, which draws its own
 * caption strip and holds its content in a panel.
 */
#include "KvLayoutTestPage.h"
#include "KvLayoutTestUtil.h"

#include "platform/widgets/layout/KvGroupBox.h"

#include <gtest/gtest.h>

TEST(KvLayoutLook, EightNamedLooks) {
  KvLayoutLookList list;
  QStringList names;
  for (KvLayoutLook *l : list.looks()) names << l->name();
  // The order is compared as well as the names, so moving a look within the list fails here.
  EXPECT_EQ(names, (QStringList{"dxlslaf_dxlslafRow", "dxlslafEditViewItemBoldCaption", "dxlslafEditViewItemRedCaption",
                                "dxlslafEditViewItemLinkCaption", "dxlslafEditViewItemCaption", "dxlslafDefault",
                                "dxlslafEditView", "dxlslafRow"}));
  // Expected distances of one look, in the order of the checks below: cch and ccv go with
  // captionControlHorz and captionControlVert, rootH and rootV with rootAreaHorz and rootAreaVert.
  struct Offsets {
    const char *name;
    int cch, ccv, item, rootH, rootV;
  };
  // Only dxlslafDefault keeps space around the root, 1 across and 2 down; the other looks listed
  // here start at the edge.
  const Offsets expected[] = {{"dxlslaf_dxlslafRow", 2, 2, 1, 0, 0}, {"dxlslafEditViewItemBoldCaption", 2, 2, 1, 0, 0},
                              {"dxlslafDefault", 2, 2, 1, 1, 2}, {"dxlslafEditView", 2, 2, 1, 0, 0},
                              {"dxlslafRow", 2, 2, 1, 0, 0}};
  for (const Offsets &o : expected) {
    KvLayoutLook *l = list.find(QString::fromLatin1(o.name));
    // Stops the test at a missing name, since the lines below dereference the pointer.
    ASSERT_NE(l, nullptr) << o.name;
    EXPECT_EQ(l->captionControlHorz, o.cch) << o.name;
    EXPECT_EQ(l->captionControlVert, o.ccv) << o.name;
    EXPECT_EQ(l->itemOffset, o.item) << o.name;
    EXPECT_EQ(l->rootAreaHorz, o.rootH) << o.name;
    EXPECT_EQ(l->rootAreaVert, o.rootV) << o.name;
  }
  KvLayoutLook *rowGroup = list.find(QStringLiteral("dxlslaf_dxlslafRow"));
  EXPECT_EQ(rowGroup->groupColor, QColor(0xE0, 0xE4, 0xE8));
  EXPECT_EQ(rowGroup->groupPaddingTop, 0);
  EXPECT_EQ(rowGroup->itemPaddingLeft, 2);
  EXPECT_EQ(list.defaultLook()->groupPaddingBottom, 0);
  EXPECT_EQ(list.boldCaption()->itemCaptionFont.pixelSize, 11);
  EXPECT_TRUE(list.boldCaption()->itemCaptionFont.bold);
  EXPECT_EQ(list.editView()->groupCaptionFont.pixelSize, 13);
  EXPECT_EQ(list.redCaption()->itemCaptionColor, QColor(Qt::red));
  EXPECT_EQ(list.linkCaption()->itemCaptionColor, QColor(Qt::blue));
  EXPECT_TRUE(list.caption()->itemCaptionColorWhenDisabled);
  EXPECT_EQ(list.row()->itemPaddingRight, 2);
}

TEST(KvLayoutLook, CaptionLooksReachTheLabels) {
  KvLayoutTestPage page;
  // The labels are fetched once and read again after later changes, so a new look has to restyle
  // the existing label instead of replacing it.
  QLabel *nip = page.control.findItem(QStringLiteral("edNip"))->captionLabel();
  QLabel *kod = page.control.findItem(QStringLiteral("edKod"))->captionLabel();
  QLabel *miasto = page.control.findItem(QStringLiteral("edMiasto"))->captionLabel();
  EXPECT_TRUE(nip->font().bold());
  EXPECT_EQ(nip->font().pixelSize(), 11);
  EXPECT_FALSE(kod->font().bold());
  EXPECT_EQ(miasto->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
  // The group caption of an edit view is bold.
  EXPECT_TRUE(page.form->captionLabel()->font().bold());

  // The plain caption look keeps black on a disabled item.
  KvLayoutItem *kodItem = page.control.findItem(QStringLiteral("edKod"));
  kodItem->setLook(page.looks.caption());
  kodItem->setEnabled(false);
  // Qt takes the text of a disabled widget from the Disabled colour group, so the look has to set
  // its colour there as well.
  EXPECT_EQ(kod->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));
}

TEST(KvLayoutLook, LooksFollowThePageFont) {
  KvLayoutTestPage page;
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(15);
  const int relayouts = page.control.relayoutCount();
  page.looks.followFont(f);
  EXPECT_EQ(page.looks.editView()->groupCaptionFont.family, QStringLiteral("DejaVu Sans"));
  // The bold look goes from 11 to 15 pixels and, as checked on the label below, stays bold: the
  // page font gives family and size but not weight.
  EXPECT_EQ(page.looks.boldCaption()->itemCaptionFont.pixelSize, 15);
  QLabel *nip = page.control.findItem(QStringLiteral("edNip"))->captionLabel();
  EXPECT_EQ(nip->font().pixelSize(), 15);
  EXPECT_TRUE(nip->font().bold());
  EXPECT_EQ(page.form->captionLabel()->font().pixelSize(), 15);
  // New fonts change the size of captions, so unlike a caption text change this has to run a
  // relayout.
  EXPECT_GT(page.control.relayoutCount(), relayouts);
  // Looks without a font of their own take the control's font.
  QFont big = page.control.font();
  big.setPixelSize(20);
  page.control.setFont(big);
  EXPECT_EQ(page.control.findItem(QStringLiteral("edKod"))->captionLabel()->font().pixelSize(), 20);
}

TEST(KvLayoutLook, SpacingComesFromTheLook) {
  KvLayoutLookList looks;
  KvLayoutControl c;
  c.setDefaultLook(looks.defaultLook());
  c.beginUpdate();
  KvLayoutItem *a = c.root()->addControl(new KvTestBox(50, 20));
  KvLayoutItem *b = c.root()->addControl(new KvTestBox(50, 20));
  c.endUpdate();
  kvShowFixed(&c, 300, 200);
  const KvLayoutLook *l = looks.defaultLook();
  EXPECT_EQ(kvGeo(a->widget(), &c).top(), l->rootAreaVert + l->itemPaddingTop);
  EXPECT_EQ(kvGeo(a->widget(), &c).left(), l->rootAreaHorz + l->itemPaddingLeft);
  // QRect::bottom is the last row inside the box, so 1 is taken off to get the empty rows between
  // the two. If the paddings were 0, a box ending at row 21 and the next starting at 23 would
  // leave 1, the item offset.
  EXPECT_EQ(kvGeo(b->widget(), &c).top() - kvGeo(a->widget(), &c).bottom() - 1,
            l->itemPaddingBottom + l->itemOffset + l->itemPaddingTop);
  // The row look pads items left and right.
  a->setLook(looks.row());
  QApplication::processEvents();
  // The root area still comes from the control's default look and the 2 from the row look's left
  // padding, giving 1 + 2 = 3.
  EXPECT_EQ(kvGeo(a->widget(), &c).left(), l->rootAreaHorz + 2);
  // A group takes its colour from its look unless it has its own.
  KvLayoutGroup *g = c.root()->addGroup();
  g->setLook(looks.find(QStringLiteral("dxlslaf_dxlslafRow")));
  g->addControl(new KvTestBox);
  QApplication::processEvents();
  const QImage img = g->widget()->grab().toImage();
  // Samples the middle of the third row from the bottom, away from the caption and the outer edge,
  // where the group's background shows.
  EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() - 3), QColor(0xE0, 0xE4, 0xE8));
  g->setColor(QColor(10, 20, 30));
  // No event processing is needed first, because grab renders the widget directly in its current
  // state.
  const QImage img2 = g->widget()->grab().toImage();
  EXPECT_EQ(img2.pixelColor(img2.width() / 2, img2.height() - 3), QColor(10, 20, 30));
}

TEST(KvGroupBox, PaintedCaptionAndPanel) {
  KvGroupBox box;
  box.setCaption(QStringLiteral("Parametry"));
  kvShowFixed(&box, 300, 200);
  const int dpi = box.logicalDpiY();
  // The caption strip is 23 pixels at 96 dpi and scales with the screen: at 120 dpi it is 28.75,
  // rounded to 29.
  EXPECT_EQ(box.panel()->y(), qRound(23.0 * dpi / 96.0));
  EXPECT_EQ(box.panel()->x(), 1);
  // One pixel is left free at each side: 300 - 2 = 298.
  EXPECT_EQ(box.panel()->width(), 298);
  EXPECT_EQ(box.panel()->objectName(), QStringLiteral("PANEL"));
  const QImage img = box.grab().toImage();
  // Halfway across the 300 pixel box, on the row that the box itself reports for its rule.
  EXPECT_EQ(img.pixelColor(150, box.ruleY()), KvGroupBox::ruleColor());
  EXPECT_EQ(img.pixelColor(2, 2), KvGroupBox::faceColor());
  box.setShowCaption(false);
  QApplication::processEvents();
  EXPECT_EQ(box.panel()->y(), 0);
}
