/*
 * Builds small layouts, shows them at a fixed size and checks captions, group buttons, caption
 * sides, direction changes and edge dragging against the resulting widgets. Each test owns its
 * control and shares no state with the others. Items are added between beginUpdate and endUpdate,
 * and labels, frames and positions are read only after kvShowFixed. Where a later change moves
 * widgets, the event queue is run before their new geometry is compared.
 */
#include "KvLayoutTestUtil.h"

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutGroupFrame.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {
// The fixed 16 pixel width is what the caption width check relies on. QPixmap needs a running GUI
// application, so call this from a test body, not from a static initializer.
QIcon solidIcon(const QColor &c) {
  QPixmap p(16, 16);
  p.fill(c);
  return QIcon(p);
}
}  // namespace

TEST(KvLayoutCaption, AcceleratorImageAndAlignment) {
  KvLayoutControl c;
  c.setImages({solidIcon(Qt::red), solidIcon(Qt::green)});
  c.beginUpdate();
  KvLayoutItem *a = c.root()->addControl(new QLineEdit, QStringLiteral("&Nazwa:"));
  KvLayoutItem *b = c.root()->addControl(new QLineEdit, QStringLiteral("R&D:"));
  b->setCaptionShowAccelChar(false);
  KvLayoutItem *img = c.root()->addControl(new QLineEdit, QStringLiteral("Ikona:"));
  img->setCaptionImageIndex(1);
  KvLayoutItem *onlyImage = c.root()->addControl(new QLineEdit);
  onlyImage->setCaptionImageIndex(0);
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  EXPECT_EQ(a->captionLabel()->text(), QStringLiteral("&Nazwa:"));
  // A QLabel treats & as a shortcut marker only when it has a buddy, so the editor must be set for
  // the marked letter to focus it.
  EXPECT_EQ(a->captionLabel()->buddy(), a->widget());
  // With accelerators off the ampersand is literal text, and QLabel needs it doubled to draw one:
  // R&D: becomes R&&D:.
  EXPECT_EQ(b->captionLabel()->text(), QStringLiteral("R&&D:"));
  const int plain = QLabel(QStringLiteral("Ikona:")).sizeHint().width();
  // Only this group's labels: the column is as wide as its widest caption.
  int widest = 0;
  for (KvLayoutItem *it : {a, b, img, onlyImage}) widest = qMax(widest, it->captionLabel()->width());
  EXPECT_EQ(widest, img->captionLabel()->width());
  // The margin of 15 is one less than the icon width, so the check holds even with no gap between
  // image and text. If plain is 40, the hint must exceed 55.
  EXPECT_GT(img->captionLabel()->sizeHint().width(), plain + 15) << "the image comes before the text";
  ASSERT_NE(onlyImage->captionLabel(), nullptr) << "an image alone is a caption";
  EXPECT_FALSE(onlyImage->captionLabel()->isHidden());
  // The first flag drops the image and the second keeps the text. With plain at 40 the hint must
  // fall from above 55 to below 45.
  img->setCaptionVisibleElements(false, true);
  EXPECT_LT(img->captionLabel()->sizeHint().width(), plain + 5) << "the column shrinks again";
  a->setCaptionAlignHorz(KvTextAlign::Right);
  a->setCaptionAlignVert(KvTextAlignVert::Top);
  EXPECT_EQ(a->captionLabel()->alignment(), Qt::AlignRight | Qt::AlignTop);
  // A caption that appears after realization joins its row.
  KvLayoutItem *late = c.root()->addControl(new QLineEdit);
  EXPECT_EQ(late->captionLabel(), nullptr);
  late->setCaption(QStringLiteral("Później:"));
  QApplication::processEvents();
  ASSERT_NE(late->captionLabel(), nullptr);
  EXPECT_LT(kvGeo(late->captionLabel(), &c).right(), kvGeo(late->widget(), &c).left());
  // Sharing a left edge with the first editor shows that the late row uses the same caption
  // column.
  EXPECT_EQ(kvGeo(late->widget(), &c).left(), kvGeo(a->widget(), &c).left());
}

TEST(KvLayoutCaption, GroupButtonsOffsetsAndIndent) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutGroup *g = c.root()->addGroup(QStringLiteral("g"));
  g->setCaption(QStringLiteral("Grupa"));
  // The last two values of each entry are visible and enabled, as the checks on buttons 1 and 2
  // show.
  g->setButtons({{QStringLiteral("Dodaj"), {}, QStringLiteral("Dodaj wiersz"), true, true},
                 {QStringLiteral("Ukryty"), {}, {}, false, true},
                 {QStringLiteral("Usuń"), {}, {}, true, false}});
  KvLayoutItem *it = g->addControl(new KvTestBox(50, 20));
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  QList<int> clicked;
  QObject::connect(g, &KvLayoutGroup::buttonClicked, [&](int i) { clicked.append(i); });
  QToolButton *add = g->frame()->groupButton(0);
  ASSERT_NE(add, nullptr);
  // A hidden button keeps its index, so index 2 still means the third entry.
  EXPECT_TRUE(g->frame()->groupButton(1)->isHidden());
  EXPECT_FALSE(g->frame()->groupButton(2)->isEnabled());
  EXPECT_GT(kvGeo(add, g->frame()).left(), kvGeo(g->captionLabel(), g->frame()).left()) << "buttons on the right";
  add->click();
  EXPECT_EQ(clicked, (QList<int>{0}));
  g->setButtonsAlignment(KvGroupButtonsAlignment::Left);
  QApplication::processEvents();
  // The button is fetched again instead of reusing add, so the check does not depend on the old
  // widget surviving the change.
  EXPECT_LT(kvGeo(g->frame()->groupButton(0), g->frame()).left(), kvGeo(g->captionLabel(), g->frame()).left());
  g->setButtonsVisible(false);
  EXPECT_EQ(g->frame()->groupButton(0), nullptr);
  QApplication::processEvents();

  // The baseline is taken after the buttons are gone and events have run, so their removal is not
  // counted as part of the offset.
  const QRect before = kvGeo(it->widget(), g->frame());
  g->setOffsets(QMargins(10, 5, 0, 0));
  QApplication::processEvents();
  EXPECT_EQ(kvGeo(it->widget(), g->frame()).topLeft(), before.topLeft() + QPoint(10, 5));
  g->setUseIndent(false);
  QApplication::processEvents();
  // The left offset of 10 still applies, so only the loss of the indent can bring the box below
  // before.left() + 10.
  EXPECT_LT(kvGeo(it->widget(), g->frame()).left(), before.left() + 10);
}

TEST(KvLayoutCaption, DirectionChangeKeepsChildren) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutGroup *g = c.root()->addGroup(QStringLiteral("g"));
  KvLayoutGroup *a = g->addGroup(QStringLiteral("a"));
  a->setCaption(QStringLiteral("A"));
  KvLayoutItem *ea = a->addControl(new QLineEdit);
  KvLayoutGroup *b = g->addGroup(QStringLiteral("b"));
  b->setCaption(QStringLiteral("B"));
  KvLayoutItem *eb = b->addControl(new QLineEdit);
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  g->setDirection(KvLayoutDirection::Tabbed);
  ASSERT_NE(g->pageControl(), nullptr);
  EXPECT_EQ(g->pageControl()->count(), 2);
  // The existing editor must now live inside the page control. The first page is current, so only
  // its editor counts as visible.
  EXPECT_TRUE(g->pageControl()->isAncestorOf(ea->widget()));
  EXPECT_TRUE(ea->isActuallyVisible());
  EXPECT_FALSE(eb->isActuallyVisible());
  g->setDirection(KvLayoutDirection::Horizontal);
  EXPECT_EQ(g->pageControl(), nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(eb->isActuallyVisible());
  // The widget itself is checked as well as the item, because an editor from a page that was not
  // current could stay hidden after leaving the tabs.
  EXPECT_TRUE(eb->widget()->isVisible());
  EXPECT_LT(kvGeo(ea->widget(), &c).left(), kvGeo(eb->widget(), &c).left());
}

TEST(KvLayoutCaption, GroupCaptionPositions) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutGroup *left = c.root()->addGroup(QStringLiteral("left"));
  left->setCaption(QStringLiteral("Po lewej"));
  left->setCaptionLayout(KvCaptionLayout::Left);
  KvLayoutItem *a = left->addControl(new KvTestBox(50, 20));
  KvLayoutGroup *bottom = c.root()->addGroup(QStringLiteral("bottom"));
  bottom->setCaption(QStringLiteral("Pod spodem"));
  bottom->setCaptionLayout(KvCaptionLayout::Bottom);
  KvLayoutItem *b = bottom->addControl(new KvTestBox(50, 20));
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  // QRect::right() is left + width - 1, so a caption ending at 59 beside a box starting at 60
  // passes, while a shared pixel column fails.
  EXPECT_LT(kvGeo(left->captionLabel(), &c).right(), kvGeo(a->widget(), &c).left());
  EXPECT_GT(kvGeo(bottom->captionLabel(), &c).top(), kvGeo(b->widget(), &c).bottom());
}

TEST(KvLayoutCaption, SizableGroupFollowsTheGrip) {
  KvLayoutControl c;
  c.beginUpdate();
  KvLayoutGroup *g = c.root()->addGroup(QStringLiteral("g"));
  g->setAlignHorz(KvAlignHorz::Left);
  g->setSizable(true, false);
  g->addControl(new KvTestBox(50, 20));
  c.endUpdate();
  kvShowFixed(&c, 400, 300);
  QWidget *f = g->widget();
  const int w0 = f->width();
  // Two pixels inside the right edge: for a width of 60 this is x = 58, where the last pixel is
  // 59.
  const QPointF grip(w0 - 2, f->height() / 2);
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
  // The buttons argument is the state after the event, hence NoButton on release.
  auto send = [&](QEvent::Type t, QPointF local, Qt::MouseButtons buttons) {
    QMouseEvent ev(t, local, f->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(f, &ev);
  };
  send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  send(QEvent::MouseMove, grip + QPointF(30, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, grip + QPointF(30, 0), Qt::NoButton);
  QApplication::processEvents();
  // The drag distance is added to the starting width: 60 becomes 90. Both the item and its frame
  // must agree.
  EXPECT_EQ(g->width(), w0 + 30);
  EXPECT_EQ(f->width(), w0 + 30);
  EXPECT_TRUE(c.isModified());
  // Not sizable: the edge does nothing.
  g->setSizable(false, false);
  // The edge is computed again because the frame is now 30 wider. The old grip point would lie
  // well inside it and prove nothing.
  const QPointF edge(f->width() - 2, f->height() / 2);
  send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
  send(QEvent::MouseMove, edge + QPointF(30, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, edge + QPointF(30, 0), Qt::NoButton);
  EXPECT_EQ(g->width(), w0 + 30);
}
