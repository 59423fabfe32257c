/*
 * Drives the designer's menu tab through its tree and checks that the menu model and the tree stay
 * in step. Each test builds its menu objects under the fixture's module, calls open(), selects a
 * tree node and then adds, deletes, moves or drops. The tab acts on the current tree node, so the
 * selection has to come before each command. The form's WholeSchemaModified flag shows whether a
 * command counted as a change.
 */
#include "DesignerFixture.h"

#include "designer/KvDesignerMenuTab.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "support/KvQStringPrinter.h"

#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

namespace {

class MenuTabTest : public DesignerTest {
 protected:
  // Compares the text exactly, so "Strona" and "strona" are two different entries. Gives null when
  // no entry matches, which callers check before using the action.
  QAction* addEntry(const QString& caption) {
    for (QAction* a : form->AddMenu()->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }
  QStringList childCaptions(QTreeWidgetItem* node) {
    QStringList r;
    for (int i = 0; i < node->childCount(); ++i) r << node->child(i)->text(0);
    return r;
  }
};

TEST_P(MenuTabTest, AddsBelowTheFocusedNodeAndOffersTheInertEntriesDisabled) {
  open();
  auto* dock = form->findChild<QDockWidget*>("dxdpGUI");
  ASSERT_TRUE(dock);
  EXPECT_EQ(dock->windowTitle(), "Moduły");
  QTreeWidgetItem* root = form->MenuTree()->topLevelItem(0);
  // The new module is expected below this node, so the root must be current before the entry is
  // triggered.
  form->MenuTree()->setCurrentItem(root);
  for (const char* caption : {"Strona", "strona", "Raport"}) {
    QAction* a = addEntry(QString::fromUtf8(caption));
    ASSERT_TRUE(a) << caption;
    EXPECT_TRUE(a->isEnabled());
  }
  for (const char* caption : {"panel", "komenda", "relacja", "źródło danych", "Zmienna"}) {
    QAction* a = addEntry(QString::fromUtf8(caption));
    ASSERT_TRUE(a) << caption;
    EXPECT_FALSE(a->isEnabled()) << caption;
  }
  // The old count is also the index of the module about to be added, which is how GetChild(before)
  // finds it.
  const int before = GUIMenuApp()->GetCount();
  addEntry("Moduł")->trigger();
  EXPECT_EQ(GUIMenuApp()->GetCount(), before + 1);
  EXPECT_TRUE(qobject_cast<TKvGUIMenuModule*>(GUIMenuApp()->GetChild(before)));
  EXPECT_EQ(root->child(root->childCount() - 1)->text(0), "Moduł");
  EXPECT_TRUE(form->WholeSchemaModified());
}

TEST_P(MenuTabTest, DeleteFreesTheSubtreeAndIsDisabledOnTheRoot) {
  auto* toolbar = new TKvGUIMenuToolbar(module);
  toolbar->SetCaption(QStringLiteral("Kartoteki"));
  module->Add(toolbar);
  auto* page = new TKvGUIMenuPage(toolbar);
  page->SetCaption(QStringLiteral("Kontrahenci"));
  toolbar->Add(page);
  // A QPointer turns null when its object is destroyed, so these two show that the whole subtree
  // was freed and not just detached from the module.
  QPointer<QObject> toolbarAlive(toolbar), pageAlive(page);
  open();
  KvDesignerMenuTab* tab = form->MenuTab();
  QTreeWidgetItem* root = form->MenuTree()->topLevelItem(0);
  form->MenuTree()->setCurrentItem(root);
  EXPECT_FALSE(tab->Action("actModulesDelItem")->Enabled());
  // Called directly, past the disabled action: on the root it must return without even asking.
  tab->Delete();
  EXPECT_TRUE(scope.ui().texts().isEmpty());

  QTreeWidgetItem* moduleNode = root->child(0);
  form->MenuTree()->setCurrentItem(moduleNode->child(0));
  EXPECT_TRUE(tab->Action("actModulesDelItem")->Enabled());
  // Answers are queued before the call that asks. With No the toolbar stays, so the same node is
  // still selected for the second attempt, which gets Yes.
  scope.ui().answer(mbNo);
  tab->Delete();
  EXPECT_EQ(module->GetCount(), 1);
  scope.ui().answer(mbYes);
  tab->Delete();
  EXPECT_EQ(scope.ui().texts().last(), "Czy usunąć węzeł wraz z \"dziećmi\"?");
  EXPECT_EQ(module->GetCount(), 0);
  EXPECT_EQ(moduleNode->childCount(), 0);
  EXPECT_TRUE(toolbarAlive.isNull());
  EXPECT_TRUE(pageAlive.isNull());
  EXPECT_TRUE(form->WholeSchemaModified());
}

TEST_P(MenuTabTest, MovesChangeNothingAtTheEnds) {
  for (const char* caption : {"A", "B", "C"}) {
    auto* t = new TKvGUIMenuToolbar(module);
    t->SetCaption(QString::fromLatin1(caption));
    module->Add(t);
  }
  open();
  KvDesignerMenuTab* tab = form->MenuTab();
  QTreeWidgetItem* moduleNode = form->MenuTree()->topLevelItem(0)->child(0);
  form->MenuTree()->setCurrentItem(moduleNode->child(0));
  // A is already first and C already last, so neither move may change the order or set the
  // modified flag. The flag is checked before the first real move, which would set it.
  tab->Move(-1);
  form->MenuTree()->setCurrentItem(moduleNode->child(2));
  tab->Move(1);
  EXPECT_FALSE(form->WholeSchemaModified());
  EXPECT_EQ(childCaptions(moduleNode), QStringList({"A", "B", "C"}));
  form->MenuTree()->setCurrentItem(moduleNode->child(0));
  // A goes from index 0 to 1, giving B, A, C in both tree and model. The selection follows A, so
  // the next Move(1) takes it on to index 2 without selecting it again.
  tab->Move(1);
  EXPECT_EQ(childCaptions(moduleNode), QStringList({"B", "A", "C"}));
  EXPECT_EQ(module->GetChild(0)->Caption(), "B");
  EXPECT_EQ(module->GetChild(1)->Caption(), "A");
  EXPECT_EQ(form->MenuTree()->currentItem()->text(0), "A");
  tab->Move(1);
  EXPECT_EQ(module->GetChild(2)->Caption(), "A");
  EXPECT_TRUE(form->WholeSchemaModified());
}

TEST_P(MenuTabTest, DragCopiesOnlyWhereTheTargetTakesTheNode) {
  auto* toolbar = new TKvGUIMenuToolbar(module);
  toolbar->SetCaption(QStringLiteral("Kartoteki"));
  module->Add(toolbar);
  auto* page = new TKvGUIMenuPage(toolbar);
  page->SetCaption(QStringLiteral("Kontrahenci"));
  // Disabled on purpose: the flag decides the grey text in the tree and must also be carried over
  // to the copy.
  page->SetEnabled(false);
  toolbar->Add(page);
  auto* other = new TKvGUIMenuToolbar(module);
  other->SetCaption(QStringLiteral("Inne"));
  module->Add(other);
  open();
  KvDesignerMenuTab* tab = form->MenuTab();
  QTreeWidgetItem* moduleNode = form->MenuTree()->topLevelItem(0)->child(0);
  QTreeWidgetItem* otherNode = moduleNode->child(1);
  // A disabled entry is grey.
  EXPECT_EQ(moduleNode->child(0)->child(0)->foreground(0).color(), QColor(128, 128, 128));
  // A module takes no page: refused.
  EXPECT_FALSE(KvDesignerMenuTab::CanDrop(page, module));
  // DropCopy refuses by itself as well, returning null and leaving the module with its two
  // toolbars.
  EXPECT_EQ(tab->DropCopy(page, moduleNode), nullptr);
  EXPECT_EQ(module->GetCount(), 2);
  // A toolbar takes it: a copy as its last child, the dragged one stays.
  ASSERT_TRUE(KvDesignerMenuTab::CanDrop(page, other));
  TKvGUIMenuCompositeBase* copy = tab->DropCopy(page, otherNode);
  ASSERT_TRUE(copy);
  // A drop copies and does not move: the new object differs from the dragged page, which stays
  // first in its own toolbar.
  EXPECT_NE(copy, page);
  EXPECT_EQ(other->GetChild(other->GetCount() - 1), copy);
  EXPECT_EQ(copy->Caption(), "Kontrahenci");
  EXPECT_FALSE(copy->Enabled());
  EXPECT_EQ(toolbar->GetChild(0), page);
  EXPECT_EQ(otherNode->child(otherNode->childCount() - 1)->text(0), "Kontrahenci");
  EXPECT_TRUE(otherNode->isExpanded());
}

// TEST_P bodies run only once their suite is instantiated, so this line has to stay.
KV_BOTH_FLAVOURS(MenuTabTest);

}  // namespace
