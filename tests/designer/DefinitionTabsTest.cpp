/*
 * Exercises the designer's tabs for variables, lookups, styles and the global script. Each test
 * prepares the definition, opens the form, then drives the tabs object directly and compares the
 * lists, grid and editors with the objects behind them. Answers to questions are queued before the
 * call that asks them, and the shown texts are read back afterwards. Styles and the global script
 * live outside the form, so tests that change the script reset it at the end.
 */
#include "DesignerFixture.h"

#include "designer/KvDesignerDefinitionTabs.h"
#include "designer/widgets/KvScriptEditor.h"
#include "framework/core/KvIntf.h"
#include "framework/core/persistence/KvDefinitionPersistence.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/actions/TKvAction.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "platform/widgets/propertygrid/KvPropertyGridModel.h"
#include "scripting/TKvGlobalScript.h"
#include "support/KvQStringPrinter.h"

#include <QtWidgets/QListWidget>

namespace {

// Holds a definition as a bound parameter or view would.
struct Listener : IKvChangeListener {
  void Detach() override {}
  void ItemDeleting(TKvCollectionItem*) override { ++deleting; }
  void ItemRenamed(TKvCollectionItem*, const QString&) override {}
  void ItemDestroyed(TKvCollectionItem*) override { ++destroyed; }
  int deleting = 0, destroyed = 0;
};

// Helpers that address list entries and grid rows by their visible text, so the tests do not
// depend on row numbers.
class DefinitionTabsTest : public DesignerTest {
 protected:
  void select(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == text) {
        // Qt keeps the current item and the selection as separate states, so both are set. Without
        // a match the selection stays as it was and a failure is recorded.
        list->setCurrentItem(list->item(i));
        list->item(i)->setSelected(true);
        return;
      }
    ADD_FAILURE() << text.toStdString();
  }
  QStringList texts(QListWidget* list) {
    QStringList r;
    for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
    return r;
  }
  // The value a grid row shows, by caption.
  QString shown(KvPropertyGrid* grid, const QString& caption) {
    // Column 0 holds the caption and column 1 the value. Only top-level rows are searched, and an
    // unknown caption is a failure, which tells it apart from a row whose value is empty.
    QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, 0).data().toString() == caption) return m->index(r, 1).data().toString();
    ADD_FAILURE() << caption.toStdString();
    return {};
  }
  // Unlike shown(), an unknown caption only returns false, so a caller that depends on the edit
  // has to check the result.
  bool setShown(KvPropertyGrid* grid, const QString& caption, const QVariant& value) {
    QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, 0).data().toString() == caption) return m->setData(m->index(r, 1), value, Qt::EditRole);
    return false;
  }
};

TEST_P(DefinitionTabsTest, TheVariableGridShowsAndWritesTheSelectedVariable) {
  TKvVariable* rok = def->Variables()->Items(0);
  rok->SetVarType(QStringLiteral("varInteger"));
  // The 2026 returned by GETDEFAULTVALUE is what the grid is later expected to show as the default
  // value.
  rok->SetScript(QStringLiteral("function GETDEFAULTVALUE: Variant;\nbegin\n  Result := 2026;\nend;\n\nbegin\nend."));
  open();
  KvDesignerDefinitionTabs* tabs = form->DefinitionTabs();
  KvPropertyGrid* grid = tabs->VariableGrid();
  // Nothing selected: empty rows, and edits change nothing.
  EXPECT_EQ(shown(grid, "nazwa"), "");
  // The result is ignored here; what counts is that the variable keeps its name while nothing is
  // selected.
  setShown(grid, "nazwa", QStringLiteral("Inna"));
  EXPECT_EQ(rok->Name(), "ROK");
  select(form->VariablesList(), "ROK");
  EXPECT_EQ(shown(grid, "nazwa"), "ROK");
  EXPECT_EQ(shown(grid, "typ zmiennej"), "varInteger");
  EXPECT_EQ(shown(grid, "wartość domyślna"), "2026");
  EXPECT_EQ(tabs->VariableScript()->toPlainText(), rok->Script());
  EXPECT_TRUE(tabs->VariableScript()->Highlighter());
  EXPECT_TRUE(KvDesignerDefinitionTabs::VarTypeNames().contains("varAny"));
  EXPECT_EQ(KvDesignerDefinitionTabs::VarTypeNames().size(), 22);

  // Edits go to the variable; the name also to the list.
  EXPECT_TRUE(setShown(grid, "nazwa", QStringLiteral("ROK_OBROTOWY")));
  EXPECT_EQ(rok->Name(), "ROK_OBROTOWY");
  EXPECT_EQ(texts(form->VariablesList()), QStringList({"ROK_OBROTOWY"}));
  EXPECT_TRUE(setShown(grid, "źródło danych (zm. lokalna)", QStringLiteral("KONTRAHENCI")));
  EXPECT_EQ(rok->Dataset(), "KONTRAHENCI");
  EXPECT_TRUE(form->WholeSchemaModified());

  // The script is stored by "Zapisz" only.
  TKvAction* save = tabs->Action("actVariableScriptSave");
  EXPECT_FALSE(save->Enabled());
  // Changing the editor text enables the action but leaves the variable's script alone until
  // SaveVariableScript runs, which also disables the action again.
  tabs->VariableScript()->setPlainText(QStringLiteral("begin end."));
  EXPECT_TRUE(save->Enabled());
  EXPECT_NE(rok->Script(), "begin end.");
  tabs->SaveVariableScript();
  EXPECT_EQ(rok->Script(), "begin end.");
  EXPECT_FALSE(save->Enabled());

  // New and delete.
  tabs->AddVariable();
  EXPECT_EQ(def->Variables()->Count(), 2);
  // The new variable becomes the current entry, so DeleteVariable below acts on it without a
  // separate selection.
  EXPECT_EQ(form->VariablesList()->currentItem()->text(), "Item");
  tabs->DeleteVariable();
  EXPECT_EQ(def->Variables()->Count(), 1);
  // No message was shown during the whole test, so deleting a variable asks nothing, unlike
  // deleting a lookup or a style.
  EXPECT_TRUE(scope.ui().texts().isEmpty());
}

TEST_P(DefinitionTabsTest, VariablesAndLookupsSaveAndReloadKeepingListenedOnes) {
  TKvVariable* rok = def->Variables()->Items(0);
  rok->SetScript(QStringLiteral("begin end."));
  auto* second = def->Variables()->Add();
  second->SetName(QStringLiteral("MIESIAC"));
  // The modified flags are set by hand, so that the save actions have something to store.
  second->SetModified(true);
  rok->SetModified(true);
  def->Lookups()->Items(0)->SetModified(true);
  open();
  KvDesignerDefinitionTabs* tabs = form->DefinitionTabs();
  // Refreshes the enabled states before they are read.
  tabs->UpdateActions();
  EXPECT_TRUE(tabs->Action("actVariablesSaveToDatabase")->Enabled());
  tabs->SaveVariables();
  tabs->SaveLookups();
  EXPECT_FALSE(rok->Modified());
  EXPECT_FALSE(tabs->Action("actLookupsSaveToDatabase")->Enabled());

  // ROK is listened to: it stays as it is in memory; MIESIAC is read again.
  Listener listener;
  rok->AddListener(&listener);
  // This text is newer than the saved "begin end.", so reading the variable again would visibly
  // replace it.
  rok->SetScript(QStringLiteral("begin\n  // w pamięci\nend."));
  scope.ui().answer(mbYes);
  tabs->LoadAllVariables();
  EXPECT_EQ(scope.ui().texts().last(), "Czy wczytać wszystkie zmienne? Niezapisane dane zostaną utracone");
  ASSERT_EQ(def->Variables()->Count(), 2);
  // Compares pointers: the listened variable must be the same object, not a new one with the same
  // name, or its listeners would be left with a dead one.
  EXPECT_EQ(def->Variables()->Items(0), rok);
  EXPECT_EQ(rok->Script(), "begin\n  // w pamięci\nend.");
  EXPECT_EQ(listener.destroyed, 0);
  EXPECT_TRUE(def->Variables()->FindByName("MIESIAC"));
  EXPECT_EQ(form->VariablesList()->count(), 2);
  // The listener is a local object and has to be detached before it goes out of scope, while the
  // variable still exists.
  rok->RemoveListener(&listener);

  // Lookups read back by name into an emptied list; No leaves everything.
  scope.ui().answer(mbNo);
  tabs->LoadAllLookups();
  EXPECT_EQ(def->Lookups()->Count(), 1);
  // With the list emptied first, the WALUTY found after loading can only have come from the
  // database.
  def->Lookups()->Clear();
  tabs->LoadAllLookups();
  ASSERT_EQ(def->Lookups()->Count(), 1);
  EXPECT_EQ(def->Lookups()->Items(0)->Name(), "WALUTY");
  EXPECT_EQ(form->LookupsList()->count(), 1);
}

// Both answers are tried on the lookup: No must leave it in place, Yes must remove it from the
// definition, the list and the inspector.
TEST_P(DefinitionTabsTest, DeletingALookupOrAStyleAsksAndTellsTheListeners) {
  open();
  KvDesignerDefinitionTabs* tabs = form->DefinitionTabs();
  EXPECT_EQ(tabs->Action("actStylesDel")->text(), "usuń");
  Listener listener;
  def->Lookups()->Items(0)->AddListener(&listener);
  select(form->LookupsList(), "WALUTY");
  EXPECT_EQ(form->Inspector()->ShownObject(), def->Lookups()->Items(0));
  scope.ui().answer(mbNo);
  tabs->DeleteLookup();
  EXPECT_EQ(def->Lookups()->Count(), 1);
  EXPECT_EQ(scope.ui().texts(), QStringList({"Czy usunąć Lookup?"}));
  scope.ui().answer(mbYes);
  tabs->DeleteLookup();
  EXPECT_EQ(def->Lookups()->Count(), 0);
  // DeleteLookup ran twice but the count is 1, so the refused attempt told the listener nothing.
  EXPECT_EQ(listener.deleting, 1);
  EXPECT_EQ(form->LookupsList()->count(), 0);
  // The inspector showed this lookup before, so it has to let go of it once the object is deleted.
  EXPECT_EQ(form->Inspector()->ShownObject(), nullptr);

  tabs->AddStyle();
  EXPECT_EQ(StyleManager()->Styles()->Count(), 2);
  // Selects the style that existed before, so the deletion does not depend on which entry is
  // current after AddStyle.
  select(form->StylesList(), "Czerwony");
  scope.ui().answer(mbYes);
  tabs->DeleteStyle();
  EXPECT_EQ(scope.ui().texts().last(), "Czy usunąć styl?");
  EXPECT_EQ(StyleManager()->Styles()->Count(), 1);
  EXPECT_EQ(form->StylesList()->count(), 1);
}

// Follows the script through a good compile, a failing compile and a save; the stored text may
// change only at the last step.
TEST_P(DefinitionTabsTest, GlobalScriptCompilesWithoutRunningAndSavesOnlyOnZapisz) {
  TKvGlobalScript::instance()->SetGlobalScript(QStringLiteral("var Licznik: Integer;\n\nbegin\n  Licznik := 1;\nend."));
  open();
  KvDesignerDefinitionTabs* tabs = form->DefinitionTabs();
  KvScriptEditor* memo = form->GlobalScriptEditor();
  EXPECT_FALSE(memo->isReadOnly());
  const QString before = TKvGlobalScript::instance()->GlobalScript();
  // Compiling checks the text only.
  memo->setPlainText(QStringLiteral("procedure Nowa;\nbegin\nend;\n\nbegin\n  Nowa;\nend."));
  tabs->CompileGlobalScript();
  EXPECT_EQ(scope.ui().texts(), QStringList({"Skompilowane prawidłowo"}));
  EXPECT_EQ(TKvGlobalScript::instance()->GlobalScript(), before);
  // Forgets the success message, so the size check below counts only what the second compile
  // shows.
  scope.ui().clear();
  // The incomplete assignment is on the second line of the text, which ErrorLine() reports as 2,
  // counting from 1.
  memo->setPlainText(QStringLiteral("begin\n  x := ;\nend."));
  tabs->CompileGlobalScript();
  ASSERT_EQ(scope.ui().texts().size(), 1);
  // Only the start of the message is compared; the compiler's own wording after it is left open.
  EXPECT_TRUE(scope.ui().texts().first().startsWith("Błędy podczas kompilacji skryptu.\r\nbłąd : "));
  EXPECT_EQ(memo->ErrorLine(), 2);
  EXPECT_EQ(TKvGlobalScript::instance()->GlobalScript(), before);
  EXPECT_FALSE(form->WholeSchemaModified());

  memo->setPlainText(QStringLiteral("begin\nend."));
  tabs->SaveGlobalScript();
  EXPECT_EQ(TKvGlobalScript::instance()->GlobalScript(), "begin\nend.");
  EXPECT_TRUE(form->WholeSchemaModified());
  // The script object is shared by the whole process, so its text would otherwise carry over into
  // later tests.
  TKvGlobalScript::instance()->SetGlobalScript(QString());
}

TEST_P(DefinitionTabsTest, MenuStylesAndGlobalScriptComeBackAfterZapiszGui) {
  open();
  KvDesignerDefinitionTabs* tabs = form->DefinitionTabs();
  tabs->AddStyle();
  StyleManager()->Styles()->Items(1)->SetName(QStringLiteral("Zielony"));
  form->GlobalScriptEditor()->setPlainText(QStringLiteral("procedure Witaj;\nbegin\nend;\n\nbegin\nend."));
  // Moves the editor text into the global script first, because form->Save() is expected to store
  // the script object's content.
  tabs->SaveGlobalScript();
  form->Save();
  // The form goes before the styles are cleared, so it cannot refer to deleted ones. With styles
  // and script emptied in memory, whatever the checks find after the load was read from the
  // database.
  form.reset();
  StyleManager()->Styles()->Clear();
  TKvGlobalScript::instance()->SetGlobalScript(QString());
  LoadSchemaFromDatabase();
  QStringList styles;
  for (int i = 0; i < StyleManager()->Styles()->Count(); ++i) styles << StyleManager()->Styles()->Items(i)->Name();
  EXPECT_EQ(styles, QStringList({"Czerwony", "Zielony"}));
  EXPECT_EQ(TKvGlobalScript::instance()->GlobalScript(), "procedure Witaj;\nbegin\nend;\n\nbegin\nend.");
  TKvGlobalScript::instance()->SetGlobalScript(QString());
}

// TEST_P bodies run only for an instantiated suite, so the fixture named here has to be the one
// the tests above use.
KV_BOTH_FLAVOURS(DefinitionTabsTest);

}  // namespace
