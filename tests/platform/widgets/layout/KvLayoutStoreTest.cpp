/*
 * Checks that a KvLayoutControl can save the user's arrangement of a page and put it back, and
 * that the customize window edits that arrangement. The round trips share one pattern: arrange()
 * rearranges a first KvLayoutTestPage, its layout is stored as a map, bytes, storage object or
 * settings key, a freshly built page restores it, and expectArranged() checks the result. Other
 * tests feed in layouts that do not match the page or are not layouts at all, and compare stored
 * maps to see what changed. The customize tests drive moves, hiding, drops and undo through the
 * window's own methods instead of through mouse events.
 */
#include "KvLayoutTestPage.h"
#include "KvLayoutTestUtil.h"

#include "platform/widgets/layout/KvLayoutCustomizeWindow.h"
#include "platform/widgets/layout/KvLayoutSettingsStorage.h"
#include "platform/widgets/layout/KvLayoutStorage.h"

#include "platform/os/KvSettings.h"
#include <QtCore/QTemporaryDir>

#include <QtGui/QAction>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The user's arrangement used by the round trips below.
void arrange(KvLayoutTestPage &p) {
  // Moving edNip to index 0 of sheet1 and btPomoc to index 0 of the row pushes the items already
  // there back by one, so btZapisz ends at index 1. The ASSERT macros leave only this helper when
  // they fail; the calling test goes on.
  KvLayoutControl &c = p.control;
  ASSERT_TRUE(c.moveItem(c.findItem(QStringLiteral("edNip")), p.sheet1, 0));
  ASSERT_TRUE(c.moveItem(c.findItem(QStringLiteral("btPomoc")), p.row, 0));
  c.findItem(QStringLiteral("edKod"))->setVisible(false);
  // Item 1 of the split group is the splitter between meLista and meUwagi. Dragging it by 30
  // widens meLista from the 120 set by the page to 150, the width expectArranged() looks for.
  static_cast<KvLayoutSplitterItem *>(p.split->item(1))->dragBy(30);
  p.form->setExpanded(false);
  p.tabs->setActiveTabIndex(1);
  // An unnamed item moves too: the separator goes to the end of the page.
  ASSERT_TRUE(c.moveItem(c.root()->item(1), c.root(), -1));
}

// Must mirror arrange() step by step: a change in one needs the matching change in the other.
// btAnuluj is left out of the checks because one of the callers deletes it before restoring.
void expectArranged(KvLayoutTestPage &p) {
  KvLayoutControl &c = p.control;
  KvLayoutItem *nip = c.findItem(QStringLiteral("edNip"));
  EXPECT_EQ(nip->parentGroup(), p.sheet1);
  EXPECT_EQ(nip->index(), 0);
  EXPECT_EQ(c.findItem(QStringLiteral("btPomoc"))->index(), 0);
  EXPECT_EQ(c.findItem(QStringLiteral("btZapisz"))->index(), 1);
  EXPECT_FALSE(c.findItem(QStringLiteral("edKod"))->isVisible());
  EXPECT_EQ(c.findItem(QStringLiteral("meLista"))->width(), 150);
  EXPECT_FALSE(p.form->isExpanded());
  EXPECT_EQ(p.tabs->activeTabIndex(), 1);
  EXPECT_EQ(c.root()->item(c.root()->count() - 1)->kind(), KvLayoutItem::Kind::Separator);
  // The item tree and the widget tree have to agree: after the move the editor itself must sit
  // somewhere below the frame of sheet1, not just be listed under that group.
  EXPECT_TRUE(p.sheet1->frame()->isAncestorOf(nip->widget()));
}

}  // namespace

// Takes the same arrangement through three carriers, each restored into its own new page, so no
// page can pass on state left from an earlier restore.
TEST(KvLayoutStore, RoundTripThroughMapBytesAndStorage) {
  KvLayoutTestPage a;
  arrange(a);
  const QVariantMap stored = a.control.storeLayout();
  // Keys start with the control's object name, then hold either a value of the whole layout, such
  // as Items, or an item name and a property. The moved edNip therefore records grAdres, the name
  // of sheet1, as its Parent.
  EXPECT_TRUE(stored.contains(QStringLiteral("dxlycLayoutControl/Items")));
  EXPECT_EQ(stored.value(QStringLiteral("dxlycLayoutControl/edNip/Parent")).toString(), QStringLiteral("grAdres"));

  KvLayoutTestPage b;
  EXPECT_TRUE(b.control.restoreLayout(stored));
  expectArranged(b);
  // Storing the restored page again must give an equal map, which also covers properties that
  // expectArranged() does not look at.
  EXPECT_EQ(b.control.storeLayout(), stored);

  KvLayoutTestPage c;
  EXPECT_TRUE(c.control.restoreLayoutBytes(a.control.saveLayoutBytes()));
  expectArranged(c);

  KvLayoutMapStorage storage;
  a.control.storeTo(storage);
  KvLayoutTestPage d;
  // Read after the page is built, so that layouts done during construction are not counted.
  // However many items the restore moves, the counter may rise by one only.
  const int before = d.control.relayoutCount();
  EXPECT_TRUE(d.control.restoreFrom(storage));
  EXPECT_EQ(d.control.relayoutCount(), before + 1) << "a restore is one batch";
  expectArranged(d);
}

TEST(KvLayoutStore, ToleratesMissingAndExtraItems) {
  KvLayoutTestPage a;
  arrange(a);
  const QVariantMap stored = a.control.storeLayout();

  // The page changed since: one item is gone, one is new.
  KvLayoutTestPage b;
  b.control.beginUpdate();
  delete b.control.findItem(QStringLiteral("btAnuluj"));
  KvLayoutItem *extra = b.form->addControl(new QLineEdit, QStringLiteral("REGON:"), QStringLiteral("edRegon"));
  // Keeps the pointer to edKod from before the restore. Comparing it later shows that a restore
  // rearranges the existing item objects and does not replace them, so pointers held by a page
  // stay valid.
  KvLayoutItem *first = b.form->item(0);
  b.control.endUpdate();
  EXPECT_TRUE(b.control.restoreLayout(stored));
  expectArranged(b);
  EXPECT_EQ(extra->parentGroup(), b.form);
  EXPECT_TRUE(extra->isVisible());
  EXPECT_EQ(first, b.control.findItem(QStringLiteral("edKod")));
  EXPECT_EQ(b.form->item(b.form->count() - 1), extra) << "an item the layout does not know keeps its place";
}

TEST(KvLayoutStore, RefusesDataThatIsNoLayout) {
  KvLayoutTestPage p;
  const QVariantMap before = p.control.storeLayout();
  EXPECT_FALSE(p.control.restoreLayoutBytes(QByteArrayLiteral("not a layout")));
  // A well-formed JSON array still has to be refused, so being parseable is not enough. The empty
  // map below is refused too.
  EXPECT_FALSE(p.control.restoreLayoutBytes(QByteArrayLiteral("[1,2]")));
  EXPECT_FALSE(p.control.restoreLayout({}));
  QVariantMap wrongVersion = before;
  // Every other entry stays good, so the version number alone must make the restore fail.
  wrongVersion.insert(QStringLiteral("dxlycLayoutControl/Version"), 99);
  EXPECT_FALSE(p.control.restoreLayout(wrongVersion));
  // A layout stored under another key is not this control's.
  p.control.setStoreKey(QStringLiteral("Inny"));
  EXPECT_FALSE(p.control.restoreLayout(before));
  // Clearing the key brings back the object name as the prefix, which the next restore needs
  // because its keys begin with dxlycLayoutControl.
  p.control.setStoreKey({});
  // A stored parent that would put a group inside itself is skipped.
  QVariantMap loop = before;
  // grAdres is a sheet of grZakladki, so this parent would close a cycle. Only that entry is
  // dropped: the restore still returns true and the tabs stay under the root.
  loop.insert(QStringLiteral("dxlycLayoutControl/grZakladki/Parent"), QStringLiteral("grAdres"));
  EXPECT_TRUE(p.control.restoreLayout(loop));
  EXPECT_EQ(p.tabs->parentGroup(), p.control.root());
  EXPECT_EQ(p.control.storeLayout(), before);
}

TEST(KvLayoutCustomize, MovesHidesShowsAndUndoes) {
  KvLayoutTestPage p;
  KvLayoutControl &c = p.control;
  // Both settings are made before customizing starts. The lock keeps the row's buttons out of the
  // tree and refuses drops into the row, while setItemVisibility lets sheet1 be hidden.
  p.row->setLocked(true);
  p.sheet1->setItemVisibility(true);
  c.setCustomizing(true);
  KvLayoutCustomizeWindow *w = c.customizeWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->nodeOf(c.findItem(QStringLiteral("edNazwa"))), nullptr);
  EXPECT_NE(w->nodeOf(p.row), nullptr);
  EXPECT_EQ(w->nodeOf(c.findItem(QStringLiteral("btZapisz"))), nullptr) << "children of a locked group stay out";
  // Snapshot of the layout before any edit; undoing everything must lead back to exactly this map.
  const QVariantMap designed = c.storeLayout();

  KvLayoutItem *nazwa = c.findItem(QStringLiteral("edNazwa"));
  EXPECT_TRUE(w->moveItem(nazwa, p.sheet2, 0));
  EXPECT_EQ(nazwa->parentGroup(), p.sheet2);
  EXPECT_EQ(w->nodeOf(nazwa)->parent(), w->nodeOf(p.sheet2));
  EXPECT_FALSE(w->moveItem(c.findItem(QStringLiteral("edKod")), p.row, 0));

  EXPECT_FALSE(w->hideItem(p.form)) << "a group hides only when it allows it";
  EXPECT_TRUE(w->hideItem(p.sheet1));
  EXPECT_TRUE(w->hideItem(c.findItem(QStringLiteral("edKod"))));
  // The two entries are sheet1 and edKod. A hidden item changes places: it leaves the tree and
  // appears in this list.
  EXPECT_EQ(w->hiddenList()->count(), 2);
  EXPECT_EQ(w->nodeOf(p.sheet1), nullptr);
  EXPECT_TRUE(c.isModified());

  EXPECT_TRUE(w->showItem(p.sheet1));
  EXPECT_TRUE(p.sheet1->isVisible());
  // Four edits succeeded: moving edNazwa, hiding sheet1, hiding edKod and showing sheet1. The
  // first undo takes back the showing, and the next three empty the stack. The refused move and
  // the refused hide must not have added steps of their own.
  w->undo();
  EXPECT_FALSE(p.sheet1->isVisible());
  w->undo();
  w->undo();
  w->undo();
  EXPECT_FALSE(w->canUndo());
  EXPECT_EQ(c.storeLayout(), designed);
  // Redo starts with the oldest undone step, which is the move of edNazwa to sheet2.
  w->redo();
  EXPECT_EQ(nazwa->parentGroup(), p.sheet2);

  // "Widoczne" acts on exactly one group that allows it.
  w->tree()->clearSelection();
  w->nodeOf(p.sheet1)->setSelected(true);
  EXPECT_TRUE(w->visibleAction()->isEnabled());
  EXPECT_TRUE(w->visibleAction()->isChecked());
  w->visibleAction()->trigger();
  EXPECT_FALSE(p.sheet1->isVisible());
  w->nodeOf(p.sheet2)->setSelected(true);
  w->nodeOf(p.form)->setSelected(true);
  EXPECT_FALSE(w->visibleAction()->isEnabled());

  c.setCustomizing(false);
  EXPECT_EQ(c.customizeWindow(), nullptr);
}

TEST(KvLayoutCustomize, DropsLikeTheTreeReportsThem) {
  KvLayoutTestPage p;
  KvLayoutControl &c = p.control;
  c.setCustomizing(true);
  KvLayoutCustomizeWindow *w = c.customizeWindow();
  using P = KvLayoutCustomizeWindow::DropPosition;
  // The form starts as edKod 0, edNazwa 1, edNip 2. Taking edKod out shifts the others down, so
  // dropping it below edNip gives edNazwa 0, edNip 1, edKod 2.
  KvLayoutItem *kod = c.findItem(QStringLiteral("edKod"));
  KvLayoutItem *nip = c.findItem(QStringLiteral("edNip"));
  // Below a later sibling: after it.
  EXPECT_TRUE(w->dropItem(kod, nip, P::Below));
  EXPECT_EQ(kod->index(), 2);
  EXPECT_EQ(nip->index(), 1);
  // Above an earlier sibling: before it.
  EXPECT_TRUE(w->dropItem(kod, c.findItem(QStringLiteral("edNazwa")), P::Above));
  EXPECT_EQ(kod->index(), 0);
  // On a group: at its end; on an item of another group: at that item's place.
  EXPECT_TRUE(w->dropItem(kod, p.sheet1, P::OnItem));
  EXPECT_EQ(kod->parentGroup(), p.sheet1);
  // sheet1 held two editors, so edKod arrives at index 2 of three.
  EXPECT_EQ(kod->index(), p.sheet1->count() - 1);
  EXPECT_TRUE(w->dropItem(nip, c.findItem(QStringLiteral("edUlica")), P::OnItem));
  EXPECT_EQ(nip->parentGroup(), p.sheet1);
  EXPECT_EQ(nip->index(), 0);
  // On the empty area: at the end of the page.
  EXPECT_TRUE(w->dropItem(p.row, nullptr, P::OnEmptyArea));
  EXPECT_EQ(c.root()->item(c.root()->count() - 1), p.row);
  EXPECT_FALSE(w->dropItem(p.tabs, p.sheet1, P::OnItem)) << "into itself";
  EXPECT_TRUE(w->canUndo());
}

// Through the per-user settings tree, as pages keep their layouts; values come back as text.
TEST(KvLayoutStore, RoundTripThroughSettingsFile) {
  // Declared first and so destroyed last: the folder is deleted only after the settings objects
  // that use the file are gone.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("user.ini"));
  const QString path = QStringLiteral("Forms\\Kontrahent\\{GUID}\\Layout");
  KvLayoutTestPage a;
  arrange(a);
  {
    // The inner scope ends this settings object after sync(), so the one opened below has to read
    // the values from the file.
    KvSettings s(file);
    KvLayoutSettingsStorage st(s, path);
    EXPECT_FALSE(st.exists());
    a.control.storeTo(st);
    EXPECT_TRUE(st.exists());
    ASSERT_TRUE(s.sync());
  }
  KvSettings s(file);
  auto stored = s.openKey(path + QStringLiteral("\\dxlycLayoutControl"), false);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->valueExists(QStringLiteral("Items")));
  KvLayoutSettingsStorage st(s, path);
  KvLayoutTestPage b;
  EXPECT_TRUE(b.control.restoreFrom(st));
  expectArranged(b);
  // Clearing removes the stored layout, after which a restore reports false, just as it does for
  // an empty map.
  st.clear();
  EXPECT_FALSE(st.exists());
  KvLayoutTestPage c;
  EXPECT_FALSE(c.control.restoreFrom(st));
}
