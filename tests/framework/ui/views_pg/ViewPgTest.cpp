// Views linked through a page form to real providers on the test server:
// observer registration, the reflector following the provider's data set,
// dropping and freeing providers, data released on hidden tabs, and the
// field tests on real columns.

#include "KvFixturePageForm.h"
#include "KvPgTableFixture.h"
#include "ViewTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/views/TDataLinkReflector.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "support/KvTestConnectionDef.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Gives each test a table of 20 rows, a data set Towary over it and a page form. Views made by
// view() are composed but not yet linked: the first call of Provider() asks the form for one.
class ViewPg : public KvPgViewTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    pg.start(QStringLiteral("VIEWS_ADMIN"), QStringLiteral("towary"),
             QStringLiteral("id integer PRIMARY KEY, nazwa text NOT NULL, cena numeric(12,2)"),
             {QStringLiteral("INSERT INTO %1 SELECT g, 'towar ' || g, g * 1.5 FROM generate_series(1, 20) g")});
    // Field definitions: the data set keeps its fields while closed.
    def = pg.define(QStringLiteral("Towary"), QStringLiteral("SELECT * FROM %1 ORDER BY id"),
                    {{"id", KvDef::ftInteger}, {"nazwa", KvDef::ftWideString}, {"cena", KvDef::ftFMTBcd}});
  }
  // Views are freed first, which also lets go of their providers, then the form they sit in, and
  // the table last, when no data set uses it any more.
  void TearDown() override {
    views.clear();
    form.reset();
    pg.finish();
  }
  // A named view on the form showing the data source.
  TKvUITestView* view(const QString& name, QObject* owner = nullptr) {
    auto* v = new TKvUITestView();
    v->SetName(name);
    v->SetDataset(QStringLiteral("Towary"));
    v->Compose(owner ? owner : form->layout->root());
    views.emplace_back(v);
    return v;
  }

  std::unique_ptr<KvFixturePageForm> form = std::make_unique<KvFixturePageForm>();
  std::vector<std::unique_ptr<TKvUITestView>> views;
};

TEST_F(ViewPg, ReadingTheProviderLinksThroughThePageForm) {
  TKvUITestView* v = view(QStringLiteral("gvTowary"));
  // This read does the linking: it asks the form, registers the view as an observer and points the
  // reflector at the provider's data source.
  TKvCustomProvider* p = v->Provider();
  // On failure, prints the texts collected by the scripted user interface, where the reason for a
  // failed link may be found.
  ASSERT_NE(p, nullptr) << ui.scripted().texts().join('\n').toStdString();
  EXPECT_EQ(form->asks, QStringList{QStringLiteral("Towary||1")});
  EXPECT_EQ(v->links, 1);
  EXPECT_FALSE(v->IsLinking());
  ASSERT_EQ(p->ObserversCount(), 1);
  EXPECT_EQ(p->Observer(0), static_cast<IKvObserver*>(v));
  EXPECT_EQ(v->DataLinkReflector()->DataSource(), p->DataSource());
  EXPECT_TRUE(v->DataLinkReflector()->Active());
  // Read again: no second linking, and setting the same provider binds nothing anew.
  EXPECT_EQ(v->Provider(), p);
  // Sets the provider inside a linking bracket. As it is the one already held, the observer count
  // has to stay at 1, not grow to 2.
  v->BeginLinking();
  v->SetProvider(p);
  v->EndLinking();
  EXPECT_EQ(p->ObserversCount(), 1);
  EXPECT_EQ(form->asks.size(), 1);
  // The control answers the provider too.
  auto* getter = qobject_cast<IKvProviderGetter*>(v->WrappedObject());
  ASSERT_NE(getter, nullptr);
  EXPECT_EQ(getter->GetProvider(), static_cast<QObject*>(p));
}

TEST_F(ViewPg, ReflectorEventsWhileScrollingAndEditing) {
  TKvUITestView* v = view(QStringLiteral("gvTowary"));
  TKvCustomProvider* p = v->Provider();
  ASSERT_NE(p, nullptr);
  KvDataSet* ds = p->DataSet();
  // Discards the events raised by linking, so that only those of the scroll are judged.
  v->events.clear();
  v->validations.clear();
  // From record 1 to record 4; the reflector reports the distance, 3, and not the new position.
  ds->moveBy(3);
  EXPECT_TRUE(v->events.contains(QStringLiteral("scrolled(3)"))) << v->events.join(' ').toStdString();
  v->events.clear();
  ds->edit();
  ds->fieldByName(QStringLiteral("nazwa"))->setValue(QStringLiteral("zmieniony"));
  EXPECT_TRUE(v->events.contains(QStringLiteral("editing"))) << v->events.join(' ').toStdString();
  EXPECT_TRUE(v->events.contains(QStringLiteral("record(nazwa)"))) << v->events.join(' ').toStdString();
  EXPECT_FALSE(v->validations.isEmpty());
  EXPECT_TRUE(v->validations.first());  // the base handlers validate every editor
  // Cancelled before the list is cleared, so that events of the cancel cannot be taken for those
  // of the close.
  ds->cancel();
  v->events.clear();
  ds->close();
  EXPECT_TRUE(v->events.contains(QStringLiteral("active")));
}

TEST_F(ViewPg, DroppingAnUnsharedProviderFreesIt) {
  TKvUITestView* v = view(QStringLiteral("gvTowary"));
  // A QPointer becomes null when its object is destroyed, so the deletion can be tested without
  // touching freed memory.
  QPointer<TKvCustomProvider> p = v->Provider();
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(ProviderFactory()->Count(), 1);
  // The view was the only observer, so letting go of the provider removes it from the factory and
  // deletes it.
  v->SetProvider(nullptr);
  EXPECT_TRUE(p.isNull());
  EXPECT_EQ(ProviderFactory()->Count(), 0);
  EXPECT_EQ(v->unlinks, 1);
  // CurrentProvider() reports the link as it is; Provider() would link anew and hide the result.
  EXPECT_EQ(v->CurrentProvider(), nullptr);
}

TEST_F(ViewPg, AFreedProviderUnlinksTheView) {
  TKvUITestView* v = view(QStringLiteral("gvTowary"));
  QPointer<TKvCustomProvider> p = v->Provider();
  ASSERT_FALSE(p.isNull());
  // The opposite direction: the provider goes first, and the view has to drop its pointer and its
  // reflector's data source.
  ProviderFactory()->RemoveProvider(p);
  EXPECT_TRUE(p.isNull());
  EXPECT_EQ(v->unlinks, 1);
  EXPECT_EQ(v->CurrentProvider(), nullptr);
  EXPECT_EQ(v->DataLinkReflector()->DataSource(), nullptr);
  // The next read links again and gets a new provider.
  TKvCustomProvider* again = v->Provider();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ObserversCount(), 1);
  // One ask for the first link and one for the new link after the provider was freed.
  EXPECT_EQ(form->asks.size(), 2);
}

TEST_F(ViewPg, FreeingTheViewLeavesItsProvider) {
  TKvUITestView* v = view(QStringLiteral("gvTowary"));
  QPointer<TKvCustomProvider> p = v->Provider();
  ASSERT_FALSE(p.isNull());
  // Destroys the view, the provider's last observer, and with it the provider.
  views.clear();
  EXPECT_TRUE(p.isNull());  // it was the view's own
  EXPECT_EQ(ProviderFactory()->Count(), 0);
}

TEST_F(ViewPg, FieldTestsOnRealColumns) {
  TKvUITestView* v = view(QStringLiteral("gvTowary"));
  v->SynchronizeWithDataSet(false, true);  // read-only flags stay at their default (true)
  ASSERT_EQ(v->Fields()->Count(), 3);
  TKvCustomViewField* nazwa = v->Fields()->FieldByName(QStringLiteral("nazwa"));
  ASSERT_NE(nazwa, nullptr);
  // Removes the view field only; the data set keeps its column cena. That gives three kinds of
  // names for the checks below: with a view field, with a column only, and unknown.
  v->Fields()->Delete(v->Fields()->FieldByName(QStringLiteral("cena"))->Index());
  ASSERT_NE(v->Provider(), nullptr);
  EXPECT_TRUE(v->IsReadOnlyField(QStringLiteral("nazwa")));  // the view is read-only
  // Read-only is decided in layers. With the view's flag cleared the field's own flag still
  // answers true; only with both cleared is nazwa writable.
  v->SetReadOnly(false);
  EXPECT_TRUE(v->IsReadOnlyField(QStringLiteral("nazwa")));  // the view field is read-only
  EXPECT_TRUE(v->IsReadOnlyField(nazwa));
  nazwa->SetReadOnly(false);
  EXPECT_FALSE(v->IsReadOnlyField(QStringLiteral("nazwa")));
  EXPECT_FALSE(v->IsReadOnlyField(nazwa));
  EXPECT_FALSE(v->IsReadOnlyField(QStringLiteral("cena")));  // no view field: writable
  // An empty name is answered as writable and not treated as a missing column.
  EXPECT_FALSE(v->IsReadOnlyField(QString()));
  KvDataSet* ds = v->Provider()->DataSet();
  // cena has no view field any more, so the answer has to come from the data-set column.
  ds->fieldByName(QStringLiteral("cena"))->setRequired(true);
  EXPECT_TRUE(v->IsRequiredField(QStringLiteral("cena")));
  ds->fieldByName(QStringLiteral("cena"))->setRequired(false);
  EXPECT_FALSE(v->IsRequiredField(QStringLiteral("cena")));
  EXPECT_FALSE(v->IsPageLink(QStringLiteral("nazwa")));
  // Any registered link class will do, so the first one is taken.
  nazwa->SetLinkClassName(PageLinkClasses().Classes().value(0).className());
  // The name is looked up without regard to case.
  EXPECT_TRUE(v->IsPageLink(QStringLiteral("NAZWA")));
  EXPECT_FALSE(v->IsPageLink(QStringLiteral("cena")));
  // A closed data set: the name form answers read-only; the view-field form
  // asks only the field (whose data set cannot modify while closed).
  ds->close();
  EXPECT_TRUE(v->IsReadOnlyField(QStringLiteral("nazwa")));
  EXPECT_EQ(v->IsReadOnlyField(nazwa), !ds->fieldByName(QStringLiteral("nazwa"))->canModify());
  ds->open();
  // Unlike cena, brak is not a column of the data set either, so the name is an error and not
  // simply a "no".
  for (auto test : {std::function<void()>([&] { v->IsReadOnlyField(QStringLiteral("brak")); }),
                    std::function<void()>([&] { v->IsPageLink(QStringLiteral("brak")); })}) {
    try {
      test();
      ADD_FAILURE() << "a missing column passed";
    } catch (const EKvDatabaseError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono kolumny brak w widoku gvTowary"));
    }
  }
  EXPECT_THROW(v->IsRequiredField(QStringLiteral("brak")), EKvDatabaseError);
}

// Two tabs, a view on each: the view on the tab left releases its data.
class HiddenTabPg : public ViewPg {
 protected:
  // Builds a tabbed group with two tabs and one view in each, then links both views with the first
  // tab in front.
  void compose() {
    tabs = new TKvUILayoutGroup();
    tabs->SetName(QStringLiteral("zakladki"));
    tabs->SetLayoutDirection(KvUi::ldTabbed);
    for (const char* name : {"tab1", "tab2"}) {
      auto* tab = new TKvUILayoutGroup();
      tab->SetName(QString::fromLatin1(name));
      tabs->AddElement(tab);
      auto* v = new TKvUITestView();
      v->SetName(QStringLiteral("gv_") + QString::fromLatin1(name));
      v->SetDataset(QStringLiteral("Towary"));
      tab->AddElement(v);
      shown << v;
    }
    // From here page owns the whole tree; tabs and shown only borrow their pointers from it.
    page.reset(tabs);
    tabs->Compose(form->layout->root());
    form->show();
    live = tabs->LiveGroup();
    ASSERT_NE(live, nullptr);
    // Fixes the starting tab before the views are linked, so that each test begins with the first
    // view visible.
    live->setActiveTabIndex(0);
    for (TKvUITestView* v : shown) ASSERT_NE(v->Provider(), nullptr);
  }
  // Reads the existing link without creating one, so looking at the data cannot change the state
  // under test. The view must already be linked.
  KvDataSet* data(int i) { return shown[i]->CurrentProvider()->DataSet(); }
  void TearDown() override {
    // The tree was composed into the form's layout, so it is freed before the base class frees the
    // form.
    page.reset();
    ViewPg::TearDown();
  }
  TKvUILayoutGroup* tabs = nullptr;
  std::unique_ptr<TKvUILayoutGroup> page;
  KvLayoutGroup* live = nullptr;
  QList<TKvUITestView*> shown;
};

TEST_F(HiddenTabPg, LeftTabClosesAndReturningReopens) {
  compose();
  ASSERT_TRUE(data(0)->active());
  live->setActiveTabIndex(1);
  // The views have a provider each: closing the data of one leaves that of the other open.
  EXPECT_FALSE(data(0)->active());
  EXPECT_TRUE(data(1)->active());
  live->setActiveTabIndex(0);
  EXPECT_TRUE(data(0)->active());
  EXPECT_FALSE(data(1)->active());
  // All 20 rows are there again after the data set was closed and reopened.
  EXPECT_EQ(data(0)->recordCount(), 20);
}

TEST_F(HiddenTabPg, DataWithWorkOrSharedOrKeptStaysOpen) {
  compose();
  // arrange sets up one reason to keep the data open and undo takes it back, so each reason is
  // tested on its own.
  struct Case {
    const char* what;
    std::function<void()> arrange, undo;
  };
  TKvUITestView* first = shown[0];
  const Case cases[] = {
      {"kept by the view", [&] { first->SetDisconnectInvisible(false); }, [&] { first->SetDisconnectInvisible(true); }},
      {"being edited", [&] { data(0)->edit(); }, [&] { data(0)->cancel(); }},
      {"a second observer",
       [&] { first->CurrentProvider()->AddObserver(shown[1]); },
       [&] { first->CurrentProvider()->RemoveObserver(shown[1]); }},
      {"schema adapter", [&] { def->SetUseSchemaAdapter(true); }, [&] { def->SetUseSchemaAdapter(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    live->setActiveTabIndex(0);
    // Staying open means nothing unless the data was open at the start, so a failure here ends the
    // test.
    ASSERT_TRUE(data(0)->active());
    c.arrange();
    live->setActiveTabIndex(1);
    EXPECT_TRUE(data(0)->active());
    // Goes back to the first tab before undo, so the reason is removed while the view is visible
    // and the next case starts from an open data set.
    live->setActiveTabIndex(0);
    c.undo();
  }
  // The counter-check: with every reason taken back, leaving the tab closes the data again, so it
  // was the arranged reasons that kept it open.
  live->setActiveTabIndex(1);
  EXPECT_FALSE(data(0)->active());
}

}  // namespace
