// The designer walked on the demo application as its developer walks it: the
// program's start-up as DEMO on the demo database, Ctrl+Shift+F11 in the main
// window, the designer's tabs, the demo menu in its tree and the demo's style
// in "Style", and closing it unchanged without a question.

#include "KvDemoStartFixture.h"
#include "KvShellTestSupport.h"

#include "designer/KvSchemaDesigner.h"
#include "designer/TSchemaEditorForm.h"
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
