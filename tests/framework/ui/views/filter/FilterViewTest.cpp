// The filter view without a server: its stored form, containment, the
// composed panel, saving queries and the two dialogs.

#include "FilterTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "framework/ui/elements/TKvUISimpleItems.h"
#include "framework/ui/views/filter/TKvDBFilterControl.h"
#include "framework/ui/views/filter/TKvFilterLayoutGroup.h"
#include "framework/ui/views/filter/TKvFilterOrganizeQueryForm.h"
#include "framework/ui/views/filter/TKvFilterSaveQueryForm.h"
#include "framework/ui/views/filter/TKvUIFilterView.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <gtest/gtest.h>

namespace {

// Visibility is run-time state only. The view is shown before it is written, so a stored flag
// would have to appear in the XML, and reading gives a hidden view whatever the XML says.
TEST(TKvUIFilterView, StartsHiddenAndNeverStoresVisible) {
  // Fills the class registry that the two Find() calls below look into.
  KvRegisterUIClasses();
  ASSERT_NE(KvClassRegistry::Find(QStringLiteral("TKvUIFilterView")), nullptr);
  ASSERT_NE(KvClassRegistry::Find(QStringLiteral("TKvFilterLayoutGroup")), nullptr);
  TKvUIFilterView v;
  EXPECT_FALSE(v.Visible());
  v.SetName(QStringLiteral("fvTowary"));
  v.SetDataset(QStringLiteral("Towary"));
  v.Show();
  EXPECT_TRUE(v.Visible());
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&v);
  EXPECT_FALSE(xml.contains("Visible")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("Towary")) << xml.toStdString();
  TKvUIFilterView back;
  streamer.FromXml(&back, xml);
  EXPECT_FALSE(back.Visible());
  // A stored True (written by hand) is not taken either.
  TKvUIFilterView edited;
  // replace() changes the array in place, so it works on a copy and leaves xml as it was written.
  streamer.FromXml(&edited, QByteArray(xml).replace("</Name>", "</Name><Visible>True</Visible>"));
  EXPECT_FALSE(edited.Visible());
  // The name proves that the edited XML was really read and that the flag alone was ignored.
  EXPECT_EQ(edited.Name(), QStringLiteral("fvTowary"));
  EXPECT_EQ(back.Dataset(), QStringLiteral("Towary"));
}

// The validator lets a button-row item into the view and turns down a label, another filter view
// and a null item, each with false and no exception.
TEST(TKvUIFilterView, AcceptsOnlyButtonRowItems) {
  TKvUIFilterViewValidator validator;
  TKvUIFilterView v;
  TKvUIBRItem item;
  TKvUILabel label;
  TKvUIFilterView other;
  EXPECT_TRUE(validator.ValidateItem(&v, &item));
  EXPECT_FALSE(validator.ValidateItem(&v, &label));
  EXPECT_FALSE(validator.ValidateItem(&v, &other));
  EXPECT_FALSE(validator.ValidateItem(&v, nullptr));
}

class FilterViewUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // Makes the form answer every provider request with null, so composing a view never needs a
    // server. It has to be set before compose().
    form.withProviders = false;
    // Loads the single statement entry and counts as the first load, which is why the tests
    // compare owl.loads with a value taken beforehand.
    owl.LoadQueries();
  }
  // Composes a view either inside the work list or standing alone. Being in a work list decides
  // whether saving and organizing do anything. The two filter items are added by hand, since there
  // is no provider to take fields from.
  TKvUIFilterView* compose(bool inOwl = true) {
    auto* v = new TKvUIFilterView;
    v->SetName(QStringLiteral("fvTowary"));
    v->SetDataset(QStringLiteral("Towary"));
    if (inOwl) owl.AddElement(v);
    else loose.reset(v);
    v->Compose(form.layout->root());
    TKvDBFilterControl* c = v->FilterControl();
    c->AddItem({QStringLiteral("Nazwa"), QStringLiteral("nazwa"), KvDef::ftWideString, {}, {}});
    c->AddItem({QStringLiteral("Cena"), QStringLiteral("cena"), KvDef::ftFMTBcd, {}, {}});
    return v;
  }
  // Puts the value straight into the condition instead of typing it, as these tests are about
  // storing criteria and not about parsing input.
  static void addCondition(TKvUIFilterView* v, const QString& field, KvGridFilterOp op, const QVariant& value) {
    KvGridFilterCondition c;
    c.fieldName = field;
    c.op = op;
    c.value = value;
    v->FilterControl()->AddCondition(c);
  }
  // Saves through the dialog, typing `name` (or cancelling when it is null).
  void saveAs(TKvUIFilterView* v, const QString& name) {
    // Scheduled before SaveQuery(), because the modal dialog does not return until it is closed;
    // the timer then fires inside the dialog's own event loop.
    kvWhenShown<TKvFilterSaveQueryForm>([name](TKvFilterSaveQueryForm* f) {
      // Only a null QString means cancel. An empty but non-null name would go on to the OK button.
      if (name.isNull()) {
        f->CancelButton()->click();
        return;
      }
      f->NameEdit()->setText(name);
      f->OkButton()->click();
    });
    v->SaveQuery();
  }
  std::optional<KvSettingsKey> key(const QString& name) {
    // The false asks for an existing key only, so a query that was never saved comes back as an
    // empty optional.
    return KvSettings::user().openKey(KvSavedQueries::keyNames(owl.Name(), name), false);
  }

  KvScopedUiService ui;
  KvScopedUserSettings settings;
  KvFilterTestPageForm form;
  TKvFilterTestOwl owl;
  std::unique_ptr<TKvUIFilterView> loose;
};

// The error names the view, so a page with several views tells which one is incomplete. Nothing is
// left in the layout after the exception.
TEST_F(FilterViewUi, ComposeWithoutDatasetRaises) {
  TKvUIFilterView v;
  v.SetName(QStringLiteral("fvBez"));
  try {
    v.Compose(form.layout->root());
    ADD_FAILURE() << "composed";
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [fvBez]"));
  }
  EXPECT_EQ(v.LayoutItem(), nullptr);
}

// The panel is composed once with all its parts; being hidden and being collapsed are separate
// states, and the control is on screen only when the group is both shown and expanded.
TEST_F(FilterViewUi, ComposesACollapsedGroupWithFourButtons) {
  TKvUIFilterView* v = compose();
  TKvFilterLayoutGroup* g = v->FilterGroup();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->name(), QStringLiteral("fvTowary"));
  EXPECT_EQ(g->caption(), QStringLiteral("Filtr zaawansowany"));
  EXPECT_TRUE(g->showExpandButton());
  EXPECT_FALSE(g->isExpanded());
  EXPECT_TRUE(g->isLocked());
  EXPECT_FALSE(g->isVisible());  // the view starts hidden
  ASSERT_NE(v->FilterControl(), nullptr);
  EXPECT_EQ(v->FilterControlLayoutItem()->parentGroup(), g);
  QStringList captions;
  // Walks the group's whole subtree and keeps only the items that hold a button, so the filter
  // control itself does not disturb the list of captions.
  for (KvLayoutItem* item : g->descendants())
    if (auto* ci = qobject_cast<KvLayoutControlItem*>(item))
      if (auto* b = qobject_cast<KvButton*>(ci->widget())) captions << b->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Wyczyść"), QStringLiteral("Zapisz zapytanie..."),
                                   QStringLiteral("Organizuj...")}));
  ASSERT_NE(v->OkAction(), nullptr);
  // The actions belong to the page form and not to the view or its group.
  EXPECT_EQ(v->OkAction()->parent(), &form);
  EXPECT_EQ(v->SaveAction()->text(), QStringLiteral("Zapisz zapytanie..."));

  // Show and Hide follow through to the group the user sees.
  v->Show();
  form.show();
  EXPECT_TRUE(g->isVisible());
  // The group starts collapsed, so it is expanded first; processing events lets the layout give
  // the control its size before the width is read.
  g->setExpanded(true, false);
  QApplication::processEvents();
  EXPECT_TRUE(v->FilterControl()->isVisible());
  EXPECT_GT(v->FilterControl()->width(), 300);
  v->Hide();
  EXPECT_FALSE(g->isVisible());
}

// A parent that is no layout group is answered with null and no exception, unlike a missing data
// source, which raises.
TEST_F(FilterViewUi, NothingIsComposedOutsideALayoutGroup) {
  TKvUIFilterView v;
  v.SetName(QStringLiteral("fv"));
  v.SetDataset(QStringLiteral("Towary"));
  QWidget plain;
  EXPECT_EQ(v.Compose(&plain), nullptr);
  EXPECT_EQ(v.LayoutItem(), nullptr);
  EXPECT_EQ(v.FilterControl(), nullptr);
}

TEST_F(FilterViewUi, SavingEmptyCriteriaSaysSoAndWritesNothing) {
  TKvUIFilterView* v = compose();
  // No dialog handler is scheduled here: the empty criteria have to be noticed before a dialog
  // opens, or this call would wait for the user.
  v->SaveQuery();
  EXPECT_EQ(ui.scripted().texts(), QStringList{QStringLiteral("Pusty filtr!")});
  // An empty query name addresses the key above the work list's saved queries, so its absence
  // means nothing at all was written.
  EXPECT_FALSE(KvSettings::user().openKey(KvSavedQueries::keyNames(owl.Name(), QString()), false).has_value());
}

// Both the value and the query name contain slashes and backslashes. In the name they must not
// split the key into nested ones, and in the value they must come back unchanged.
TEST_F(FilterViewUi, SavedQueryKeepsItsValuesUnderOneKeyName) {
  TKvUIFilterView* v = compose();
  addCondition(v, QStringLiteral("nazwa"), KvGridFilterOp::Contains, QStringLiteral("a/b\\c"));
  const int loads = owl.loads;
  const QString name = QStringLiteral("Moje\\zapytanie/1");
  saveAs(v, name);
  // Saving makes the work list reload once, so that its selector can show the new query.
  EXPECT_EQ(owl.loads, loads + 1);
  auto k = key(name);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->names().size(), 4);
  EXPECT_EQ(k->readString(QStringLiteral("Name")), name);
  EXPECT_EQ(k->readString(QStringLiteral("FilterText")), v->FilterControl()->FilterText());
  EXPECT_EQ(k->readString(QStringLiteral("QueryName")), QString());  // no provider on this page
  EXPECT_EQ(k->readBool(QStringLiteral("Custom")), true);
  EXPECT_EQ(k->readBool(QStringLiteral("Default")), false);
  EXPECT_EQ(k->readInteger(QStringLiteral("RefreshInterval")), 0);
  EXPECT_EQ(k->readBinary(QStringLiteral("Filter")), v->FilterControl()->SaveToBytes());
  // The bytes load back into the control.
  v->FilterControl()->Clear();
  // With false the criteria are only loaded into the control and not applied.
  v->LoadFromBuffer(*k->readBinary(QStringLiteral("Filter")), false);
  // The control was cleared just before, so the one condition can only come from the stored bytes.
  EXPECT_EQ(v->FilterControl()->ConditionCount(), 1);
  EXPECT_EQ(k->readString(QStringLiteral("FilterText")), v->FilterControl()->FilterText());

  // Saving again under the same name overwrites it and clears its Default.
  k->writeBool(QStringLiteral("Default"), true);
  addCondition(v, QStringLiteral("cena"), KvGridFilterOp::Greater, QStringLiteral("3"));
  saveAs(v, name);
  // Opened again to read what the second save left, including the text that now covers both
  // conditions.
  auto again = key(name);
  EXPECT_EQ(again->readBool(QStringLiteral("Default")), false);
  EXPECT_EQ(again->readString(QStringLiteral("FilterText")), v->FilterControl()->FilterText());

  // Cancel writes nothing, and the selector still reloads.
  const int before = owl.loads;
  // The null name makes the helper press Cancel.
  saveAs(v, QString());
  EXPECT_EQ(owl.loads, before + 1);
  // Exactly one name after two saves and a cancel: the second save reused the key, and the
  // separators in the name made no further ones.
  EXPECT_EQ(KvSettings::user().openKey(KvSavedQueries::keyNames(owl.Name(), QString()), false)->keyNames(),
            QStringList{name});
}

TEST_F(FilterViewUi, OutsideAWorkListSaveAndOrganizeDoNothing) {
  TKvUIFilterView* v = compose(false);
  // A condition is present so that the "empty filter" message cannot be what stops the save.
  addCondition(v, QStringLiteral("nazwa"), KvGridFilterOp::Equal, QStringLiteral("x"));
  v->SaveQuery();
  v->OrganizeQueries();
  // Neither call may show anything. A modal dialog would also block here, as nothing is scheduled
  // to close it.
  EXPECT_TRUE(ui.scripted().calls().isEmpty());
  EXPECT_TRUE(KvSavedQueries::load(owl.Name()).empty());
}

TEST(TKvFilterSaveQueryForm, OkOnlyWithAName) {
  TKvFilterSaveQueryForm f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Zapisz zapytanie"));
  EXPECT_FALSE(f.OkButton()->isEnabled());
  EXPECT_EQ(f.OkButton()->text(), QStringLiteral("Zapisz zapytanie"));
  EXPECT_EQ(f.CancelButton()->text(), QStringLiteral("Anuluj"));
  EXPECT_EQ(f.NameEdit()->placeholderText(), QStringLiteral("Wpisz nazwę zapytania"));
  // Spaces alone do not count as a name, and spaces around a real one are trimmed: " Q1 " gives
  // "Q1".
  f.NameEdit()->setText(QStringLiteral("   "));
  EXPECT_FALSE(f.OkButton()->isEnabled());
  f.NameEdit()->setText(QStringLiteral(" Q1 "));
  EXPECT_TRUE(f.OkButton()->isEnabled());
  EXPECT_EQ(f.QueryName(), QStringLiteral("Q1"));
}

// The organize dialog over two statements and three saved queries.
class OrganizeDialog : public ::testing::Test {
 public:
  // Also called again by the table of cases, so it builds the whole state anew. The fixture's
  // members are public because the cases reach them through an OrganizeDialog reference, where
  // protected members would not be accessible.
  void SetUp() override {
    owl.statements = {QStringLiteral("Wszystkie"), QStringLiteral("Aktywne")};
    // The bytes are no real criteria, only a mark of the query they were saved with, so a test can
    // see whose content ended up under which name.
    for (const char* n : {"A", "B", "C"})
      KvSavedQueries::save(owl.Name(), QString::fromLatin1(n), QByteArray("bytes-") + n, QStringLiteral("text ") + n,
                           QStringLiteral("Aktywne"));
    // Written after saving, since a save stores Default as False.
    KvSettings::user().openKey(KvSavedQueries::keyNames(owl.Name(), QStringLiteral("B")), false)->writeBool(
        QStringLiteral("Default"), true);
    // Loaded after the flag is written, so the entries given to the dialog already know that B is
    // the default.
    owl.LoadQueries();
    // The entries are passed as raw pointers owned by the work list; its next LoadQueries() frees
    // them.
    dialog = std::make_unique<TKvFilterOrganizeQueryForm>(nullptr, owl.GetStatements());
  }
  // Finds a row by the text shown now, so after a rename the new name has to be used. Gives -1
  // when there is no such row.
  int row(const QString& text) const {
    for (int r = 0; r < dialog->Table()->rowCount(); ++r)
      if (dialog->Table()->item(r, 0)->text() == text) return r;
    return -1;
  }
  bool checked(const QString& text) const {
    // The row must exist: for -1 the table returns no item to read from.
    return dialog->Table()->item(row(text), TKvFilterOrganizeQueryForm::colDefault)->checkState() == Qt::Checked;
  }
  void check(const QString& text) {
    dialog->Table()->item(row(text), TKvFilterOrganizeQueryForm::colDefault)->setCheckState(Qt::Checked);
  }
  // Reads the settings and not the dialog, giving lines such as "B*:bytes-B", where the star marks
  // the default. Sorting makes the result independent of the order of the keys.
  QStringList stored() const {
    QStringList out;
    for (const KvSavedQuery& q : KvSavedQueries::load(owl.Name()))
      out << q.name + (q.isDefault ? QStringLiteral("*") : QString()) + QLatin1Char(':') + QString::fromLatin1(q.filter);
    out.sort();
    return out;
  }

  KvScopedUiService ui;
  KvScopedUserSettings settings;
  TKvFilterTestOwl owl;
  std::unique_ptr<TKvFilterOrganizeQueryForm> dialog;
};

TEST_F(OrganizeDialog, ShowsEveryEntryAndStartsFromTheStoredDefault) {
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Organizuj zapytania"));
  // Two statements and three saved queries.
  ASSERT_EQ(dialog->Table()->rowCount(), 5);
  EXPECT_EQ(dialog->Table()->horizontalHeaderItem(0)->text(), QStringLiteral("Nazwa zapytania"));
  EXPECT_EQ(dialog->Table()->horizontalHeaderItem(1)->text(), QStringLiteral("Domyślne"));
  EXPECT_EQ(dialog->Table()->horizontalHeaderItem(2)->text(), QStringLiteral("Uruchom automatycznie"));
  EXPECT_TRUE(checked(QStringLiteral("B")));
  EXPECT_FALSE(checked(QStringLiteral("A")));
  // Statements: no default, no renaming, no deleting.
  QTableWidgetItem* st = dialog->Table()->item(row(QStringLiteral("Aktywne")), 1);
  EXPECT_FALSE(st->flags() & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(dialog->Table()->item(row(QStringLiteral("Aktywne")), 0)->flags() & Qt::ItemIsEditable);
  dialog->Table()->setCurrentCell(row(QStringLiteral("Aktywne")), 0);
  EXPECT_FALSE(dialog->DeleteButton()->isEnabled());
  dialog->Table()->setCurrentCell(row(QStringLiteral("A")), 0);
  EXPECT_TRUE(dialog->DeleteButton()->isEnabled());
  // OK without changes keeps everything, the default too.
  const QStringList before = stored();
  // Applying an untouched dialog must not lose the default or the bytes of any query.
  ASSERT_TRUE(dialog->Apply());
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(before.contains(QStringLiteral("B*:bytes-B")));
}

TEST_F(OrganizeDialog, ChangesAsATable) {
  struct Case {
    const char* what;
    std::function<void(OrganizeDialog&)> act;
    // What Apply() returns; false goes with a message and unchanged settings.
    bool applied;
    // The saved queries afterwards, in the form and order that stored() gives.
    QStringList expected;
    QString message;
  };
  const Case cases[] = {
      {"a second default unchecks the first",
       [](OrganizeDialog& t) {
         t.check(QStringLiteral("C"));
         // The first default is unchecked in the table at once, before anything is applied.
         EXPECT_FALSE(t.checked(QStringLiteral("B")));
       },
       true, {"A:bytes-A", "B:bytes-B", "C*:bytes-C"}, {}},
      {"deleting removes only that key",
       [](OrganizeDialog& t) {
         t.dialog->Table()->setCurrentCell(t.row(QStringLiteral("A")), 0);
         t.dialog->DeleteCurrentRow();
       },
       true, {"B*:bytes-B", "C:bytes-C"}, {}},
      {"statements cannot be deleted",
       [](OrganizeDialog& t) {
         t.dialog->Table()->setCurrentCell(t.row(QStringLiteral("Wszystkie")), 0);
         t.dialog->DeleteCurrentRow();
         // Deleting on a statement's row does nothing, so the dialog still has all five rows.
         EXPECT_EQ(t.dialog->Table()->rowCount(), 5);
       },
       true, {"A:bytes-A", "B*:bytes-B", "C:bytes-C"}, {}},
      {"a rename keeps the query and its default",
       [](OrganizeDialog& t) { t.dialog->Table()->item(t.row(QStringLiteral("B")), 0)->setText(QStringLiteral("B nowe")); },
       true, {"A:bytes-A", "B nowe*:bytes-B", "C:bytes-C"}, {}},
      {"two names swapped",
       [](OrganizeDialog& t) {
         // Both rows are looked up before either is renamed; after the first change two rows read
         // "C" and a lookup by text would find the wrong one.
         const int a = t.row(QStringLiteral("A")), c = t.row(QStringLiteral("C"));
         // Between the two edits the names clash, which is allowed until Apply(). Written one by
         // one, A's query stored as "C" would overwrite C's bytes before they were moved, so the
         // expected result has each content under the other name.
         t.dialog->Table()->item(a, 0)->setText(QStringLiteral("C"));
         t.dialog->Table()->item(c, 0)->setText(QStringLiteral("A"));
       },
       true, {"A:bytes-C", "B*:bytes-B", "C:bytes-A"}, {}},
      {"a taken name writes nothing",
       [](OrganizeDialog& t) {
         // A valid deletion is combined with a refused rename. A must still be stored afterwards,
         // which shows that Apply() checks all names before it writes or deletes anything.
         t.dialog->Table()->setCurrentCell(t.row(QStringLiteral("A")), 0);
         t.dialog->DeleteCurrentRow();
         // Names are compared without regard to case, so "b" is already taken by "B".
         t.dialog->Table()->item(t.row(QStringLiteral("C")), 0)->setText(QStringLiteral("b"));
       },
       false, {"A:bytes-A", "B*:bytes-B", "C:bytes-C"}, QStringLiteral("Zapytanie o nazwie [b] już istnieje")},
      {"an empty name writes nothing",
       [](OrganizeDialog& t) { t.dialog->Table()->item(t.row(QStringLiteral("C")), 0)->setText(QStringLiteral(" ")); },
       false, {"A:bytes-A", "B*:bytes-B", "C:bytes-C"}, QStringLiteral("Zapytanie o nazwie [] już istnieje")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    ui.scripted().clear();
    // The empty name removes the key that holds all saved queries. Otherwise a name made by an
    // earlier case, such as "B nowe", would turn up in the next one.
    KvSettings::user().deleteKey(KvSavedQueries::keyNames(owl.Name(), QString()));
    SetUp();
    c.act(*this);
    EXPECT_EQ(dialog->Apply(), c.applied);
    EXPECT_EQ(stored(), c.expected);
    // An applied case must show no message, and a refused one exactly its own.
    EXPECT_EQ(ui.scripted().texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
  }
}

// Deleting a row and checking a default change only the table until they are applied, so
// cancelling leaves the settings alone.
TEST_F(OrganizeDialog, CancelKeepsEverything) {
  const QStringList before = stored();
  dialog->Table()->setCurrentCell(row(QStringLiteral("A")), 0);
  dialog->DeleteCurrentRow();
  check(QStringLiteral("C"));
  // Scheduled first, because showModal() returns only after the dialog is closed.
  kvWhenShown<TKvFilterOrganizeQueryForm>([](TKvFilterOrganizeQueryForm* f) { f->CancelButton()->click(); });
  EXPECT_EQ(dialog->showModal(), mrCancel);
  EXPECT_EQ(stored(), before);
}

}  // namespace
