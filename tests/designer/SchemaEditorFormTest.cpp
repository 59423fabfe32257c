/*
 * Opens the schema editor window on a test database, works it through its widgets and actions, and
 * checks what it shows, what it writes and what it asks the user. A case calls open(), acts on the
 * returned window, then compares the widgets, the in-memory schema in def or the row count from
 * schemaRows(). Dialogs are answered by the scripted service in scope.ui(): answers are queued
 * before the action that asks and used in the order of the questions, and the recorded texts pile
 * up until clear(). The window edits shared objects such as def, the style manager and the menu
 * root, so it is destroyed before those are rebuilt.
 */
#include "DesignerFixture.h"
#include "ProviderTestSupport.h"

#include "designer/KvDesignerLoading.h"
#include "framework/core/persistence/KvDefinitionPersistence.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/gui/KvGuiImageList.h"
#include "platform/base/KvError.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "scripting/TKvGlobalScript.h"
#include "support/KvQStringPrinter.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeWidget>

namespace {

// Captions come back in tab order, so comparing the list checks the order and the number of tabs
// as well as their names.
QStringList tabCaptions(QTabWidget* tabs) {
  QStringList r;
  for (int i = 0; i < tabs->count(); ++i) r << tabs->tabText(i);
  return r;
}

QStringList listTexts(QListWidget* list) {
  QStringList r;
  for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
  return r;
}

// Visits top-level nodes only; a child never shows up in the result, which lets a case prove that
// a page sits at the top.
QStringList topTexts(QTreeWidget* tree, int column = 0) {
  QStringList r;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) r << tree->topLevelItem(i)->text(column);
  return r;
}

// Adds nothing to the fixture; it gives these cases a suite name of their own.
class SchemaEditorFormTest : public DesignerTest {};

TEST_P(SchemaEditorFormTest, DesignsExactlyWhileTheWindowLives) {
  EXPECT_FALSE(def->IsDesigning());
  open();
  EXPECT_TRUE(def->IsDesigning());
  form.reset();
  EXPECT_FALSE(def->IsDesigning());

  // A creation step that fails (here: a database of no known flavour) ends
  // designing again before the error reaches the caller.
  KvPersistenceContext broken = KvPersistenceContext::Current();
  broken.flavour = KvSqlFlavour::None;
  // The context was copied and only its flavour changed, so the rest stays as the fixture
  // installed it.
  KvPersistenceContext::Install(broken);
  EXPECT_THROW(open(), EKvError);
  EXPECT_FALSE(def->IsDesigning());
}

TEST_P(SchemaEditorFormTest, ShowsTheTabsTreesListsAndTheDockedInspector) {
  TSchemaEditorForm* f = open();
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  // Exposure alone does not mean the layout has settled; the extra event processing lets late
  // resizes arrive before positions are measured.
  QTest::qWait(50);
  EXPECT_EQ(f->size(), QSize(1098, 693));
  EXPECT_EQ(tabCaptions(f->PageControl()),
            QStringList({"GUI", "Strony", "Źródła danych", "Słownik kolumn", "Zmienne", "Lookup'y", "Style",
                         "Globalny skrypt", "Historia zmian schematu"}));
  EXPECT_EQ(f->PageControl()->currentIndex(), 0);

  // Pages sorted by an ordinal comparison: upper case first.
  EXPECT_EQ(topTexts(f->PagesTree()), QStringList({"Zeta", "alpha"}));
  EXPECT_EQ(topTexts(f->PagesTree(), TSchemaEditorForm::pcShortType), QStringList({"PG", "PG"}));
  // Pages are layout groups: their direction's image (vertical), not the element's.
  const QImage pageIcon = f->PagesTree()->topLevelItem(0)->icon(0).pixmap(24, 24).toImage();
  // Has to be checked first: two null images compare equal, so without it the comparison below
  // could pass with no icon at all.
  EXPECT_FALSE(pageIcon.isNull());
  KvGuiImageList images;
  EXPECT_EQ(pageIcon, images.Pixmap(129).toImage());
  // The match with image 129 only means something if the pictures differ from each other, which
  // these three lines establish.
  EXPECT_NE(images.Pixmap(129).toImage(), images.Pixmap(37).toImage());
  EXPECT_NE(images.Pixmap(129).toImage(), images.Pixmap(130).toImage());
  EXPECT_NE(images.Pixmap(130).toImage(), images.Pixmap(131).toImage());
  // The menu: the root and its module below it.
  QTreeWidgetItem* root = f->MenuTree()->topLevelItem(0);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->text(1), "TKvGUIMenuApp");
  // An assertion that stops the case, because child(0) of a childless node is null and the next
  // lines would dereference it.
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->child(0)->text(0), "Sprzedaż");
  EXPECT_EQ(root->child(0)->text(1), "TKvGUIMenuModule");
  // Compares pointers, not texts: the node must lead back to the fixture's own module object.
  EXPECT_EQ(TSchemaEditorForm::NodeObject(root->child(0)), module);

  EXPECT_EQ(listTexts(f->DatasetsList()), QStringList({"KONTRAHENCI [-1], RO, C, NIDX"}));
  EXPECT_EQ(listTexts(f->DataDictionaryList()), QStringList({"NIP"}));
  EXPECT_EQ(listTexts(f->VariablesList()), QStringList({"ROK"}));
  EXPECT_EQ(listTexts(f->LookupsList()), QStringList({"WALUTY"}));
  EXPECT_EQ(listTexts(f->StylesList()), QStringList({"Czerwony"}));

  // The inspector docks on the right, 300 wide; the help pane runs along the bottom.
  QDockWidget* dock = f->InspectorDock();
  EXPECT_EQ(f->InnerWindow()->dockWidgetArea(dock), Qt::RightDockWidgetArea);
  EXPECT_EQ(dock->width(), 300);
  EXPECT_FALSE(dock->features().testFlag(QDockWidget::DockWidgetFloatable));
  EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetClosable));
  // Coordinates are taken relative to the window. With a width of 1098 the limit is 549, while a
  // 300 wide dock at the right edge starts near 798.
  EXPECT_GT(dock->mapTo(f, QPoint(0, 0)).x(), f->width() / 2);
  // y + height - 1 is the dock's last pixel row, so a pane starting directly below passes. For a
  // dock at y 60 and 500 high the last row is 559, and a pane at 560 is accepted.
  EXPECT_GT(f->HelpPane()->mapTo(f, QPoint(0, 0)).y(), dock->mapTo(f, QPoint(0, 0)).y() + dock->height() - 1);
  EXPECT_EQ(f->Inspector()->header()->sectionSize(0), 143);

  // Selecting a list entry inspects it; switching the tab empties the inspector.
  f->PageControl()->setCurrentIndex(TSchemaEditorForm::tabSchema);
  // The tab is chosen before the row, since a change of tab empties the inspector and would undo
  // the selection's effect.
  f->DatasetsList()->setCurrentRow(0);
  EXPECT_EQ(f->Inspector()->ShownObject(), def->Datasets()->Items(0));
  f->PageControl()->setCurrentIndex(TSchemaEditorForm::tabStyles);
  EXPECT_EQ(f->Inspector()->ShownObject(), nullptr);
}

TEST_P(SchemaEditorFormTest, TheHelpPaneDescribesTheFocusedRowOfAFocusedInspector) {
  TSchemaEditorForm* f = open();
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  f->Inspect(def->Datasets()->Items(0));
  KvPropertyGrid* grid = f->Inspector();
  // The row is focused inside the grid here, which is separate from the grid having keyboard
  // focus; the help text needs both.
  ASSERT_TRUE(grid->FocusRow({"ReadOnly"}));
  // Not focused: nothing.
  f->PageControl()->setFocus();
  f->ShowPropertyHelp(grid);
  EXPECT_EQ(f->HelpPane()->toPlainText(), "");
  // Keyboard focus only takes effect in an active window, so the window is activated first and the
  // events are processed before the help is requested.
  f->activateWindow();
  grid->setFocus();
  QApplication::processEvents();
  f->ShowPropertyHelp(grid);
  const QString text = f->HelpPane()->toPlainText();
  EXPECT_TRUE(text.startsWith("TKvDataSet.ReadOnly")) << text.toStdString();
  // The heading is bold.
  QTextCursor c(f->HelpPane()->document());
  // charFormat() reports the character just before the cursor, so one step past the start reads
  // the heading's first letter.
  c.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  // Nothing inspected: empty.
  f->Inspect(nullptr);
  EXPECT_EQ(f->HelpPane()->toPlainText(), "");
}

TEST_P(SchemaEditorFormTest, ZapiszGuiSavesANewRowEachTime) {
  TSchemaEditorForm* f = open();
  // A baseline rather than a fixed number, so rows already in the table do not matter.
  const int before = schemaRows();
  f->SchemaChanged();
  EXPECT_TRUE(f->WholeSchemaModified());
  EXPECT_TRUE(f->actSave()->isEnabled());
  f->Save();
  EXPECT_EQ(scope.ui().texts(), QStringList());  // no providers: no notice at all
  EXPECT_EQ(schemaRows(), before + 1);
  EXPECT_FALSE(f->WholeSchemaModified());
  EXPECT_FALSE(f->actSave()->isEnabled());  // until the next update cycle
  // Update() enables the action although nothing is modified, so an unchanged schema can be saved
  // again, and the second Save() below adds another row.
  f->actSave()->Update();
  EXPECT_TRUE(f->actSave()->isEnabled());
  f->Save();
  EXPECT_EQ(schemaRows(), before + 2);
  // The new row carries the session and the client.
  EXPECT_EQ(conn->execSQLScalar(QStringLiteral("SELECT count(*) FROM %1 WHERE kavrin_klient_id = :c AND %2 = :s")
                                    .arg(schemaTable(), QStringLiteral("sesja_id")),
                                {kClient, session})
                .toInt(),
            2);
}

TEST_P(SchemaEditorFormTest, ZapiszGuiAsksWhileAPageStillHoldsAProvider) {
  TSchemaEditorForm* f = open();
  QStringList log;
  // Plays the part of a page's grid that still uses the provider; an observed provider is what
  // keeps the cache from being cleared.
  KvRecordingObserver observer(&log, "grid");
  // The factory takes ownership and held is only a borrowed pointer. It must not be used after the
  // last Save() of this case, which empties the factory.
  TKvCustomProvider* held = ProviderFactory()->Add(std::make_unique<KvMemProvider>());
  held->AddObserver(&observer);
  const int before = schemaRows();
  scope.ui().clear();
  // Two answers for two messages in turn: OK to the notice about clearing the cache, No to the
  // question whether to save all the same.
  scope.ui().answer(mbOK);
  scope.ui().answer(mbNo);
  f->Save();
  EXPECT_EQ(scope.ui().texts(), QStringList({"Znaleziono aktywne DBProviders\r\nCzyszczenie cache",
                                             "Nie można wyczyścić cache\r\nCzy na pewno zapisać schemat?"}));
  EXPECT_EQ(scope.ui().calls().last().caption, "Kavrin");
  EXPECT_EQ(schemaRows(), before);  // No writes nothing
  EXPECT_TRUE(ProviderFactory()->IsRegistered(held));
  scope.ui().answer(mbOK);
  scope.ui().answer(mbYes);
  f->Save();
  EXPECT_EQ(schemaRows(), before + 1);
  EXPECT_TRUE(ProviderFactory()->IsRegistered(held));  // saved without clearing
  // Has to happen while the provider still exists, so before the save that clears the cache.
  held->RemoveObserver(&observer);
  // Without observers the cache is cleared before the save.
  scope.ui().clear();
  f->Save();
  // With no observer left the clearing succeeds, so the second question from the earlier saves
  // does not appear.
  EXPECT_EQ(scope.ui().texts(), QStringList({"Znaleziono aktywne DBProviders\r\nCzyszczenie cache"}));
  EXPECT_FALSE(ProviderFactory()->HasProviders());
  EXPECT_EQ(schemaRows(), before + 2);
}

TEST_P(SchemaEditorFormTest, TheHistoryMemoWritesTheSchemaAndMarksTheRowUnsaved) {
  // Set before the window opens, because the memo is filled on opening.
  def->SetHistory(QStringLiteral("stara"));
  TSchemaEditorForm* f = open();
  EXPECT_EQ(f->HistoryMemo()->toPlainText(), "stara");
  // Filling the memo from the schema must not count as an edit, or each opened window would look
  // modified.
  EXPECT_FALSE(f->WholeSchemaModified());
  f->HistoryMemo()->setPlainText(QStringLiteral("nowa historia"));
  EXPECT_EQ(def->History(), "nowa historia");
  EXPECT_TRUE(f->WholeSchemaModified());
}

TEST_P(SchemaEditorFormTest, FiveFileDialogsACancelledOneSkipsOnlyItsFile) {
  QTemporaryDir dir;
  // One entry per dialog, in the order of the filters checked below. The empty second name acts as
  // a cancel, so the schema file is the one left out.
  const QStringList names{"gui.xml", "", "dd.xml", "styles.xml", "script.xml"};
  for (const QString& n : names)
    scope.ui().answer(KvScriptedUiService::Answer::file(n.isEmpty() ? QString() : dir.filePath(n)));
  TSchemaEditorForm* f = open();
  f->SaveToFile();
  QStringList filters;
  for (const auto& call : scope.ui().calls())
    if (call.kind == KvScriptedUiService::CallKind::SaveFile) filters << call.filter;
  EXPECT_EQ(filters, QStringList({"gui (*.xml)|*.XML", "schema (*.xml)|*.XML", "dd (*.xml)|*.XML",
                                  "styles (*.xml)|*.XML", "global script (*.xml)|*.XML"}));
  for (const QString& n : names) {
    if (n.isEmpty()) continue;
    QFile file(dir.filePath(n));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << n.toStdString();
    EXPECT_TRUE(file.readAll().contains("<")) << n.toStdString();
  }
  // Five dialogs less one cancel make 4 files, so the cancelled one left no stray file behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
  // They read back.
  TKvStyleManager* styles = StyleManager();
  // Emptied first, so that the style found afterwards can only have come from the file.
  styles->Styles()->Clear();
  LoadObjectFromFile(styles, dir.filePath("styles.xml"));
  ASSERT_EQ(styles->Styles()->Count(), 1);
  EXPECT_EQ(styles->Styles()->Items(0)->Name(), "Czerwony");
}

TEST_P(SchemaEditorFormTest, TheCloseQuestionComesOnlyWhenSomethingIsUnsaved) {
  struct Case {
    const char* what;
    std::function<void(DesignerTest*, TSchemaEditorForm*)> change;
    const char* named;  // the line naming what is unsaved, or nullptr: no question
  };
  // Every entry but the first makes one object dirty by another route: through a widget, a
  // dataset, a variable or a cached page.
  const Case cases[] = {
      {"nothing", [](DesignerTest*, TSchemaEditorForm*) {}, nullptr},
      {"history", [](DesignerTest*, TSchemaEditorForm* f) { f->HistoryMemo()->setPlainText("x"); },
       "Schemat (Zapisz GUI)"},
      {"dataset",
       [](DesignerTest* t, TSchemaEditorForm*) { t->def->Datasets()->Items(0)->SetCacheable(false); },
       "Źródła danych: KONTRAHENCI"},
      {"variable",
       [](DesignerTest* t, TSchemaEditorForm*) { t->def->Variables()->Items(0)->SetVarType("varInteger"); },
       "Zmienne: ROK"},
      {"page",
       [](DesignerTest*, TSchemaEditorForm*) {
         qobject_cast<TKvUICustomPage*>(UIApp()->FindCachedPage("alpha"))->SetCaption("Alfa");
       },
       "Strony: alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSchemaEditorForm* f = open();
    f->show();
    c.change(this, f);
    scope.ui().clear();
    // With nothing changed the window must hide at once, and since no answer is queued, a question
    // here would show up in the recorded texts.
    if (!c.named) {
      f->setModalResult(mrCancel);
      EXPECT_TRUE(scope.ui().texts().isEmpty());
      EXPECT_FALSE(f->isVisible());
    } else {
      scope.ui().answer(mbNo);
      f->setModalResult(mrCancel);
      ASSERT_EQ(scope.ui().texts().size(), 1);
      const QString text = scope.ui().texts().first();
      // The message is the fixed question followed by what is unsaved, so its start and the named
      // line are checked apart.
      EXPECT_TRUE(text.startsWith("Nie zapisano wszystkich zmian do tabel\r\nKontynuować?")) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.named))) << text.toStdString();
      EXPECT_TRUE(f->isVisible());  // No keeps it open, still designing
      EXPECT_TRUE(def->IsDesigning());
      scope.ui().answer(mbYes);
      // The same result is set a second time after the refusal and has to ask again; this time Yes
      // hides the window.
      f->setModalResult(mrCancel);
      EXPECT_FALSE(f->isVisible());
    }
    // The window goes first, since it still refers to the fixture objects that are torn down next.
    form.reset();
    // The fixture's objects back to unmodified for the next case.
    TearDown();
    // Also runs after the last case, which leaves the framework's own TearDown() a complete
    // fixture to take apart.
    SetUp();
  }
}

TEST_P(SchemaEditorFormTest, PageHistoryStatementFollowsTheFlavour) {
  TSchemaEditorForm* f = open();
  // The expected fragments end in a space so that the whole table name must match: a name ending
  // in "_c_v2" would not satisfy the first one.
  if (vdq())
    EXPECT_TRUE(f->PageHistorySql().contains("from cienie.kavrin_kavrin_strony_c "));
  else  // the test database is named "kavrin_test", not "kavrin"
    EXPECT_TRUE(f->PageHistorySql().contains("from _kavrin_cienie._kavrin_kavrin_strony_c_v2 "));
  EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join('|').toStdString();
}

TEST_P(SchemaEditorFormTest, ARefusedMenuItemOrElementLeavesNoNode) {
  TSchemaEditorForm* f = open();
  // A module holds toolbars only: a sub-item is refused with the rule's message.
  QTreeWidgetItem* moduleNode = f->MenuTree()->topLevelItem(0)->child(0);
  // AddMenuItem() works below the current node, so the module is selected before the calls.
  f->MenuTree()->setCurrentItem(moduleNode);
  const int children = module->GetCount();
  // GetCount() covers the menu items and children() the QObject children; a refused item still
  // parented to the module would show in the second number.
  const int owned = module->children().size();
  EXPECT_EQ(f->AddMenuItem("Zagnieżdżony", 1, &TKvGUIMenuSubItem::staticMetaObject), nullptr);
  EXPECT_EQ(module->GetCount(), children);
  EXPECT_EQ(module->children().size(), owned);  // the refused item was freed
  EXPECT_EQ(moduleNode->childCount(), 0);
  ASSERT_EQ(scope.ui().texts().size(), 1);
  EXPECT_TRUE(scope.ui().texts().first().contains("Zagnieżdżony")) << scope.ui().texts().first().toStdString();
  // A toolbar is taken.
  QTreeWidgetItem* node = f->AddMenuItem("Kartoteki", 154, &TKvGUIMenuToolbar::staticMetaObject);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->text(0), "Kartoteki");
  EXPECT_EQ(node->text(1), "TKvGUIMenuToolbar");
  EXPECT_EQ(module->GetCount(), children + 1);
  EXPECT_TRUE(f->WholeSchemaModified());

  // A page class always makes a top-level page, shown by its class name.
  QTreeWidgetItem* page = f->AddPageElement("Nowa", 37, &TKvUIPage::staticMetaObject);
  ASSERT_TRUE(page);
  // A new page is put in front of the existing ones, hence index 0.
  EXPECT_EQ(f->PagesTree()->indexOfTopLevelItem(page), 0);
  EXPECT_EQ(page->text(TSchemaEditorForm::pcID), "TKvUIPage");
  // The fixture's two pages, "Zeta" and "alpha", plus this one.
  EXPECT_EQ(UIApp()->GetCount(), 3);
  // A page class goes to the top whatever node is focused.
  f->PagesTree()->setCurrentItem(page);
  scope.ui().clear();
  QTreeWidgetItem* second = f->AddPageElement("W środku", 37, &TKvUIPage::staticMetaObject);
  ASSERT_TRUE(second);
  // The focused page does not become its parent: the second page takes index 0 and the first keeps
  // no children.
  EXPECT_EQ(f->PagesTree()->indexOfTopLevelItem(second), 0);
  EXPECT_EQ(page->childCount(), 0);
  EXPECT_EQ(UIApp()->GetCount(), 4);
}

TEST_P(SchemaEditorFormTest, LoadAllTakesTheClientsRowsAndSkipsABrokenColumn) {
  // Definitions of this client and of another one, saved as the tabs save them.
  for (int client : {kClient, kOtherClient}) {
    // Switching the client before saving decides whose rows these become.
    useClient(client);
    TKvDataSet ds;
    ds.SetName(client == kClient ? "WLASNY" : "CUDZY");
    ASSERT_TRUE(KvSaveDataSet(ds));
    TKvDDField column;
    column.SetName(client == kClient ? "KOLUMNA" : "CUDZA");
    ASSERT_TRUE(KvSaveDDField(column));
  }
  // Loading reads the current client's rows, so the own client is restored after the loop, which
  // ended on the other one.
  useClient(kClient);
  // Written with plain SQL, because the save routines would only store a definition that can be
  // read back.
  conn->execSQL(QStringLiteral("INSERT INTO %1.kavrin_definicje_kolumn(nazwa, kolumna, kavrin_klient_id) "
                               "VALUES ('ZEPSUTA', '\\x0102', :c)")
                    .arg(schema()),
                {kClient});
  LoadAllDatasetsFromDatabase();
  EXPECT_TRUE(SchemaInstance()->Datasets()->FindByName("WLASNY"));
  for (int i = 0; i < SchemaInstance()->Datasets()->Count(); ++i)
    EXPECT_NE(SchemaInstance()->Datasets()->Items(i)->Name(), "CUDZY");
  LoadAllDataDictionaryFromDatabase();
  QStringList columns;
  for (int i = 0; i < def->DataDictionary()->Fields()->Count(); ++i)
    columns << def->DataDictionary()->Fields()->Items(i)->Name();
  // Together with the absence of "ZEPSUTA" this shows that the broken row is passed over and does
  // not end the load.
  EXPECT_TRUE(columns.contains("KOLUMNA"));
  EXPECT_FALSE(columns.contains("CUDZA"));
  EXPECT_FALSE(columns.contains("ZEPSUTA"));

  // A database of neither flavour: the persistence context's Polish error.
  KvPersistenceContext broken = KvPersistenceContext::Current();
  broken.flavour = KvSqlFlavour::None;
  KvPersistenceContext::Install(broken);
  // Caught by hand because the message text is checked too; reaching the line after the call
  // counts as a failure.
  try {
    LoadAllLookupsFromDatabase();
    ADD_FAILURE() << "no error";
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith("Nieobsługiwana baza danych")) << e.message().toStdString();
  }
}

TEST_P(SchemaEditorFormTest, RoundTripOfTheWholeSchemaRow) {
  TSchemaEditorForm* f = open();
  module->SetCaption(QStringLiteral("Sprzedaż i zakupy"));
  StyleManager()->Styles()->Items(0)->SetColor(0x0000FF);
  StyleManager()->Styles()->Items(0)->SetTextColor(0xFFFFFF);
  f->HistoryMemo()->setPlainText(QStringLiteral("zmiana menu"));
  TKvXMLStreamer streamer;
  // Both texts are taken after the edits and before the save, as the reference for what must come
  // back.
  const QString menuXml = streamer.ToXml(GUIMenuApp());
  const QString stylesXml = streamer.ToXml(StyleManager());
  f->Save();
  // The tree nodes point to menu objects, so the window is closed before the menu is freed.
  form.reset();
  // As shut-down frees them.
  KvFreeGUIMenuApp();
  StyleManager()->Styles()->Clear();
  // Menu, styles and history are all emptied, so a load that does nothing cannot pass on
  // leftovers.
  def->SetHistory(QString());
  LoadSchemaFromDatabase();
  // The root is fetched anew, since the one used for the reference text was freed; module is no
  // longer valid here either.
  EXPECT_EQ(streamer.ToXml(GUIMenuApp()).toStdString(), menuXml.toStdString());
  EXPECT_EQ(streamer.ToXml(StyleManager()).toStdString(), stylesXml.toStdString());
  EXPECT_EQ(def->History(), "zmiana menu");
}

// TEST_P cases run only through an instantiation, so without this line none of the cases above
// would be executed.
KV_BOTH_FLAVOURS(SchemaEditorFormTest);

}  // namespace
