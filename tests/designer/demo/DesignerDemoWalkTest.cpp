// The designer walked on the demo application as its developer walks it: the
// program's start-up as DEMO on the demo database, Ctrl+Shift+F11 in the main
// window, the designer's tabs, the demo menu in its tree and the demo's style
// in "Style", and closing it unchanged without a question.

#include "KvDemoStartFixture.h"
#include "KvShellTestSupport.h"

#include "designer/KvSchemaDesigner.h"
#include "designer/KvDesignerMenuTab.h"
#include "designer/KvDesignerPagesTab.h"
#include "designer/TKvSchemaEditorPagesPagePropertiesFrm.h"
#include "designer/TSchemaEditorForm.h"
#include "designer/widgets/KvScriptEditor.h"
#include "shell/forms/TKvCustomForm.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "shell/pages/TKvUIPage.h"
#include "KvDemoClicks.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/KvQueryRoutines.h"
#include "framework/core/session/TUser.h"
#include "framework/core/session/TkvDataModule.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "scripting/KvScripting.h"
#include "scripting/library/KvScriptDataAccess.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/startup/KvStartup.h"
#include "shell/startup/KvShellWiring.h"
#include "tools/seed/KvDemoSeed.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <functional>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

void settle() { kvDemoSettle(); }

TSchemaEditorForm* openDesigner() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TSchemaEditorForm*>(w); f && f->isVisible()) return f;
  return nullptr;
}

// The captions under a tree node, path by path ("A › B › C").
bool hasPath(QTreeWidgetItem* node, const QStringList& path) {
  if (path.isEmpty()) return true;
  for (int i = 0; i < node->childCount(); ++i)
    if (node->child(i)->text(0) == path.first() && hasPath(node->child(i), path.mid(1))) return true;
  return false;
}

class DesignerDemoWalkTest : public KvDemoStartFixture {
 protected:
  void SetUp() override {
    KvDemoStartFixture::SetUp();
    TkvMainForm::SetSchemaDesignerOpener(&KvOpenSchemaDesigner);
  }
};

TEST_F(DesignerDemoWalkTest, CtrlShiftF11OpensTheDesignerOnTheDemoAndClosingUnchangedAsksNothing) {
  TkvMainForm* form = start();
  ASSERT_NE(form, nullptr) << scope.ui().texts().join('|').toStdString();
  showAndWalk(form, [&] {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TSchemaEditorForm* d = openDesigner();
      if (!d) return;
      poll.stop();
      QStringList tabs;
      for (int i = 0; i < d->PageControl()->count(); ++i) tabs << d->PageControl()->tabText(i);
      EXPECT_EQ(tabs, QStringList({"GUI", "Strony", "Źródła danych", "Słownik kolumn", "Zmienne", "Lookup'y", "Style",
                                   "Globalny skrypt", "Historia zmian schematu"}));
      EXPECT_TRUE(SchemaInstance()->IsDesigning());
      QTreeWidgetItem* root = d->MenuTree()->topLevelItem(0);
      EXPECT_TRUE(root && hasPath(root, {"Sprzedaż", "Kartoteki", "Kontrahenci"}));
      // The demo's custom window class is offered by the menu tab.
      QStringList offered;
      for (QAction* a : d->AddMenu()->actions()) offered << a->text();
      EXPECT_TRUE(offered.contains("Uprawnienia")) << offered.join('|').toStdString();
      // The style of the contractors' name column is listed in "Style".
      d->PageControl()->setCurrentIndex(TSchemaEditorForm::tabStyles);
      QStringList styles;
      for (int i = 0; i < d->StylesList()->count(); ++i) styles << d->StylesList()->item(i)->text();
      EXPECT_TRUE(styles.contains(QStringLiteral("Wyróżnienie"))) << styles.join('|').toStdString();
      EXPECT_TRUE(d->StylesList()->isVisible());
      scope.ui().clear();
      d->setModalResult(mrCancel);  // closing unchanged
      seen = true;
    });
    poll.start();
    form->activateWindow();
    QTest::keyClick(form, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    for (int i = 0; i < 500 && !seen; ++i) QTest::qWait(20);
    poll.stop();
    settle();
    EXPECT_TRUE(seen) << "the designer did not open: " << scope.ui().texts().join('|').toStdString();
    EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join('|').toStdString();
    EXPECT_FALSE(SchemaInstance()->IsDesigning());
    EXPECT_EQ(openDesigner(), nullptr);
  });
}

}  // namespace

namespace {

QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& text) {
  QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
  for (int c = 1; found.isEmpty() && c < tree->columnCount(); ++c)
    found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, c);
  return found.isEmpty() ? nullptr : found.first();
}

template <class W>
W* visibleTopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<W*>(w); f && f->isVisible()) return f;
  return nullptr;
}

// Runs `step` inside the modal loop of the next visible top-level window of
// class W, once it shows, and sets `seen`.
template <class W>
void whenShown(const std::function<void(W*)>& step, bool& seen) {
  auto* poll = new QTimer();
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, step, &seen] {
    W* w = visibleTopLevel<W>();
    if (!w) return;
    poll->stop();
    poll->deleteLater();
    seen = true;
    step(w);
  });
  poll->start();
}

}  // namespace

// The developer's road: a script error in KONTRAHENCI marked and mended, the
// page saved to the database; a menu entry for PRODUKTY added under
// "Kartoteki" and the whole schema saved; the program reloads its menu as at
// start-up and the new entry opens the page.
TEST_F(DesignerDemoWalkTest, AScriptMendedAndAMenuEntryAddedInTheDesignerReachTheRunningProgram) {
  TkvMainForm* form = start();
  ASSERT_NE(form, nullptr) << scope.ui().texts().join('|').toStdString();
  const QString fixedScript = QStringLiteral("var Licznik: Integer;\n\nbegin\n  Licznik := 1;\nend.");
  showAndWalk(form, [&] {
    bool designerSeen = false, windowSeen = false;
    whenShown<TSchemaEditorForm>(
        [&](TSchemaEditorForm* d) {
          auto road = [&] {
            d->PageControl()->setCurrentIndex(TSchemaEditorForm::tabPages);
            d->PagesTab()->LoadAllPages();
            QTreeWidgetItem* node = findNode(d->PagesTree(), QStringLiteral("KONTRAHENCI"));
            ASSERT_NE(node, nullptr);
            d->PagesTree()->setCurrentItem(node);
            whenShown<TKvSchemaEditorPagesPagePropertiesFrm>(
                [&](TKvSchemaEditorPagesPagePropertiesFrm* w) {
                  KvScriptEditor* memo = w->CodeMemo();
                  memo->setPlainText(QStringLiteral("begin\n  Licznik := 1;\nend."));
                  scope.ui().clear();
                  w->actCompile()->trigger();
                  EXPECT_TRUE(scope.ui().texts().join('|').contains(QStringLiteral("[2:")))
                      << scope.ui().texts().join('|').toStdString();
                  EXPECT_EQ(memo->ErrorLine(), 2);
                  memo->setPlainText(fixedScript);
                  EXPECT_EQ(memo->ErrorLine(), 0);  // the mark goes with the edit
                  scope.ui().clear();
                  w->actCompile()->trigger();
                  EXPECT_TRUE(scope.ui().texts().contains(QStringLiteral("Skompilowane prawidłowo")))
                      << scope.ui().texts().join('|').toStdString();
                  w->actSave()->trigger();
                  EXPECT_FALSE(w->actSave()->isEnabled());
                  scope.ui().clear();
                  w->close();
                },
                windowSeen);
            d->PagesTab()->Action(QStringLiteral("actPagesPageProperties"))->trigger();
            EXPECT_TRUE(windowSeen);
            d->PagesTab()->Action(QStringLiteral("actPagesSaveToDatabase"))->trigger();

            d->PageControl()->setCurrentIndex(TSchemaEditorForm::tabModules);
            QTreeWidgetItem* folder = findNode(d->MenuTree(), QStringLiteral("Kartoteki"));
            ASSERT_NE(folder, nullptr);
            d->MenuTree()->setCurrentItem(folder);
            QAction* addPage = nullptr;
            for (QAction* a : d->AddMenu()->actions())
              if (a->text() == QStringLiteral("Strona")) addPage = a;
            ASSERT_NE(addPage, nullptr);
            TKvGUIMenuCompositeBase* kartoteki = d->MenuTab()->FocusedObject();
            ASSERT_NE(kartoteki, nullptr);
            const int before = kartoteki->GetCount();
            addPage->trigger();
            ASSERT_EQ(kartoteki->GetCount(), before + 1);
            auto* entry = qobject_cast<TKvGUIMenuPage*>(kartoteki->GetChild(before));
            ASSERT_NE(entry, nullptr);
            entry->SetPageName(QStringLiteral("PRODUKTY"));
            entry->SetCaption(QStringLiteral("Produkty (2)"));
            d->actSave()->trigger();
          };
          road();
          d->setModalResult(mrCancel);  // also after a failed step, so that the walk ends
        },
        designerSeen);
    form->activateWindow();
    QTest::keyClick(form, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    for (int i = 0; i < 500 && !designerSeen; ++i) QTest::qWait(20);
    settle();
    ASSERT_TRUE(designerSeen);
    EXPECT_EQ(openDesigner(), nullptr);
    EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join('|').toStdString();

    // The stored page holds the mended script.
    UIApp()->Clear();
    TKvUICustomPage* stored = UIApp()->GetPageFromDatabaseByName(QStringLiteral("KONTRAHENCI"), true, true);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Script(), fixedScript);

    // The menu read again as at start-up, and the new entry opens its page.
    LoadSchemaFromDatabase();
    form->BuildNavBar();
    ASSERT_TRUE(kvDemoClickMenu(form, QStringLiteral("Produkty (2)")));
    settle();
    auto* opened = qobject_cast<TKvCustomForm*>(form->PageControl()->currentWidget());
    ASSERT_NE(opened, nullptr) << scope.ui().texts().join('|').toStdString();
    EXPECT_EQ(opened->objectName(), QStringLiteral("PRODUKTY"));
  });
}
