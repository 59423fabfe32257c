// Faults found using the layout control as a page does: sizes set after the first
// relayout, stored layouts in the settings tree, locked groups on restore.
#include "KvLayoutTestPage.h"
#include "KvLayoutTestUtil.h"

#include "platform/os/KvSettings.h"
#include "platform/widgets/layout/KvLayoutSettingsStorage.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One 50 by 20 box in a group, already shown at 400 by 300 when the constructor returns, so every
// size a test sets afterwards arrives late. The pointers refer to objects inside the control's
// tree and are not deleted here.
struct SizedPage {
  KvLayoutControl control;
  KvLayoutControlItem *item = nullptr;
  KvLayoutGroup *group = nullptr;
  KvTestBox *box = nullptr;
  SizedPage() {
    control.beginUpdate();
    group = control.root()->addGroup(QStringLiteral("grupa"));
    box = new KvTestBox(50, 20);
    item = group->addControl(box, {}, QStringLiteral("pole"));
    // Left alignment keeps the box at its own 50 pixels and makes a set width exact; for a client
    // item the width would be only a minimum.
    item->setAlignHorz(KvAlignHorz::Left);
    control.endUpdate();
    kvShowFixed(&control, 400, 300);
  }
  // The second round handles events that the first round's handlers posted, such as a parent's
  // layout request that follows a child's.
  void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
  }
};

TEST(KvLayoutFixes, AWidthSetAfterTheFirstRelayoutReachesTheWidget) {
  SizedPage p;
  EXPECT_EQ(p.box->width(), 50);
  p.item->setWidth(120);
  p.settle();
  EXPECT_EQ(p.box->width(), 120);
  p.item->setWidth(80);
  p.settle();
  // Shrinking from 120 to 80 shows that the earlier width does not stay behind as a minimum.
  EXPECT_EQ(p.box->width(), 80);
  // Back to 0: no fixed size any more, the control's own size again.
  p.item->setWidth(0);
  p.settle();
  // QWIDGETSIZE_MAX is Qt's default maximum, so this checks that the constraint itself is lifted,
  // not just that the box happens to be 50 wide.
  EXPECT_EQ(p.box->maximumWidth(), QWIDGETSIZE_MAX);
  EXPECT_EQ(p.box->minimumWidth(), 0);
  EXPECT_EQ(p.box->width(), 50);
}

TEST(KvLayoutFixes, AHeightSetAfterTheFirstRelayoutReachesTheWidget) {
  SizedPage p;
  p.item->setHeight(60);
  p.settle();
  EXPECT_EQ(p.box->height(), 60);
  p.item->setHeight(0);
  p.settle();
  EXPECT_EQ(p.box->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_EQ(p.box->height(), 20);
}

TEST(KvLayoutFixes, AGroupWidthSetLaterReachesItsFrame) {
  SizedPage p;
  p.group->setAlignHorz(KvAlignHorz::Left);
  p.group->setWidth(200);
  p.settle();
  EXPECT_EQ(p.group->widget()->width(), 200);
  p.group->setWidth(0);
  p.settle();
  EXPECT_EQ(p.group->widget()->maximumWidth(), QWIDGETSIZE_MAX);
  // The frame's natural width depends on its content and margins, so the test asks only that it
  // drops below the 200 set before.
  EXPECT_LT(p.group->widget()->width(), 200);
}

TEST(KvLayoutFixes, RestoringAStoredWidthResizesTheWidget) {
  SizedPage p;
  QVariantMap stored = p.control.storeLayout();
  const QString key = p.control.storeKey() + QStringLiteral("/pole/Width");
  // Without this check a wrong key would go unnoticed here, because operator[] below adds a
  // missing entry instead of failing.
  ASSERT_TRUE(stored.contains(key));
  stored[key] = 140;
  ASSERT_TRUE(p.control.restoreLayout(stored));
  p.settle();
  EXPECT_EQ(p.box->width(), 140);
}

TEST(KvLayoutFixes, RestoringKeepsLockedGroupsAsDesigned) {
  KvLayoutTestPage page;
  page.row->setLocked(true);
  kvShowFixed(&page.control, 520, 420);
  QVariantMap stored = page.control.storeLayout();
  const QString prefix = page.control.storeKey() + QLatin1Char('/');
  // A layout stored before the group was locked: a button taken out of it,
  // the others reordered, and a field moved into it.
  stored[prefix + QStringLiteral("btPomoc/Parent")] = QStringLiteral("grDane");
  // The two indexes are swapped against the design, where btZapisz is 0 and btAnuluj is 1.
  stored[prefix + QStringLiteral("btZapisz/Index")] = 1;
  stored[prefix + QStringLiteral("btAnuluj/Index")] = 0;
  stored[prefix + QStringLiteral("edKod/Parent")] = QStringLiteral("grPrzyciski");
  // The restore still reports success; the entries that touch the locked group are passed over,
  // and edKod stays in its form.
  ASSERT_TRUE(page.control.restoreLayout(stored));
  QApplication::processEvents();
  ASSERT_EQ(page.row->count(), 3);
  EXPECT_EQ(page.row->item(0)->name(), "btZapisz");
  EXPECT_EQ(page.row->item(1)->name(), "btAnuluj");
  EXPECT_EQ(page.row->item(2)->name(), "btPomoc");
  EXPECT_EQ(page.control.findItem(QStringLiteral("edKod"))->parentGroup(), page.form);
  // What the user sees: the buttons still in one row, left to right as designed.
  auto *save = page.row->item(0)->widget();
  auto *cancel = page.row->item(1)->widget();
  EXPECT_LT(kvGeo(save, &page.control).x(), kvGeo(cancel, &page.control).x());
}

TEST(KvLayoutFixes, StoredLayoutsLiveInTheSettingsTree) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  KvSettings settings(dir.filePath(QStringLiteral("Kavrin.ini")));
  const QString path = QStringLiteral("Forms\\Kontrahent\\{6A1E0C55-2A5B-4C1D-9E1F-0123456789AB}\\Layout");
  KvLayoutTestPage a;
  a.sheet1->setWidth(333);
  {
    KvLayoutSettingsStorage st(settings, path);
    EXPECT_FALSE(st.exists());
    a.control.storeTo(st);
    EXPECT_TRUE(st.exists());
  }
  // The second KvSettings reads the same file, so the values have to be written out before it is
  // created.
  ASSERT_TRUE(settings.sync());
  KvSettings reread(dir.filePath(QStringLiteral("Kavrin.ini")));
  EXPECT_TRUE(reread.keyExists(path));
  EXPECT_TRUE(reread.keyExists(path + QStringLiteral("\\dxlycLayoutControl\\grAdres")));
  KvLayoutSettingsStorage st(reread, path);
  KvLayoutTestPage b;
  EXPECT_TRUE(b.control.restoreFrom(st));
  EXPECT_EQ(b.sheet1->width(), 333);
  // Writing replaces what was stored; clearing removes the key.
  b.sheet1->setWidth(0);
  // The key still holds 333 at this point, so the 0 read by the next page can come only from an
  // overwrite.
  b.control.storeTo(st);
  KvLayoutTestPage c;
  EXPECT_TRUE(c.control.restoreFrom(st));
  EXPECT_EQ(c.sheet1->width(), 0);
  st.clear();
  EXPECT_FALSE(reread.keyExists(path));
  KvLayoutTestPage d;
  EXPECT_FALSE(d.control.restoreFrom(st));
}

}  // namespace
