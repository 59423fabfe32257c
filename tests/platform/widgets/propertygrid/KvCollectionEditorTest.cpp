/*
 * Drives the collection editor window together with a property grid, over a small table object
 * whose two collections share one class. The fixture fills the first collection with three
 * captioned items; tests then open an editor, change the collection through it, and compare the
 * captions, the list texts, the selection and the object shown in the grid. Changes to the
 * collection and the editor's selection are checked at once, but the grid follows through the
 * event loop, so settle() has to run before it is checked. Settings go to a temporary directory.
 */
#include "platform/base/KvScriptedUiService.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TCollection.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/propertygrid/KvCollectionEditor.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "platform/widgets/propertygrid/KvPropertyGridDelegate.h"
#include "support/KvQStringPrinter.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

// Editor rows are built from GetDisplayName, as in "0 - Nazwa", and an item without a caption
// falls back to the class name. SetCaption only stores the text and signals nothing itself.
class TSampleColumn : public TCollectionItem {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "Nagłówek")
 public:
  QString Caption() const { return caption_; }
  void SetCaption(const QString& v) { caption_ = v; }
  QString GetDisplayName() const override { return caption_.isEmpty() ? QStringLiteral("TSampleColumn") : caption_; }

 private:
  QString caption_;
};

// The base gets the item's meta-object and a factory, so Add() creates TSampleColumn objects; the
// fixture's static_casts rely on that. The class name shows up in the grid's "(TSampleColumns)"
// and in the settings key.
class TSampleColumns : public TCollection {
  Q_OBJECT
 public:
  explicit TSampleColumns(QObject* owner)
      : TCollection(owner, &TSampleColumn::staticMetaObject, FactoryOf<TSampleColumn>()) {}
};

// Both collections are created once, with the table as their owner. The setters ignore their
// argument, so the collection pointers stay the same for the table's whole life.
class TSampleTable : public TPersistent {
  Q_OBJECT
  KV_PROP(TSampleColumns*, Columns, "", "Kolumny")
  KV_PROP(TSampleColumns*, Bands, "", "Pasma")
 public:
  TSampleTable() : columns_(new TSampleColumns(this)), bands_(new TSampleColumns(this)) {}
  TSampleColumns* Columns() const { return columns_; }
  void SetColumns(TSampleColumns*) {}
  TSampleColumns* Bands() const { return bands_; }
  void SetBands(TSampleColumns*) {}

 private:
  TSampleColumns* columns_;
  TSampleColumns* bands_;
};

namespace {

// Handling one event may post another, so the queue is emptied several times. The fixed count
// keeps the wait bounded.
void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Members are destroyed in reverse order, the grid before the table it shows and the temporary
// directory last. TearDown runs before that, so leftover editors are deleted while the grid and
// the table are still alive.
class CollectionEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is set before the first editor opens, so its settings land in the temporary directory
    // and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    KvRegisterCollectionPropertyEditor();
    grid = std::make_unique<KvPropertyGrid>();
    grid->show();
    grid->SetShownObject(&table);
    for (const char* c : {"Nazwa", "Ilość", "Cena"}) static_cast<TSampleColumn*>(table.Columns()->Add())->SetCaption(c);
  }
  void TearDown() override {
    for (KvCollectionEditor* e : KvCollectionEditor::OpenEditors()) delete e;
  }
  QStringList captions() const {
    QStringList r;
    for (TCollectionItem* i : table.Columns()->ItemList()) r << static_cast<TSampleColumn*>(i)->Caption();
    return r;
  }
  KvCollectionEditor* open() { return KvCollectionEditor::Show(grid.get(), &table, table.Columns(), "Columns"); }

  QTemporaryDir dir;
  KvScopedUiService ui;
  TSampleTable table;
  std::unique_ptr<KvPropertyGrid> grid;
};

TEST_F(CollectionEditorTest, TheInspectorRowOpensTheEditorListingTheItems) {
  KvPropertyRow* row = grid->Model()->FindRow({"Columns"});
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->HasDialog());
  EXPECT_EQ(row->DisplayText(), "(TSampleColumns)");
  ASSERT_TRUE(grid->FocusRow({"Columns"}));
  grid->EditFocusedRow();
  settle();
  KvInplaceEditor* editor = nullptr;
  // The viewport may hold more than one in-place editor, so the one belonging to the Columns row
  // is picked.
  for (auto* e : grid->viewport()->findChildren<KvInplaceEditor*>())
    if (e->Row() == row) editor = e;
  ASSERT_TRUE(editor);
  editor->findChild<QAbstractButton*>("button")->click();
  ASSERT_EQ(KvCollectionEditor::OpenEditors().size(), 1);
  KvCollectionEditor* e = KvCollectionEditor::OpenEditors().first();
  EXPECT_EQ(e->windowTitle(), "Columns");
  EXPECT_TRUE(e->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(e->windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(e->ItemTexts(), QStringList({"0 - Nazwa", "1 - Ilość", "2 - Cena"}));
  EXPECT_EQ(e->List()->count(), 3);
  EXPECT_EQ(e->acAdd()->text(), "&Add");
  EXPECT_EQ(e->acAdd()->shortcut(), QKeySequence(Qt::Key_Insert));
  EXPECT_EQ(e->acMoveDown()->text(), "Move Dow&n");
  EXPECT_EQ(e->acMoveDown()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
}

// An open window is found by its property name regardless of case, so "COLUMNS" gives the same
// one. Another name gets a new window even though the collection is the same.
TEST_F(CollectionEditorTest, OpeningAgainReusesTheWindowAnotherPropertyGetsItsOwn) {
  KvCollectionEditor* a = open();
  EXPECT_EQ(KvCollectionEditor::Show(grid.get(), &table, table.Columns(), "COLUMNS"), a);
  EXPECT_EQ(KvCollectionEditor::OpenEditors().size(), 1);
  KvCollectionEditor* b = KvCollectionEditor::Show(grid.get(), &table, table.Columns(), "Kolumny");
  EXPECT_NE(a, b);
  EXPECT_EQ(KvCollectionEditor::OpenEditors().size(), 2);
}

TEST_F(CollectionEditorTest, AddDeleteAndTheSelectionInTheInspector) {
  KvCollectionEditor* e = open();
  settle();
  EXPECT_FALSE(e->acDelete()->isEnabled());  // nothing selected
  e->Add();
  EXPECT_EQ(table.Columns()->Count(), 4);
  // The editor selects the new row at once, while the grid shows the new item only after settle().
  EXPECT_EQ(e->SelectedRows(), QList<int>({3}));
  settle();
  EXPECT_EQ(grid->ShownObject(), table.Columns()->Items(3));
  // Editing the item in the inspector renames its row.
  ASSERT_TRUE(grid->Model()->WriteRow(grid->Model()->FindRow({"Caption"}), QStringLiteral("Rabat")));
  settle();
  EXPECT_EQ(e->List()->item(3)->text(), "3 - Rabat");

  e->SelectRows({1});
  e->Delete();
  EXPECT_EQ(captions(), QStringList({"Nazwa", "Cena", "Rabat"}));
  // The selection stays at the same index, so row 1 now means "Cena", which moved up into the gap.
  EXPECT_EQ(e->SelectedRows(), QList<int>({1}));
  e->SelectRows({2});
  e->Delete();  // the last row: the new last one is selected
  EXPECT_EQ(e->SelectedRows(), QList<int>({1}));
  // Nothing selected: the inspector shows the collection.
  e->List()->clearSelection();
  settle();
  EXPECT_EQ(grid->ShownObject(), table.Columns());
}

// Deleting an item also takes it out of its collection; the loop counts on that to end with one
// item left.
TEST_F(CollectionEditorTest, DeletingTheOnlyItemClearsTheCollection) {
  while (table.Columns()->Count() > 1) delete table.Columns()->Items(1);
  KvCollectionEditor* e = open();
  e->SelectRows({0});
  e->Delete();
  EXPECT_EQ(table.Columns()->Count(), 0);
  EXPECT_EQ(e->List()->count(), 0);
  EXPECT_FALSE(e->acSelectAll()->isEnabled());
}

// Moving the first row up or the last row down changes nothing, and after a real move the
// selection goes with the item. The numbers in the list texts are positions, so they are renewed
// after each move.
TEST_F(CollectionEditorTest, MovesStopAtTheEndsAndDragReorders) {
  KvCollectionEditor* e = open();
  e->SelectRows({0});
  e->MoveUp();
  EXPECT_EQ(captions(), QStringList({"Nazwa", "Ilość", "Cena"}));
  e->MoveDown();
  EXPECT_EQ(captions(), QStringList({"Ilość", "Nazwa", "Cena"}));
  EXPECT_EQ(e->SelectedRows(), QList<int>({1}));
  e->SelectRows({2});
  e->MoveDown();
  EXPECT_EQ(captions(), QStringList({"Ilość", "Nazwa", "Cena"}));
  e->MoveUp();
  EXPECT_EQ(captions(), QStringList({"Ilość", "Cena", "Nazwa"}));
  EXPECT_EQ(e->ItemTexts(), QStringList({"0 - Ilość", "1 - Cena", "2 - Nazwa"}));

  // Dropping the selected row on the first row.
  e->SelectRows({2});
  // Row 2 takes the place of the row it is dropped on, and the rows from there on shift down by
  // one.
  e->DropOn(0);
  EXPECT_EQ(captions(), QStringList({"Nazwa", "Ilość", "Cena"}));
  EXPECT_EQ(e->SelectedRows(), QList<int>({0}));

  // Select all in the one-row list ends on the last row.
  e->SelectAll();
  EXPECT_EQ(e->SelectedRows(), QList<int>({2}));
}

TEST_F(CollectionEditorTest, ClosesWithItsInspector) {
  // QPointer turns null when the editor is destroyed, so the check below never touches a dead
  // object.
  QPointer<KvCollectionEditor> e = open();
  grid.reset();
  settle();
  EXPECT_TRUE(e.isNull());
  EXPECT_TRUE(KvCollectionEditor::OpenEditors().isEmpty());
}

// The settings key is named after the collection's class, not the property. That is why the editor
// for Bands takes over what the one for Columns stored when it closed.
TEST_F(CollectionEditorTest, KeepsItsPlaceAndToolbarPerCollectionClass) {
  {
    KvCollectionEditor* e = open();
    e->resize(300, 250);
    e->move(120, 130);
    e->acTextLabels()->setChecked(true);
    e->acToolbar()->setChecked(false);
    e->close();
    settle();
  }
  EXPECT_TRUE(KvCollectionEditor::OpenEditors().isEmpty());
  // Confirms that the environment variable took effect before the file is opened.
  EXPECT_TRUE(KvCollectionEditor::SettingsFileName().startsWith(dir.path()));
  KvSettings settings(KvCollectionEditor::SettingsFileName(), "Designer");
  auto key = settings.openKey("CollectionEditors\\TSampleColumns", false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->readInteger("Width"), 300);
  EXPECT_EQ(key->readInteger("Height"), 250);
  EXPECT_EQ(key->readBool("Toolbar"), false);
  EXPECT_EQ(key->readBool("TextLabels"), true);

  // The next editor of that class (another collection) starts so.
  KvCollectionEditor* e = KvCollectionEditor::Show(grid.get(), &table, table.Bands(), "Bands");
  e->Add();
  settle();
  EXPECT_EQ(e->size(), QSize(300, 250));
  EXPECT_FALSE(e->acToolbar()->isChecked());
  EXPECT_FALSE(e->ToolBar()->isVisible());
  EXPECT_TRUE(e->acTextLabels()->isChecked());
}

TEST_F(CollectionEditorTest, TheListAndDragTwinHasNoCommandsAndShowsTheSelection) {
  KvCollectionEditor* e = KvCollectionEditor::Show(grid.get(), &table, table.Columns(), "Columns",
                                                   KvCollectionEditor::Options(), KvCollectionEditor::Mode::ListAndDrag);
  EXPECT_FALSE(e->ToolBar()->isVisible());
  EXPECT_FALSE(e->acAdd()->isEnabled());
  e->List()->item(0)->setSelected(true);
  e->List()->item(2)->setSelected(true);
  // The action is disabled in this mode, and triggering a disabled action does nothing, so all
  // three items remain.
  e->acDelete()->trigger();
  EXPECT_EQ(table.Columns()->Count(), 3);
  settle();
  EXPECT_EQ(grid->ShownObjects(), QList<QObject*>({table.Columns()->Items(0), table.Columns()->Items(2)}));
  // Rows 0 and 2 are dropped on row 1. The result matches putting each at index 1 in turn: first
  // "Ilość, Nazwa, Cena", then "Ilość, Cena, Nazwa".
  e->DropOn(1);
  EXPECT_EQ(captions(), QStringList({"Ilość", "Cena", "Nazwa"}));
}

}  // namespace

#include "KvCollectionEditorTest.moc"
