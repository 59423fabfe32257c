/*
 * Runs the shared behaviour of views through the small TKvUITestView kind: defaults, the dataset
 * name and the fields drawn from its definition, composing a control, and linking to a provider. A
 * test registers definitions in the one schema object, then gives a view a dataset name; this
 * attaches a listener to the definition and, only while the schema is designing and not loading,
 * refills the view's fields. Those two states belong to the schema and not to a view, so a
 * KvViewSchemaStates guard sets them for a scope. Views and guards are locals of the test body, so
 * they are gone before the fixture deletes the definitions.
 */
#include "KvFixturePageForm.h"
#include "ViewTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/ui/views/TDataLinkReflector.h"
#include "framework/ui/views/TKvPlainViewFields.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Dataset definitions in memory for one test, removed afterwards.
class ViewTest : public ::testing::Test {
 protected:
  // The qualified SetName calls name the items without going through a SetName of the data set or
  // field class itself. A leading underscore makes a field read-only: "_nip" is, "nazwa" is not.
  TKvDataSet* definition(const QString& name, const QStringList& fields) {
    TKvDataSet* ds = SchemaInstance()->Datasets()->Add();
    ds->TKvCollectionItem::SetName(name);
    for (const QString& f : fields) {
      TKvField* field = ds->Fields()->Add();
      field->TKvCollectionItem::SetName(f);
      field->SetReadOnly(f.startsWith(QLatin1Char('_')));
    }
    made << ds;
    return ds;
  }
  // Designing is ended before the definitions are deleted. The list holds QPointers, which turn
  // null when their object dies, so a definition already destroyed by a test is skipped and not
  // deleted twice.
  void TearDown() override {
    SchemaInstance()->Designed();
    for (const QPointer<TKvDataSet>& ds : made)
      if (ds) delete ds.data();
  }
  QList<QPointer<TKvDataSet>> made;
  // Scripted user interface for the life of the test; messages meant for the user are collected in
  // scripted().texts(), where a test can read them.
  KvScopedUiService ui;
};

// Keeps the collection's order, so comparing the result also checks the order of the fields and
// not just their presence.
QStringList fieldNames(TKvUICustomView& view) {
  QStringList out;
  for (int i = 0; i < view.Fields()->Count(); ++i) out << view.Fields()->Items(i)->FieldName();
  return out;
}

TEST_F(ViewTest, Defaults) {
  TKvUITestView view;
  EXPECT_TRUE(view.Active());
  EXPECT_TRUE(view.DisconnectInvisible());
  EXPECT_TRUE(view.ReadOnly());
  EXPECT_FALSE(view.FocusOnEdit());
  EXPECT_TRUE(view.CanValidate());  // the kind's constructor sets it
  EXPECT_TRUE(view.Dataset().isEmpty());
  EXPECT_FALSE(view.IsLinking());
  EXPECT_NE(view.DataLinkReflector(), nullptr);
  EXPECT_EQ(view.DataLinkReflector()->DataSource(), nullptr);
  EXPECT_EQ(view.Fields()->metaObject(), &TKvGridViewFields::staticMetaObject);
  // The 36 characters between the braces are 32 upper-case hex digits and 4 hyphens. The pattern
  // checks the alphabet and the length, not where the hyphens stand.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(view.GUID()).hasMatch());
  TKvUITestView other;
  EXPECT_NE(view.GUID(), other.GUID());
  EXPECT_FALSE(view.Validate(new TKvUITestView(&view)));  // a view takes no children
}

TEST_F(ViewTest, GuidTextIsParsedOnChange) {
  TKvUITestViewPage page;
  auto* view = new TKvUITestView();
  // The view joins the page before designing starts. The count of exactly 1 after the first
  // SetGUID shows that joining did not mark the page.
  page.AddElement(view);
  KvViewSchemaStates states(true, false);
  const QString g = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
  view->SetGUID(g);
  EXPECT_EQ(view->GUID(), g);
  EXPECT_EQ(page.modified, 1);
  // An equal GUID is no change, so the page is not marked a second time.
  view->SetGUID(g);
  EXPECT_EQ(page.modified, 1);
  // The text is parsed before anything is stored: a failed parse throws and the old GUID stays.
  EXPECT_THROW(view->SetGUID(QStringLiteral("nie-guid")), EKvError);
  EXPECT_EQ(view->GUID(), g);
}

// A parent that implements IKvBusinessObjectGetter overrides the view's own name: Dataset()
// answers the parent's "Zamowienia", while the name that was set is still kept and can be read
// with StoredDataset().
TEST_F(ViewTest, DatasetOfABusinessObjectParent) {
  TKvUITestObjectList list;
  auto* view = new TKvUITestView();
  list.AddElement(view);
  view->SetDataset(QStringLiteral("Klienci"));
  EXPECT_EQ(view->Dataset(), QStringLiteral("Zamowienia"));
  EXPECT_EQ(view->StoredDataset(), QStringLiteral("Klienci"));
}

TEST_F(ViewTest, SettingTheSameDatasetDoesNothing) {
  TKvDataSet* klienci = definition(QStringLiteral("Klienci"), {QStringLiteral("id")});
  TKvUITestViewPage page;
  auto* view = new TKvUITestView();
  page.AddElement(view);
  view->SetDataset(QStringLiteral("Klienci"));
  EXPECT_EQ(klienci->ListenerCount(), 1);
  // Designing starts only after the first SetDataset, so the view has no fields yet. The field "x"
  // added by hand is a marker: a refill would remove it.
  KvViewSchemaStates states(true, false);
  view->Fields()->Add()->SetFieldName(QStringLiteral("x"));
  // Clears what adding the field may have counted, so that the next check sees SetDataset alone.
  page.modified = 0;
  view->SetDataset(QStringLiteral("Klienci"));
  EXPECT_EQ(page.modified, 0);
  EXPECT_EQ(klienci->ListenerCount(), 1);
  // Another case is another name: the fields go, the definition is found again.
  view->SetDataset(QStringLiteral("KLIENCI"));
  EXPECT_GT(page.modified, 0);
  // Still one listener: the view left the definition and joined it again. Joining without leaving
  // would give 2.
  EXPECT_EQ(klienci->ListenerCount(), 1);
  // The marker "x" is gone and "id" came from the definition, which shows that the refill ran.
  EXPECT_EQ(fieldNames(*view), QStringList{QStringLiteral("id")});
}

TEST_F(ViewTest, DesigningFillsAndReplacesFields) {
  definition(QStringLiteral("Klienci"), {QStringLiteral("id"), QStringLiteral("nazwa"), QStringLiteral("_nip")});
  TKvDataSet* faktury = definition(QStringLiteral("Faktury"), {QStringLiteral("numer"), QStringLiteral("kwota")});
  KvViewSchemaStates states(true, false);
  TKvUITestView view;
  view.SetDataset(QStringLiteral("Klienci"));
  EXPECT_EQ(fieldNames(view), (QStringList{QStringLiteral("id"), QStringLiteral("nazwa"), QStringLiteral("_nip")}));
  EXPECT_TRUE(view.Fields()->Items(0)->ReadOnly() == false);  // read-only imported from the definition
  EXPECT_TRUE(view.Fields()->Items(2)->ReadOnly());
  // Changing the name replaces the fields and does not merge them: three from Klienci give way to
  // two from Faktury.
  view.SetDataset(QStringLiteral("Faktury"));
  EXPECT_EQ(fieldNames(view), (QStringList{QStringLiteral("numer"), QStringLiteral("kwota")}));
  EXPECT_EQ(faktury->ListenerCount(), 1);
  // An empty name clears the fields and also takes the listener off the old definition.
  view.SetDataset(QString());
  EXPECT_EQ(view.Fields()->Count(), 0);
  EXPECT_EQ(faktury->ListenerCount(), 0);
  // A name the schema does not know: no fields, no error.
  view.SetDataset(QStringLiteral("Nieznane"));
  EXPECT_EQ(view.Fields()->Count(), 0);
}

TEST_F(ViewTest, NothingIsSynchronizedWhileLoadingOrOutsideTheDesigner) {
  definition(QStringLiteral("Klienci"), {QStringLiteral("id")});
  for (const bool designing : {false, true}) {
    // The first pass is neither designing nor loading, the second is both. Neither may fill the
    // fields: the first lacks designing, and in the second loading wins over it, since fields
    // being loaded must not be mixed with generated ones.
    KvViewSchemaStates states(designing, designing);
    TKvUITestView view;
    view.SetDataset(QStringLiteral("Klienci"));
    EXPECT_EQ(view.Fields()->Count(), 0) << designing;
  }
  // A page being read counts as loading too.
  KvViewSchemaStates states(true, false);
  TKvUITestView view;
  // The schema itself is not loading here. The read scope on the element alone is enough to hold
  // back the fill.
  KvElementReadScope reading(&view);
  view.SetDataset(QStringLiteral("Klienci"));
  EXPECT_EQ(view.Fields()->Count(), 0);
}

TEST_F(ViewTest, SynchronizeAddsOnlyMissingFields) {
  definition(QStringLiteral("Klienci"), {QStringLiteral("id"), QStringLiteral("_nip")});
  TKvUITestView view;
  // No designing state is set in this test, so this only stores the name. The fields come from the
  // explicit SynchronizeWithDataSet calls below.
  view.SetDataset(QStringLiteral("Klienci"));
  TKvCustomViewField* own = view.Fields()->Add();
  // The item name differs from the definition's in case, while the field name is the same. The
  // definition's "id" must be taken as present, or the count below would be 3.
  own->TKvCollectionItem::SetName(QStringLiteral("ID"));
  own->SetFieldName(QStringLiteral("id"));
  own->SetReadOnly(false);
  view.SynchronizeWithDataSet(false, false);
  ASSERT_EQ(view.Fields()->Count(), 2);
  // The same object is still first, so the existing field was neither replaced nor moved; "_nip"
  // was appended after it with its read-only flag.
  EXPECT_EQ(view.Fields()->Items(0), own);
  EXPECT_FALSE(own->ReadOnly());
  EXPECT_EQ(view.Fields()->Items(1)->FieldName(), QStringLiteral("_nip"));
  EXPECT_TRUE(view.Fields()->Items(1)->ReadOnly());
  view.SynchronizeWithDataSet(true, true);
  EXPECT_EQ(fieldNames(view), (QStringList{QStringLiteral("id"), QStringLiteral("_nip")}));
  EXPECT_FALSE(view.Fields()->Items(0)->ReadOnly());
  // An unknown data source is a checked error.
  TKvUITestView stray;
  // Setting an unknown name raises nothing; the error comes only from the explicit synchronizing.
  stray.SetDataset(QStringLiteral("Brak"));
  EXPECT_THROW(stray.SynchronizeWithDataSet(true, true), EKvException);
}

TEST_F(ViewTest, DefinitionListenersWhileDesigning) {
  TKvDataSet* klienci = definition(QStringLiteral("Klienci"), {QStringLiteral("id")});
  TKvDataSet* inny = definition(QStringLiteral("Inny"), {QStringLiteral("id")});
  TKvUITestView view;
  view.SetName(QStringLiteral("gvKlienci"));
  // The listener is attached even though designing has not started yet; the refusal below depends
  // on it.
  view.SetDataset(QStringLiteral("Klienci"));
  KvViewSchemaStates states(true, false);
  // Deleting the definition is refused; it stays.
  const int before = SchemaInstance()->Datasets()->Count();
  try {
    SchemaInstance()->Datasets()->Delete(klienci->Index());
    // FAIL() records the failure and returns from the test. It throws nothing, so the catch below
    // cannot swallow it.
    FAIL() << "deleted";
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Nie można usunąć źródła danych Klienci. Wykorzystywane w widoku gvKlienci.DataSet"));
  }
  EXPECT_EQ(SchemaInstance()->Datasets()->Count(), before);
  // A rename of another definition does not touch the view; its own does.
  inny->SetName(QStringLiteral("Inny2"));
  EXPECT_EQ(view.Dataset(), QStringLiteral("Klienci"));
  // The view stores its dataset by name, so it has to follow the rename through its listener. If
  // it did not, "Klienci" would no longer lead to any definition.
  klienci->SetName(QStringLiteral("Kontrahenci"));
  EXPECT_EQ(view.Dataset(), QStringLiteral("Kontrahenci"));
  EXPECT_EQ(klienci->ListenerCount(), 1);
  // Destroyed: the view forgets it and the user is told.
  klienci->BeforeDestruction();
  // BeforeDestruction was called by hand, so only the notice went out. The object itself still
  // exists and is deleted in TearDown.
  EXPECT_TRUE(view.Dataset().isEmpty());
  EXPECT_EQ(ui.scripted().texts().last(), QStringLiteral("Usunięto źródło danych [View : gvKlienci; DataSet : Kontrahenci]"));
}

// A view must take its listener off when it dies, or the longer-lived definition would go on
// notifying a dead object. The inner scope ends the view's life between the two counts.
TEST_F(ViewTest, FreedViewLeavesTheDefinition) {
  TKvDataSet* klienci = definition(QStringLiteral("Klienci"), {QStringLiteral("id")});
  {
    TKvUITestView view;
    view.SetDataset(QStringLiteral("Klienci"));
    EXPECT_EQ(klienci->ListenerCount(), 1);
  }
  EXPECT_EQ(klienci->ListenerCount(), 0);
}

TEST_F(ViewTest, ComposingNeedsANameAndAnIKvViewControl) {
  KvLayoutControl layout;
  TKvUITestView view;
  try {
    view.Compose(layout.root());
    FAIL() << "an unnamed view was composed";
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Brak nazwy widoku [klasa : TKvUITestView]"));
  }
  view.SetName(QStringLiteral("gvKlienci"));
  view.Compose(layout.root());
  auto* control = qobject_cast<KvTestViewControl*>(view.WrappedObject());
  ASSERT_NE(control, nullptr);
  // The test view's Compose never sets this pointer itself; the base-class steps it calls hand the
  // view to the control through IKvView.
  EXPECT_EQ(control->view, &view);
  EXPECT_EQ(control->objectName(), QStringLiteral("gvKlienci"));
  QWidget plain;
  try {
    view.SetWrappedObject(&plain);
    FAIL() << "a control without IKvView was taken";
  } catch (const EKvError& e) {
    // The text names the class of the view, not that of the widget that was turned down.
    EXPECT_EQ(e.message(), QStringLiteral("Klasa TKvUITestView nie implementuje interfejsu IKvView"));
  }
}

TEST_F(ViewTest, AssignCopiesSwitchesFieldsAndDataset) {
  definition(QStringLiteral("Klienci"), {QStringLiteral("id"), QStringLiteral("nazwa")});
  TKvUITestView src;
  src.SetName(QStringLiteral("gvZrodlo"));
  // The four switches are set to the opposite of their defaults, so one that Assign left out would
  // show up in the copy.
  src.SetActive(false);
  src.SetFocusOnEdit(true);
  src.SetDisconnectInvisible(false);
  src.SetReadOnly(false);
  src.SetGUID(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
  src.SetDataset(QStringLiteral("Klienci"));
  // Outside the designer SetDataset fills nothing, so the fields are fetched explicitly before one
  // is changed.
  src.SynchronizeWithDataSet(true, true);
  // The width is not part of the definition. Finding 150 in the copy proves that the fields were
  // copied from the source and not built again from the dataset.
  static_cast<TKvGridViewField*>(src.Fields()->Items(1))->SetWidth(150);
  TKvUITestView copy;
  copy.Assign(&src);
  EXPECT_FALSE(copy.Active());
  EXPECT_TRUE(copy.FocusOnEdit());
  EXPECT_FALSE(copy.DisconnectInvisible());
  EXPECT_FALSE(copy.ReadOnly());
  EXPECT_EQ(copy.GUID(), src.GUID());
  EXPECT_EQ(copy.Dataset(), QStringLiteral("Klienci"));
  EXPECT_EQ(copy.Name(), QStringLiteral("gvZrodlo"));
  ASSERT_EQ(fieldNames(copy), (QStringList{QStringLiteral("id"), QStringLiteral("nazwa")}));
  EXPECT_EQ(static_cast<TKvGridViewField*>(copy.Fields()->Items(1))->Width(), 150);
}

TEST_F(ViewTest, FieldTestsWithoutAProvider) {
  TKvUITestView view;
  view.SetName(QStringLiteral("gv"));
  // No form holds the control: linking finds nothing, each read tries once more.
  EXPECT_FALSE(view.IsReadOnlyField(QStringLiteral("id")));
  EXPECT_FALSE(view.IsRequiredField(QStringLiteral("id")));
  EXPECT_FALSE(view.IsAutoEditField(QStringLiteral("id")));
  EXPECT_EQ(view.Provider(), nullptr);
  EXPECT_EQ(view.Provider(), nullptr);
  // Link() counts its calls. Two reads of Provider() give 2, so the three field tests above did
  // not link, and a failed attempt is not remembered as final.
  EXPECT_EQ(view.links, 2);
  EXPECT_FALSE(view.IsLinking());
  try {
    view.IsPageLink(QStringLiteral("id"));
    FAIL() << "no column without a provider";
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono kolumny id w widoku gv"));
  }
}

// A page form that cannot supply providers.
class KvRefusingPageForm : public KvFixturePageForm {
  Q_OBJECT
 public:
  // Records the request before throwing, as name, statement and activate flag joined by bars.
  // "Klienci||1" is an empty statement with activation asked for.
  QObject* GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) override {
    asks << name + QLatin1Char('|') + statement + QLatin1Char('|') + (activate ? u'1' : u'0');
    throw EKvException(QStringLiteral("Nie można utworzyć providera %1").arg(name));
  }
};

TEST_F(ViewTest, LinkingEndsAlsoWhenThePageFormRaises) {
  KvRefusingPageForm form;
  TKvUITestView view;
  view.SetName(QStringLiteral("gv"));
  view.SetDataset(QStringLiteral("Klienci"));
  // The control has to sit inside the form's layout, because linking finds the page form from
  // where the control is.
  view.Compose(form.layout->root());
  try {
    view.Provider();
    FAIL() << "the page form's error was lost";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie można utworzyć providera Klienci"));
  }
  // The linking state must be left on the error path too, or the view would go on reporting a link
  // in progress.
  EXPECT_FALSE(view.IsLinking());
  EXPECT_EQ(form.asks, QStringList{QStringLiteral("Klienci||1")});
}

// The row class is static and shared by all rows, so a row made earlier sees a class set later.
// The last line puts it back to null for the tests that follow.
TEST_F(ViewTest, VerticalRowsMakeTheRowClassTheGridInstalls) {
  TKvCustomVerticalViewRow row;
  EXPECT_EQ(row.GetRowClass(), nullptr);
  TKvCustomVerticalViewRow::SetRowClass(&QWidget::staticMetaObject);
  EXPECT_EQ(row.GetRowClass(), &QWidget::staticMetaObject);
  TKvCustomVerticalViewRow::SetRowClass(nullptr);
}

TEST_F(ViewTest, ProviderOutsideLinkingIsACheckedError) {
  TKvUITestView view;
  view.SetName(QStringLiteral("gv"));
  // The address merely serves as a non-null value. The call has to throw because no linking is
  // under way.
  EXPECT_THROW(view.SetProvider(reinterpret_cast<TKvCustomProvider*>(&view)), EKvException);
  view.SetProvider(nullptr);  // dropping none is nothing
  EXPECT_EQ(view.unlinks, 0);
}

TEST_F(ViewTest, FocusFollowsTheControl) {
  KvLayoutControl layout;
  layout.resize(300, 200);
  TKvUITestView view;
  view.SetName(QStringLiteral("gv"));
  view.Compose(layout.root());
  layout.show();
  view.SetFocus();
  auto* control = qobject_cast<QWidget*>(view.WrappedObject());
  // Compared with the widget's own state and not with true, since whether a shown window really
  // gets the focus depends on the platform.
  EXPECT_EQ(view.Focused(), control->hasFocus());
  EXPECT_TRUE(view.IsVisible());
  // Never composed, so there is no control behind it; the queries answer false.
  TKvUITestView bare;
  EXPECT_FALSE(bare.Focused());
  EXPECT_FALSE(bare.IsVisible());
  bare.SetFocus();  // nothing to focus, no error
}

TEST_F(ViewTest, OptionsRememberTheirView) {
  TKvUITestView view;
  TKvUICustomViewOptions options(&view);
  EXPECT_EQ(options.View(), &view);
  TKvUICustomViewOptions other(&view);
  options.Assign(&other);  // copies nothing, refuses nothing
}

}  // namespace

#include "ViewTest.moc"
