// A page stored in the database and opened from the main window by a link:
// the link's where and parameter commands reach the statement of the opened
// page's data source, so the rows it reads are the filtered ones. A page
// opened as the main window opens it has every view (grid, edit view, filter
// view) bound to its provider as soon as it is composed, before it is shown.
// And the database trace the developer key turns on shows statements, never
// a password or a parameter value.

#include "framework/core/session/KvPermissions.h"
#include "KvShellTestSupport.h"
#include "support/KvTestConnectionFactory.h"

#include "framework/core/model/KvDataSetParts.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvParam.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"
#include "framework/ui/pagelinks/TKvPageLinks.h"
#include "framework/ui/views/edit/TKvEditViewItem.h"
#include "framework/ui/views/edit/TKvUIEditView.h"
#include "framework/ui/views/filter/TKvDBFilterControl.h"
#include "framework/ui/views/filter/TKvUIFilterView.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbTrace.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/navbar/KvNavBar.h"
#include "scripting/KvScripting.h"
#include "shell/forms/KvFormProviders.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/startup/KvShellWiring.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"
#include "support/KvTestConnectionDef.h"
#include "support/KvTestPg.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

namespace {

// Client number under which this test stores its pages; setup and teardown delete pages by it, so
// it must not be shared with pages that have to survive.
constexpr int kClient = 9311;

// The source row of the link: the goods kind "o".
class KindSource : public QObject, public IKvLinkSourceProvider {
  Q_OBJECT
  Q_INTERFACES(IKvLinkSourceProvider)
 public:
  // Builds a one-column, one-row memory table. The cursor is put on that row because a link reads
  // its values from the current record.
  KindSource() {
    data.addFieldDef(QStringLiteral("RODZAJ"), ftString, 5);
    data.open();
    data.appendRecord({QStringLiteral("o")});
    data.first();
  }
  // Hands out the address of a member, so the source has to outlive the links that read from it.
  KvDataSet* LinkDataSet() override { return &data; }
  void LinkRefreshRecord() override {}
  void LinkRefresh() override {}
  KvMemDataSet data;
};

// Fixture for pages stored in a real database and opened through the panel factory. The test
// parameter is both the database name and the choice of flavour. SetUp builds the goods table, the
// "Towary" definition, a stored page without views and a main window; much of this is global
// state, which TearDown has to put back so that the next case starts clean.
class PageLinkRowsPg : public ::testing::TestWithParam<const char*> {
 protected:
  bool vdq() const { return QLatin1String(GetParam()) == QLatin1String("vdq"); }
  QString schema() const { return vdq() ? QStringLiteral("kavrin") : QStringLiteral("_kavrin"); }

  void SetUp() override {
    KV_REQUIRE_PG();
    // The tests destroy the main window while the application must go on; otherwise closing the
    // last window could ask Qt to quit.
    qApp->setQuitOnLastWindowClosed(false);
    KvScripting::install();
    KvRegisterPageClasses();
    KvShellWiring::WirePages();
    TkvMainForm::SetStartFibers(nullptr);
    const QString database = QString::fromLatin1(GetParam());
    // The factory must be in place before the first acquire, since it decides which database the
    // connections go to.
    kvInstallTestConnectionFactory(database);
    admin = KvConnectionManager::instance().acquire(QStringLiteral("LINKROWS_ADMIN"));
    // The time in milliseconds keeps table names of separate runs apart: 1700000012345 gives
    // linktow_12345. The remainder repeats only after 100000000 ms, about 28 hours.
    table = QStringLiteral("public.linktow_%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    admin->execSQL(QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, nazwa text NOT NULL, rodzaj text, "
                                  "cena integer)")
                       .arg(table));
    // The rows are chosen so that each filter gives a different list: price above 2 keeps ids 1, 2
    // and 4, kind "o" keeps 1, 2 and 5, and both together keep 1 and 2.
    admin->execSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'jabłko', 'o', 3), (2, 'gruszka', 'o', 5), "
                                  "(3, 'marchew', 'w', 2), (4, 'burak', 'w', 4), (5, 'śliwka', 'o', 1)")
                       .arg(table));

    // The data source of the page: every kind unless the link says one.
    TKvDataSet* def = SchemaInstance()->Datasets()->Add();
    def->SetName(QStringLiteral("Towary"));
    // Not cacheable by default, so a page's filter cannot meet a shared provider; the test of
    // shared data sources switches this on itself.
    def->SetCacheable(false);
    def->SetUseStandardPermissions(false);
    // A null RODZAJ makes the first half of the condition true and lets every row through. The
    // cast gives PostgreSQL a type for the parameter, which IS NULL alone does not, and the ORDER
    // BY makes the joined names comparable.
    TKvStatement* s = def->Statements()->Add(
        QStringLiteral("SELECT * FROM %1 WHERE (:RODZAJ::text IS NULL OR rodzaj = :RODZAJ) ORDER BY id").arg(table),
        true);
    s->SetCommandType(arSelect);
    TKvParam* kind = def->Params()->Add();
    kind->SetName(QStringLiteral("RODZAJ"));
    kind->SetDataType(KvDef::ftString);
    // Both permission checks are process-wide. They are replaced by ones that allow everything,
    // and the previous ones are kept for TearDown to restore.
    previousQueryCheck = TKvCustomQuery::SetPermissionCheck([](const QString&) { return true; });
    previousPageCheck = KvPermissions::SetCheck([](const QString&) { return true; });

    // The page, stored for the client as the designer stores it.
    const QString sc = schema();
    // The client row is not deleted in TearDown, so a later run finds it already there and must
    // not fail on it.
    admin->execSQL(QStringLiteral("INSERT INTO %1.kavrin_klienci(kavrin_klient_id, nazwa) VALUES (:c, 'Linki') "
                                  "ON CONFLICT DO NOTHING").arg(sc),
                   {kClient});
    // Clears pages that an interrupted run may have left under this client, before the same page
    // names are stored again.
    admin->execSQL(QStringLiteral("DELETE FROM %1.kavrin_strony WHERE kavrin_klient_id = :c").arg(sc), {kClient});
    int session = 0;
    // The flavours keep users and sessions in different tables. In both, the user is added once
    // and reused, while each setup inserts a new session and takes its number from RETURNING.
    if (vdq()) {
      admin->execSQL("INSERT INTO public.prc(logn) VALUES ('LINKROWS_TEST') ON CONFLICT DO NOTHING");
      session = admin->execSQLScalar("INSERT INTO public.ses(nprc, kavrin_klient_id) SELECT nprc, :c FROM public.prc "
                                     "WHERE logn = 'LINKROWS_TEST' RETURNING nrss",
                                     {kClient}).toInt();
    } else {
      admin->execSQL("INSERT INTO _kavrin.kavrin_uzytkownicy(login) VALUES ('LINKROWS_TEST') ON CONFLICT DO NOTHING");
      session = admin->execSQLScalar("INSERT INTO _kavrin.kavrin_sesje(uzytkownik_id, kavrin_klient_id) SELECT "
                                     "uzytkownik_id, :c FROM _kavrin.kavrin_uzytkownicy WHERE login = 'LINKROWS_TEST' "
                                     "RETURNING sesja_id",
                                     {kClient}).toInt();
    }
    // Has to come before the first SaveToRDBMS, which is given no connection, client or session of
    // its own.
    KvPersistenceContext::InstallFor(admin, kClient, session);
    UIApp()->Clear();
    TKvUIPage page;
    page.SetName(QStringLiteral("LinkTowary"));
    page.SetCaption(QStringLiteral("Towary"));
    page.SetProduction(true);
    page.SaveToRDBMS();
    UIApp()->Clear();  // opened from the database

    main = std::make_unique<TkvMainForm>(false);
    // The factory gets a plain pointer while the fixture keeps ownership, so TearDown must take it
    // back before the window is destroyed.
    PanelFactory()->SetMainForm(main.get());
    main->show();
  }
  void TearDown() override {
    // With no connection, SetUp stopped before the table was created and the permission checks
    // were saved. Going on would then install empty checks and use a null connection.
    if (!admin) return;
    for (auto& f : PanelFactory()->Forms()) delete f;
    // No event loop runs between tests, so objects released with deleteLater would linger. They
    // are destroyed here, while the main window and the page definitions still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PanelFactory()->SetMainForm(nullptr);
    main.reset();
    UIApp()->Clear();
    // Providers go before the data set definitions they were made from.
    KvFreeProviderFactory();
    SchemaInstance()->Datasets()->Clear();
    TKvCustomQuery::SetPermissionCheck(previousQueryCheck);
    KvPermissions::SetCheck(std::move(previousPageCheck));
    admin->execSQL(QStringLiteral("DELETE FROM %1.kavrin_strony WHERE kavrin_klient_id = :c").arg(schema()),
                   {kClient});
    admin->execSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    // The persistence context was set up with the admin connection, so it is reset before that
    // connection is released; the factory is removed last, after all connections are closed.
    KvPersistenceContext::Reset();
    KvConnectionManager::instance().release(admin);
    KvConnectionManager::instance().closeAll();
    KvConnectionManager::instance().setConnectionFactory({});
  }

  // The names the opened page's data source shows, in order.
  QString shownNames(TKvCustomForm* form) {
    auto* provider = qobject_cast<TKvCustomProvider*>(form->GetProviderByDatasetName("Towary", QString(), true));
    // A marker text in place of a crash: the comparison in the test then fails and shows the
    // reason.
    if (!provider || !provider->DataSet()) return QStringLiteral("<no provider>");
    QStringList out;
    KvDataSet* ds = provider->DataSet();
    // Walks the live data set of the page, so the cursor is left past the last row afterwards.
    for (ds->first(); !ds->eof(); ds->next()) out << ds->fieldByName("nazwa")->asString();
    return out.join(',');
  }

  KvShellTestScope scope;
  // Null until SetUp has acquired it, which TearDown uses as its sign that there is something to
  // undo. It comes from the connection manager and is released, not deleted.
  KvConnection* admin = nullptr;
  QString table;
  std::unique_ptr<TkvMainForm> main;
  TKvCustomQuery::PermissionCheck previousQueryCheck;
  KvPermissions::Check previousPageCheck;
};

TEST_P(PageLinkRowsPg, WhereAndParameterCommandsReachTheOpenedPagesStatement) {
  // Opened by name: every row.
  auto* plain = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("LinkTowary")));
  // When no form comes back, the messages the user would have seen are printed with the failure,
  // since they hold the cause.
  ASSERT_NE(plain, nullptr) << scope.ui().texts().join(" | ").toStdString();
  EXPECT_EQ(shownNames(plain), "jabłko,gruszka,marchew,burak,śliwka");
  delete plain;

  // Each command is tried alone and then both together. "Both" must give the common part, jabłko
  // (3, "o") and gruszka (5, "o"); if one command replaced the other, one of the longer lists
  // would appear.
  struct Case {
    const char* what;
    bool where, param;
    const char* expected;
  } cases[] = {
      {"where", true, false, "jabłko,gruszka,burak"},
      {"parameter", false, true, "jabłko,gruszka,śliwka"},
      {"both", true, true, "jabłko,gruszka"},
  };
  KindSource row;
  for (const Case& c : cases) {
    // The form keeps a pointer to its link, as the check of SourcePageLink shows, so the form is
    // deleted at the end of the round, before this link goes out of scope.
    TKvDockedPageLink link;
    link.SetPage(QStringLiteral("LinkTowary"));
    link.SetOpenInNewPage(true);
    if (c.where) {
      TKvPageLinkCommand* cmd = link.CommandList()->Add();
      // The type is set before Params is cast, because the class of the parameter object depends
      // on the command type.
      cmd->SetCommandType(KvPageLinkTypes::plctWhere);
      auto* where = qobject_cast<TKvWherePageLinkCommandParam*>(cmd->Params());
      where->SetDataSet(QStringLiteral("Towary"));
      where->SetCustomWhere(QStringLiteral("cena > 2"));
    }
    if (c.param) {
      TKvPageLinkCommand* cmd = link.CommandList()->Add();
      cmd->SetCommandType(KvPageLinkTypes::plctParam);
      auto* param = qobject_cast<TKvParamPageLinkCommandParam*>(cmd->Params());
      param->SetDataSet(QStringLiteral("Towary"));
      // The field name refers to the source row and the parameter name to the statement of the
      // opened page. Here they are equal, so the "o" of KindSource ends up in :RODZAJ.
      param->SetFieldName(QStringLiteral("RODZAJ"));
      param->SetParamName(QStringLiteral("RODZAJ"));
    }
    link.OpenPage(&row, nullptr);
    // The link's OpenPage result is not used; the newest form is the last in the factory's list,
    // and an empty list becomes null so that the assertion reports it.
    TKvCustomForm* form = PanelFactory()->Forms().isEmpty() ? nullptr : PanelFactory()->Forms().last();
    ASSERT_NE(form, nullptr) << c.what << ": " << scope.ui().texts().join(" | ").toStdString();
    EXPECT_EQ(form->SourcePageLink(), &link) << c.what;
    EXPECT_EQ(main->PageControl()->currentWidget(), form) << c.what;
    EXPECT_EQ(shownNames(form), QString::fromUtf8(c.expected)) << c.what;
    delete form;
  }
  EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join(" | ").toStdString();
}

// The goods page with a grid, an edit view and a filter view over "Towary",
// whose rows are written to `table`.
void storeViewsPage(const QString& name, const QString& table) {
  // Changes the definition made in SetUp, so it must be called at most once per test: a second
  // call would add the three fields again. The changes last until TearDown clears the schema.
  TKvDataSet* def = SchemaInstance()->GetDatasetByName(QStringLiteral("Towary"));
  // The rows come from a SELECT statement, so the table to write edits to is named separately.
  def->SetUpdateTableName(table);
  const struct {
    const char* name;
    const char* label;
    KvDef::TFieldType type;
  } fields[] = {{"id", "Numer", KvDef::ftInteger}, {"nazwa", "Nazwa", KvDef::ftWideString},
                {"cena", "Cena", KvDef::ftInteger}};
  for (const auto& f : fields) {
    TKvField* field = def->Fields()->Add();
    field->SetName(QString::fromLatin1(f.name));
    field->SetDisplayLabel(QString::fromLatin1(f.label));
    field->SetDataType(f.type);
    if (f.type == KvDef::ftWideString) field->SetSize(100);
    // Only id is marked as key, which lets an update find its row; all three fields may appear in
    // the condition and be written.
    field->SetProviderFlags(QLatin1String(f.name) == QLatin1String("id")
                                ? KvDef::pfInKey | KvDef::pfInWhere | KvDef::pfInUpdate
                                : KvDef::pfInWhere | KvDef::pfInUpdate);
  }
  TKvUIPage page;
  page.SetName(name);
  page.SetCaption(QStringLiteral("Towary i karta"));
  page.SetProduction(true);
  // Binds a view to "Towary" and gives each view field the name of its data field. Fields are
  // added in list order, which the checks on Items()[0] and Items()[1] rely on.
  auto addFields = [](TKvUICustomView* view, const QStringList& names) {
    view->SetDataset(QStringLiteral("Towary"));
    for (const QString& n : names) {
      TKvCustomViewField* f = view->Fields()->Add();
      f->SetName(n);
      f->SetFieldName(n);
      f->SetReadOnly(n == QLatin1String("id"));
    }
  };
  auto* grid = new TKvUIGridView();
  page.AddElement(grid);
  grid->SetName(QStringLiteral("Lista"));
  addFields(grid, {"id", "nazwa", "cena"});
  auto* card = new TKvUIEditView();
  page.AddElement(card);
  card->SetName(QStringLiteral("Karta"));
  addFields(card, {"nazwa", "cena"});
  auto* filter = new TKvUIFilterView();
  page.AddElement(filter);
  filter->SetName(QStringLiteral("Filtr"));
  addFields(filter, {"nazwa", "cena"});
  page.SaveToRDBMS();
  // Drops the page definitions held in memory, so the next opening has to read what was just
  // saved.
  UIApp()->Clear();
}

template <class View>
View* viewOf(TKvCustomForm* form, const char* name) {
  // Null both when no element has the name and when it is of another class, so callers test the
  // result before using it.
  return qobject_cast<View*>(form->Page()->FindElement(QString::fromLatin1(name)));
}

TEST_P(PageLinkRowsPg, EveryViewOfAnOpenedPageIsBoundWhenComposed) {
  storeViewsPage(QStringLiteral("WidokiTowary"), table);
  // What each view shows of the form's provider.
  auto check = [](TKvCustomForm* form, const char* when) {
    auto* provider = qobject_cast<TKvCustomProvider*>(
        form->GetProviderByDatasetName(QStringLiteral("Towary"), QString(), true));
    // An ASSERT inside the lambda leaves only the lambda; the test itself goes on with the next
    // step.
    ASSERT_NE(provider, nullptr) << when;
    auto* grid = viewOf<TKvUIGridView>(form, "Lista");
    auto* card = viewOf<TKvUIEditView>(form, "Karta");
    auto* filter = viewOf<TKvUIFilterView>(form, "Filtr");
    ASSERT_TRUE(grid && card && filter) << when;
    for (TKvUICustomView* view : {static_cast<TKvUICustomView*>(grid), static_cast<TKvUICustomView*>(card),
                                  static_cast<TKvUICustomView*>(filter)}) {
      EXPECT_EQ(view->PageForm(), form) << when << ": " << view->Name().toStdString();
      // Compares addresses: the views have to share the very provider the form returns, not merely
      // show equal data.
      EXPECT_EQ(view->CurrentProvider(), provider) << when << ": " << view->Name().toStdString();
    }
    ASSERT_NE(grid->RuntimeView(), nullptr) << when;
    EXPECT_EQ(grid->RuntimeView()->controller()->dataRowCount(), 5) << when;
    ASSERT_EQ(card->Items().size(), 2) << when;
    // The provider stands on the first row, id 1, so the card shows its name and its price of 3.
    EXPECT_EQ(card->Items()[0]->Edit()->Text(), QStringLiteral("jabłko")) << when;
    EXPECT_EQ(card->Items()[1]->Edit()->Text(), QStringLiteral("3")) << when;
    ASSERT_NE(filter->FilterControl(), nullptr) << when;
    EXPECT_EQ(filter->FilterControl()->Items().size(), 2) << when;
  };

  // Composed and not shown yet: nothing has been realized under the form.
  TKvCustomForm* composed = PanelFactory()->CreatePageForm(QStringLiteral("WidokiTowary"), nullptr, nullptr, nullptr);
  ASSERT_NE(composed, nullptr) << scope.ui().texts().join(" | ").toStdString();
  EXPECT_FALSE(composed->isVisible());
  check(composed, "composed");
  delete composed;

  // Opened by name as a menu entry opens it: a tab of the main window.
  auto* opened = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("WidokiTowary")));
  ASSERT_NE(opened, nullptr) << scope.ui().texts().join(" | ").toStdString();
  EXPECT_EQ(main->PageControl()->currentWidget(), opened);
  check(opened, "opened");
  EXPECT_TRUE(viewOf<TKvUIGridView>(opened, "Lista")->RuntimeView()->isVisible());
  // The edit view edits on the real page form: typed text and F2 write the row.
  TKvUIEditView* card = viewOf<TKvUIEditView>(opened, "Karta");
  // Item 0 is the name, as "nazwa" was the first field added to the card.
  auto* name = qobject_cast<QLineEdit*>(card->Items()[0]->Edit()->Control());
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->isVisible());
  EXPECT_TRUE(name->isReadOnly());  // browsing
  // Editing is switched on at the provider, not at the control; the field becoming writable shows
  // that the view follows the provider's state.
  card->CurrentProvider()->Edit();
  EXPECT_FALSE(name->isReadOnly());
  name->setFocus(Qt::OtherFocusReason);
  // With the old text selected, typing replaces "jabłko"; otherwise the new letters would be added
  // to it.
  name->selectAll();
  QTest::keyClicks(name, "pigwa");
  QTest::keyClick(name, Qt::Key_F2);
  EXPECT_EQ(card->CurrentProvider()->State(), dsBrowse);
  // Read from the table by a separate query, so a change held only in the page's data set would
  // not pass.
  EXPECT_EQ(admin->execSQLScalar(QStringLiteral("SELECT nazwa FROM %1 WHERE id = 1").arg(table)).toString(),
            QStringLiteral("pigwa"));
  delete opened;
  EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join(" | ").toStdString();
}

// A page with only a grid over "Towary".
void storeGridPage(const QString& name) {
  TKvUIPage page;
  page.SetName(name);
  page.SetCaption(QStringLiteral("Lista towarów"));
  page.SetProduction(true);
  auto* grid = new TKvUIGridView();
  page.AddElement(grid);
  // The same grid name as on the page with three views, so gridNames works for both pages.
  grid->SetName(QStringLiteral("Lista"));
  grid->SetDataset(QStringLiteral("Towary"));
  for (const char* n : {"id", "nazwa", "cena"}) {
    TKvCustomViewField* f = grid->Fields()->Add();
    f->SetName(QString::fromLatin1(n));
    f->SetFieldName(QString::fromLatin1(n));
  }
  page.SaveToRDBMS();
  UIApp()->Clear();
}

// The names the grid "Lista" of the form shows, every row fetched.
QString gridNames(TKvCustomForm* form) {
  auto* grid = viewOf<TKvUIGridView>(form, "Lista");
  if (!grid || !grid->RuntimeView()) return QStringLiteral("<no grid>");
  // Lets queued events run first, so that a refresh still waiting in the queue is seen by the grid
  // before its rows are read.
  QApplication::processEvents();
  KvGridDataController* c = grid->RuntimeView()->controller();
  // Must precede rowCount, which could otherwise cover only the rows fetched so far and make a
  // shortened list look like a filter.
  c->fetchAll();
  const int column = c->indexOf(c->columnByField(QStringLiteral("nazwa")));
  QStringList out;
  for (int r = 0; r < c->rowCount(); ++r) out << c->displayText(r, column);
  return out.join(',');
}

// A cacheable data source gives every page one provider, but the advanced
// filter of a page is that page's alone: while the filtered page and another
// page over the same data source are both open, the other page shows every
// row, and so does the filtered page opened again.
TEST_P(PageLinkRowsPg, APagesFilterStaysOffOtherPagesOfASharedDataSource) {
  TKvDataSet* def = SchemaInstance()->GetDatasetByName(QStringLiteral("Towary"));
  // Set before any page is opened, because it decides whether the pages share a provider.
  def->SetCacheable(true);
  // The part between {IF} and {FI} enters the statement only when the macro has a value. Without a
  // filter just the kind condition remains and all five rows come back; with one, the filter text
  // is joined to it by AND.
  def->Statements()->Items(0)->SetSQLText(
      QStringLiteral("SELECT * FROM %1 WHERE (:RODZAJ::text IS NULL OR rodzaj = :RODZAJ) {IF &BO_FILTER_MACRO} AND "
                     "&BO_FILTER_MACRO {FI} ORDER BY id")
          .arg(table));
  TKvMacro* macro = def->Macros()->Add();
  macro->SetName(QStringLiteral("BO_FILTER_MACRO"));
  macro->SetDataType(KvDef::mdRaw);
  storeViewsPage(QStringLiteral("WidokiTowary"), table);
  // Stored after the page with views, whose helper has also added the fields this grid refers to.
  storeGridPage(QStringLiteral("ListaTowary"));
  const QString every = QStringLiteral("jabłko,gruszka,marchew,burak,śliwka");

  auto* other = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("ListaTowary")));
  ASSERT_NE(other, nullptr) << scope.ui().texts().join(" | ").toStdString();
  auto* filtered = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("WidokiTowary")));
  ASSERT_NE(filtered, nullptr) << scope.ui().texts().join(" | ").toStdString();
  ASSERT_NE(filtered, other);
  // Both lists are checked before filtering, so a later difference can come only from the filter.
  EXPECT_EQ(gridNames(other), every);
  EXPECT_EQ(gridNames(filtered), every);

  // The filter typed and OK pressed on the filtered page.
  auto* filter = viewOf<TKvUIFilterView>(filtered, "Filtr");
  ASSERT_TRUE(filter && filter->FilterControl());
  KvGridFilterCondition condition;
  condition.fieldName = QStringLiteral("nazwa");
  condition.op = KvGridFilterOp::Equal;
  condition.value = QStringLiteral("gruszka");
  filter->FilterControl()->AddCondition(condition);
  // The button is found by its object name, made of the view's name "Filtr" and "_btnOK"; renaming
  // the view in storeViewsPage breaks this lookup.
  auto* ok = filtered->findChild<KvButton*>(QStringLiteral("Filtr_btnOK"));
  ASSERT_NE(ok, nullptr);
  ok->click();
  // The filtered page shrinks from five rows to one while the other page, over the same data
  // source, keeps all five.
  EXPECT_EQ(gridNames(filtered), QStringLiteral("gruszka"));
  EXPECT_EQ(gridNames(other), every);
  // Scripts asking for the data source's provider get the shared one.
  EXPECT_EQ(ProviderFactory()->FindByDatasetName(QStringLiteral("Towary")),
            other->GetProviderByDatasetName(QStringLiteral("Towary"), QString(), false));

  // Closed and opened again: an empty filter and every row; the other page as it was.
  delete filtered;
  // Finishes deletions the closed form may have queued, so nothing of the old page is left when it
  // is opened again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(gridNames(other), every);
  filtered = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("WidokiTowary")));
  ASSERT_NE(filtered, nullptr) << scope.ui().texts().join(" | ").toStdString();
  // The earlier pointer died with the deleted form, so the view is looked up again in the new one.
  filter = viewOf<TKvUIFilterView>(filtered, "Filtr");
  ASSERT_TRUE(filter && filter->FilterControl());
  EXPECT_TRUE(filter->FilterControl()->Criteria().filterText().isEmpty());
  EXPECT_EQ(gridNames(filtered), every);
  EXPECT_EQ(gridNames(other), every);
  EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join(" | ").toStdString();
}

// A view whose data source the provider factory cannot make: the page does
// not open, and the user gets one message that names the provider and keeps
// the factory's cause.
TEST_P(PageLinkRowsPg, AFactoryErrorGivesOneMessageWithItsCause) {
  TKvUIPage page;
  page.SetName(QStringLiteral("ZepsutyWidok"));
  page.SetCaption(QStringLiteral("Zepsuty widok"));
  page.SetProduction(true);
  auto* grid = new TKvUIGridView();
  page.AddElement(grid);
  grid->SetName(QStringLiteral("Lista"));
  // No definition of this name is added to the schema, which is what makes the factory fail.
  grid->SetDataset(QStringLiteral("Brakujace"));
  page.SaveToRDBMS();
  UIApp()->Clear();
  // The menu is global; it is emptied before and after, so the navigation bar holds only the
  // entries of this test.
  GUIMenuApp()->Clear();
  auto* folder = new TKvGUIMenuToolbar(GUIMenuApp());
  folder->SetCaption(QStringLiteral("Strony"));
  GUIMenuApp()->Add(folder);
  auto* entry = new TKvGUIMenuPage(folder);
  entry->SetCaption(QStringLiteral("Zepsuty"));
  entry->SetPageName(QStringLiteral("ZepsutyWidok"));
  folder->Add(entry);
  // Built after the menu is filled, because the bar takes its groups and links from the menu as it
  // stands at this call.
  main->BuildNavBar();

  KvNavBarGroup* group = nullptr;
  for (KvNavBarGroup* g : main->NavBar()->groups())
    if (g->caption == QStringLiteral("Strony")) group = g;
  ASSERT_TRUE(group && group->links().size() == 1);
  // Goes through the same link a user would click, so the error takes the whole way from the menu
  // to the message instead of surfacing in a direct call.
  main->NavBar()->clickLink(group, group->links().first(), Qt::NoModifier);
  EXPECT_TRUE(PanelFactory()->Forms().isEmpty());
  EXPECT_EQ(main->PageControl()->count(), 0);
  // Comparing the whole list proves there was exactly one message: the provider's line first, the
  // factory's cause after the line break.
  EXPECT_EQ(scope.ui().texts(),
            QStringList({"Nie znaleziono Providera [Brakujace]\r\nNie znaleziono źródła danych [Brakujace]"}));
  GUIMenuApp()->Clear();
}

// The values serve as database names too; "vdq" selects one set of tables, the other value the
// second.
INSTANTIATE_TEST_SUITE_P(BothFlavours, PageLinkRowsPg, ::testing::Values("vdq", "kavrin_test"));

TEST(DeveloperTraceTest, TheTraceKeyShowsStatementsButNoPasswordOrValue) {
  KV_REQUIRE_PG();
  KvShellTestScope scope;
  kvInstallTestConnectionFactory();
  // Acquired before the key is pressed, so the test shows that the key also reaches a connection
  // that already exists.
  KvConnection* conn = KvConnectionManager::instance().acquire(QStringLiteral("TRACE_TEST"));
  QStringList lines;
  // The sink keeps a reference to the local list, so it has to be removed before the list goes out
  // of scope.
  KvDbTrace::setSink([&lines](const QString& l) { lines << l; });
  const QString secret = QStringLiteral("Sekret-Sesji-4711");
  {
    TkvMainForm form(false);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    // A key combination is handled only in the active window, so the form is activated before the
    // keys are sent.
    QApplication::setActiveWindow(&form);
    QTest::keyClick(&form, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(conn->tracing());
    EXPECT_TRUE(CurrentUser()->Tracing());
    // A statement with a value, and a new connect with the definition's password.
    conn->execSQLScalar(QStringLiteral("SELECT length(:haslo::text)"), {secret});
    // Reconnecting while tracing is on makes the trace write a connect line, the place where the
    // password could show up.
    conn->close();
    conn->open();
    conn->execSQLScalar(QStringLiteral("SELECT set_config('kavrin.sesja', :v, false)"), {secret});
    // The same combination with Alt added switches tracing off again.
    QTest::keyClick(&form, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(conn->tracing());
  }
  // The count is taken after tracing was switched off, so the query below must leave it unchanged.
  const int traced = lines.size();
  conn->execSQLScalar(QStringLiteral("SELECT 1"));
  KvDbTrace::setSink({});
  KvConnectionManager::instance().release(conn);
  KvConnectionManager::instance().closeAll();
  KvConnectionManager::instance().setConnectionFactory({});
  // The user object outlives this test, so its flag is cleared for the tests that follow.
  CurrentUser()->SetTracing(false);

  const QString all = lines.join('\n');
  // The named parameter appears as $1 without its value. This check and the next also prove that
  // the trace is not empty; an empty one would pass the checks for absent text without showing
  // anything.
  EXPECT_TRUE(all.contains("SELECT length($1::text)")) << all.toStdString();
  EXPECT_TRUE(all.contains("connect [")) << all.toStdString();
  EXPECT_FALSE(all.contains(secret));
  const QString password = QString::fromStdString(kvTestPg().password);
  // Every string contains the empty string, so with an empty password the next check would fail
  // whatever the trace holds.
  ASSERT_FALSE(password.isEmpty());
  EXPECT_FALSE(all.contains(password));
  EXPECT_EQ(lines.size(), traced);  // tracing is off again
}

}  // namespace

#include "PageLinkRowsPgTest.moc"
