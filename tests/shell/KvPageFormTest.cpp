/*
 * Opens pages through PanelFactory() under a Qt main window and checks docking, scripts,
 * providers, keys, stored layouts, posted messages and closing. PageFormTest swaps the permission
 * check and the provider factory for lambdas, so forms receive FakeProvider objects that write
 * their calls to a shared log. A typical test caches a page in UIApp(), opens it, sets provider
 * flags, clears log and messages, acts, then compares both. Forms must be deleted before the
 * fixture's members, since their providers point at its log. The suite at the end checks the
 * KvPageShowingTables functions without a fixture.
 */
#include "framework/core/session/KvPermissions.h"
#include "KvShellTestSupport.h"
#include "KvTestSteps.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "framework/ui/pagelinks/KvPageLinkInformation.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "scripting/KvScripting.h"
#include "scripting/TKvScriptingProviders.h"
#include "shell/forms/KvFormProviders.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/forms/TKvPrivilegesMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

namespace {

// The main window of the tests: page tabs over a QTabWidget.
class TestMainForm : public QWidget, public IKvMainForm {
  Q_OBJECT
  Q_INTERFACES(IKvMainForm)
 public:
  // The tab widget is a child of this window, so Qt deletes it, and docked pages with it, when the
  // window goes.
  TestMainForm() {
    tabs = new QTabWidget(this);
    tabs->resize(900, 600);
    resize(900, 600);
  }
  // Gives null when no tab is open or the current tab is not a TKvCustomForm, because qobject_cast
  // passes null through.
  QObject* ActivePageForm() override { return qobject_cast<TKvCustomForm*>(tabs->currentWidget()); }
  QObject* PageHostControl() override { return tabs; }
  QTabWidget* tabs;
};

// A provider without data: tests set its flags directly and read back what the form did to it.
// Calls are written as name, colon, action, for example "M:refresh", so one list shows the order
// across several providers.
struct FakeProvider : IKvFormProvider {
  QObject object;
  QString name;
  bool active = true, master = false, modified = false, editing = false, cached = false, pending = false;
  bool locateResult = true, holds = false;
  // Not owned. With null here the calls go unrecorded; the fixture's factory points it at the
  // fixture's log.
  QStringList* log = nullptr;

  void note(const QString& what) {
    if (log) *log << name + QLatin1Char(':') + what;
  }
  QObject* Object() override { return &object; }
  QString DatasetName() const override { return name; }
  bool IsActive() const override { return active; }
  void Open() override {
    active = true;
    note("open");
  }
  void Refresh() override { note("refresh"); }
  bool HasMaster() const override { return master; }
  // Pending cached updates count as modified too, so a provider with modified false and pending
  // true still reports a change. The discard table relies on this in its "cached, flag off, then
  // posted" case.
  bool IsModified() const override { return modified || pending; }
  void Cancel() override {
    // Noted only when there was something to cancel. A Cancel on an unmodified provider leaves no
    // trace, so the expected logs list effective cancels only.
    if (modified) note("cancel");
    modified = false;
    editing = false;
  }
  bool IsEditing() const override { return editing; }
  void PostEditors() override { note("post"); }
  bool UsesCachedUpdates() const override { return cached; }
  bool UpdatesPending() const override { return pending; }
  void CancelUpdates() override {
    pending = false;
    note("cancelUpdates");
  }
  bool HoldsRecord(const QString&, const QVariant&) override { return holds; }
  bool Locate(const QString& keys, const QVariant& values) override {
    // Keys and value are joined with an equals sign: keys "ID" and value 7 on provider Faktury
    // give "Faktury:locate ID=7".
    note("locate " + keys + "=" + values.toString());
    // The answer is whatever the test chose beforehand, so a missing record can be played without
    // any rows.
    return locateResult;
  }
  void BeginUpdate() override { note("begin"); }
  void EndUpdate() override { note("end"); }
  void Disconnect() override { note("disconnect"); }
  void Rebuild() override { note("rebuild"); }
};

class PageFormTest : public ::testing::Test {
 protected:
  // Installs the two hooks before any page is opened and keeps the previous ones for TearDown. The
  // cache is emptied first so that pages of an earlier test cannot be found by name.
  void SetUp() override {
    KvScripting::install();
    KvRegisterPageClasses();
    UIApp()->Clear();
    allowed = true;
    // Answers with the current value of allowed at the time of the call, so a test can switch to
    // refusal after SetUp. The names asked for are kept in order.
    oldCheck = KvPermissions::SetCheck([this](const QString& p) {
      permissionsAsked << p;
      return allowed;
    });
    oldFactory = KvFormProviders::SetFactory([this](const KvFormProviderRequest& r) -> std::unique_ptr<IKvFormProvider> {
      // Thrown before anything is recorded, so a failed request leaves made and requests as they
      // were.
      if (r.datasetName == QLatin1String("BRAK")) throw EKvException(QStringLiteral("Brak definicji BRAK"));
      auto p = std::make_unique<FakeProvider>();
      p->name = r.datasetName;
      // Starts closed, unlike the struct's default, so a provider that is active later must have
      // been opened by the form or set by the test.
      p->active = false;
      p->log = &log;
      // Only a plain pointer is kept; ownership goes to the caller with the returned unique_ptr.
      // Entries in made are therefore valid only as long as the form side keeps the provider.
      made << p.get();
      requests << r;
      return p;
    });
    PanelFactory()->SetMainForm(&main);
    main.show();
  }
  // Page forms go first, while the main window, the hooks and the log still exist. Members are
  // destroyed in reverse order, so log would die before main, and a form still docked there would
  // have providers pointing at a dead list. The previous hooks are put back afterwards.
  void TearDown() override {
    for (auto& f : PanelFactory()->Forms()) delete f;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PanelFactory()->SetMainForm(nullptr);
    KvPermissions::SetCheck(std::move(oldCheck));
    KvFormProviders::SetFactory(std::move(oldFactory));
    UIApp()->Clear();
  }

  // A page in the cache.
  TKvUIPage* cachePage(const QString& name, const QString& script = TKvUICustomPage::DefaultScript()) {
    // The page is both a child of UIApp() and an element of its cache, so opening it by name needs
    // no database. Callers may go on changing the returned page, but a form takes its own copy
    // when created, so settings must be made before that.
    auto* page = new TKvUIPage();
    page->SetName(name);
    page->SetCaption(name + QStringLiteral(" - strona"));
    page->SetScript(script);
    page->setParent(UIApp());
    UIApp()->AddElement(page);
    return page;
  }
  // Counts in order of creation, from 0. An index out of range gives null, since QList::value
  // returns a default value then.
  FakeProvider* provider(int i) const { return made.value(i); }
  QStringList texts() { return scope.ui().texts(); }
  // Three passes let a handler post further events and still have them handled. Deferred deletes
  // need the explicit call, because processEvents does not deliver them when no event loop is
  // running.
  void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  KvShellTestScope scope;
  TestMainForm main;
  bool allowed = true;
  QStringList permissionsAsked, log;
  QList<FakeProvider*> made;
  QList<KvFormProviderRequest> requests;
  KvPermissions::Check oldCheck;
  KvFormProviders::Factory oldFactory;
};

// Each part of the script reports itself with one message, which makes the order visible: the main
// block runs first, then BeforeInitialization, then OnShow, giving "main", "before", "show".
const QString kLoggingScript = QStringLiteral(
    "procedure BeforeInitialization;\r\nbegin\r\n  ShowMessage('before');\r\nend;\r\n\r\n"
    "procedure OnShow;\r\nbegin\r\n  ShowMessage('show');\r\nend;\r\n\r\n"
    "begin\r\n  ShowMessage('main');\r\nend.");

// The permission asked for is the page name with ".show" added, so Tajna gives "Tajna.show". The
// single warning proves that the script stayed silent, and the empty made list that no provider
// was requested.
TEST_F(PageFormTest, ARefusedPermissionWarnsRunsNoScriptAndLeavesNothing) {
  cachePage(QStringLiteral("Tajna"), kLoggingScript);
  allowed = false;
  // The refusal reaches the caller as EKvAbort in addition to the message, so callers do not get a
  // null form to deal with.
  EXPECT_THROW(PanelFactory()->OpenPage(QStringLiteral("Tajna")), EKvAbort);
  EXPECT_EQ(permissionsAsked, QStringList({"Tajna.show"}));
  EXPECT_EQ(texts(), QStringList({"System nie może otworzyć strony [ Tajna - strona ].\r\nUżytkownik nie ma "
                                  "przypisanego uprawnienia [ Tajna.show ]."}));
  EXPECT_TRUE(PanelFactory()->Forms().isEmpty());
  EXPECT_EQ(main.tabs->count(), 0);
  EXPECT_TRUE(made.isEmpty());
}

TEST_F(PageFormTest, CreationRunsTheScriptInOrderAndDocksByName) {
  TKvUIPage* page = cachePage(QStringLiteral("Klienci"), kLoggingScript);
  // A group is added to the page before opening, so that its presence in the form's layout shows
  // that page elements were composed into it.
  auto* group = new TKvUILayoutGroup(page);
  group->SetName(QStringLiteral("Grupa"));
  group->SetCaption(QStringLiteral("Dane"));
  page->AddElement(group);

  QWidget* opened = PanelFactory()->OpenPage(QStringLiteral("Klienci"));
  auto* form = qobject_cast<TKvCustomForm*>(opened);
  ASSERT_NE(form, nullptr);
  // Lets anything posted during opening run before the messages and the tab are examined.
  settle();
  EXPECT_EQ(texts(), QStringList({"main", "before", "show"}));
  EXPECT_EQ(form->objectName(), QStringLiteral("Klienci"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Klienci - strona"));
  EXPECT_TRUE(form->Docked());
  EXPECT_NE(form->Page(), page);  // a private copy
  // The copy keeps the GUID. Stored layouts are filed under it, so a copy with a new GUID would
  // not find its layout again.
  EXPECT_EQ(form->Page()->GUID(), page->GUID());
  ASSERT_EQ(main.tabs->count(), 1);
  EXPECT_EQ(main.tabs->widget(0), form);
  EXPECT_EQ(TKvPanelFactory::TabName(main.tabs->widget(0)), QStringLiteral("TAB_Klienci"));
  EXPECT_TRUE(form->isVisible());
  // The composed group is on the form.
  EXPECT_NE(form->GetPageLayoutControl()->findItem(QStringLiteral("Grupa")), nullptr);
  EXPECT_EQ(PanelFactory()->Forms(), QList<TKvCustomForm*>({form}));

  // Another spelling finds the same form (no duplicate) and activates its tab.
  EXPECT_EQ(PanelFactory()->FindOpenForm(QStringLiteral("KLIENCI"), true), form);
  // Null here means that an open form was activated and nothing new was created; it is not a
  // failure.
  EXPECT_EQ(PanelFactory()->OpenPage(QStringLiteral("klienci"), KvTypes::mtPageType, nullptr), nullptr);
  EXPECT_EQ(main.tabs->count(), 1);

  // The form leaves the list when it goes.
  delete form;
  settle();
  EXPECT_TRUE(PanelFactory()->Forms().isEmpty());
  EXPECT_EQ(main.tabs->count(), 0);
}

TEST_F(PageFormTest, ProvidersAreFoundWithoutCaseAndFactoryErrorsKeepTheirCause) {
  cachePage(QStringLiteral("Zamowienia"));
  // The dataset is listed in capitals and later asked for in small letters, which must give the
  // same provider object and no second request to the factory.
  KvDatasetQueryList list{{QStringLiteral("ZAMOWIENIA"), QStringLiteral("Otwarte")}};
  auto* form = PanelFactory()->CreatePageForm(QStringLiteral("Zamowienia"), nullptr, nullptr, &list);
  ASSERT_EQ(made.size(), 1);
  EXPECT_TRUE(provider(0)->active);  // listed providers are opened
  EXPECT_EQ(requests[0].queryName, QStringLiteral("Otwarte"));
  EXPECT_EQ(requests[0].formName, QStringLiteral("Zamowienia"));
  EXPECT_EQ(form->GetProviderByDatasetName(QStringLiteral("zamowienia"), QString(), false), &provider(0)->object);
  EXPECT_EQ(made.size(), 1);
  // The form wraps the factory's error: its own line names the dataset, and the original text
  // follows after a line break, so the cause is not lost.
  try {
    form->GetProviderByDatasetName(QStringLiteral("BRAK"), QString(), false);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono Providera [BRAK]\r\nBrak definicji BRAK"));
  }
}

// The script's key handler sees the keys as Windows virtual key codes, not Qt ones: F2 is 113, F5
// is 116 and Esc is 27. Setting the var parameter Key to 0 consumes the key.
TEST_F(PageFormTest, F5RefreshesMastersEscCancelsAMasterOrCloses) {
  cachePage(QStringLiteral("Klawisze"),
            QStringLiteral("var Keys: String;\r\n\r\nprocedure Klawisze_OnKeyDown(Sender: Variant; var Key: Integer; "
                           "Shift: Integer);\r\nbegin\r\n  ShowMessage('key ' + IntToStr(Key));\r\n  if Key = 113 then "
                           "Key := 0;\r\nend;\r\n\r\nbegin\r\nend."));
  auto* form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Klawisze")));
  ASSERT_NE(form, nullptr);
  // Three kinds of provider are needed: M is open and has no master, D is open and becomes a
  // detail below, and Z stays closed because its last argument is false. F5 must refresh M alone.
  form->GetProviderByDatasetName(QStringLiteral("M"), QString(), true);
  form->GetProviderByDatasetName(QStringLiteral("D"), QString(), true);
  form->GetProviderByDatasetName(QStringLiteral("Z"), QString(), false);
  provider(1)->master = true;
  auto* edit = new QLineEdit();
  auto* item = new KvLayoutControlItem(edit);
  // The editor has to be part of the form's layout, so that its keys travel through the form's
  // handling.
  form->GetPageRootGroup()->addItem(item);
  form->GetPageLayoutControl()->relayout();
  main.activateWindow();
  // Qt reports a focus widget only in an active window, so the wait must come before setFocus is
  // checked.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  edit->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), edit);
  // Drops the entries from opening M and D, so that the comparison after F5 starts from an empty
  // log.
  log.clear();
  scope.ui().clear();

  QTest::keyClick(edit, Qt::Key_F5);
  EXPECT_EQ(log, QStringList({"M:refresh"}));  // only the active master
  EXPECT_EQ(texts(), QStringList({"key 116"}));

  // F2 is consumed by the script: the editor never sees it.
  QTest::keyClick(edit, Qt::Key_F2);
  EXPECT_EQ(texts().last(), QStringLiteral("key 113"));

  // Esc with a modified detail only: not cancelled, the script sees it, the
  // form closes (after the unsaved-changes question, answered Yes).
  log.clear();
  scope.ui().clear();
  provider(1)->modified = true;
  // Answers are used in the order queued, so they must follow the order in which the dialogs
  // appear.
  scope.ui().answer(mbOK);   // the script's message
  scope.ui().answer(mbYes);  // the unsaved-changes question
  // Becomes null by itself when the form is destroyed, which makes the check after settle possible
  // without touching a deleted object.
  QPointer<TKvCustomForm> alive(form);
  QTest::keyClick(edit, Qt::Key_Escape);
  ASSERT_EQ(texts().size(), 2) << texts().join(" | ").toStdString();
  EXPECT_EQ(texts()[0], QStringLiteral("key 27"));
  EXPECT_EQ(log, QStringList({"D:cancel"}));  // by the discard, not by Esc
  settle();
  EXPECT_TRUE(alive.isNull());
}

// The counterpart to the detail case above: here the changed provider has no master, so Esc is
// spent on cancelling it and the form stays open.
TEST_F(PageFormTest, EscOnAModifiedMasterCancelsItAndKeepsTheForm) {
  cachePage(QStringLiteral("Edycja"));
  auto* form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Edycja")));
  form->GetProviderByDatasetName(QStringLiteral("M"), QString(), true);
  provider(0)->modified = true;
  log.clear();
  QPointer<TKvCustomForm> alive(form);
  QTest::keyClick(form, Qt::Key_Escape);
  settle();
  EXPECT_EQ(log, QStringList({"M:cancel"}));
  EXPECT_FALSE(alive.isNull());
}

TEST_F(PageFormTest, StoredLayoutRules) {
  KvSettings& settings = KvSettings::user();
  TKvUIPage* page = cachePage(QStringLiteral("Uklad"));
  // Settings are filed by page name and then page GUID. LayoutVersion sits directly under this
  // key, the layout itself in its Layout subkey, named after the page and the layout control.
  const QString guidKey = QStringLiteral("Forms\\Uklad\\") + page->GUID();
  const QString presence = guidKey + QStringLiteral("\\Layout\\Uklad.dxlycLayoutControl");

  // Nothing customized, no splitter: nothing stored.
  delete PanelFactory()->OpenPage(QStringLiteral("Uklad"));
  EXPECT_FALSE(settings.keyExists(presence));

  // Not customizable, but a splitter: stored at destruction, with LayoutVersion 2.
  auto* form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Uklad")));
  // A splitter alone is reason enough to store the layout, even though the page is not
  // customizable.
  form->GetPageRootGroup()->addItem(new KvLayoutSplitterItem());
  delete form;
  EXPECT_TRUE(settings.keyExists(presence));
  EXPECT_EQ(settings.openKey(guidKey, false)->readInteger(QStringLiteral("LayoutVersion")), 2);

  // Customizable: Ctrl+F7 customizes; Ctrl+F6 deletes the stored layout, says so, and it is not stored again.
  page->SetCustomizable(true);
  form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Uklad")));
  QTest::keyClick(form, Qt::Key_F7, Qt::ControlModifier);
  EXPECT_TRUE(form->GetPageLayoutControl()->isCustomizing());
  EXPECT_FALSE(form->DefaultLayout());
  scope.ui().clear();
  QTest::keyClick(form, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_FALSE(form->GetPageLayoutControl()->isCustomizing());
  EXPECT_EQ(texts(), QStringList({"Usunięto ustawienia wyglądu strony"}));
  EXPECT_FALSE(settings.keyExists(presence));
  // Destruction would normally store the layout again; the key must stay absent after the reset
  // with Ctrl+F6.
  delete form;
  EXPECT_FALSE(settings.keyExists(presence));
}

TEST_F(PageFormTest, ACustomizablePageRestoresItsStoredLayout) {
  TKvUIPage* page = cachePage(QStringLiteral("Przestaw"));
  page->SetCustomizable(true);
  // The order of adding decides the starting positions: G1 gets index 0 and G2 index 1.
  for (const char* name : {"G1", "G2"}) {
    auto* g = new TKvUILayoutGroup(page);
    g->SetName(QString::fromLatin1(name));
    page->AddElement(g);
  }
  auto* form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Przestaw")));
  KvLayoutControl* lc = form->GetPageLayoutControl();
  KvLayoutItem* g2 = lc->findItem(QStringLiteral("G2"));
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(g2->index(), 1);
  ASSERT_TRUE(lc->moveItem(g2, lc->root(), 0));
  // Marks the layout as changed, so that deleting the form stores it with G2 at index 0. The next
  // form must then start with that order.
  lc->setModified(true);
  delete form;
  form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Przestaw")));
  EXPECT_EQ(form->GetPageLayoutControl()->findItem(QStringLiteral("G2"))->index(), 0);
  delete form;
  // The same stored layout is ignored once the page is no longer customizable.
  page->SetCustomizable(false);
  // With the stored order ignored, G2 is back at index 1, the position the page itself defines.
  form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Przestaw")));
  EXPECT_EQ(form->GetPageLayoutControl()->findItem(QStringLiteral("G2"))->index(), 1);
}

TEST_F(PageFormTest, LocateAndSetElementVisibleArePostedAndFreed) {
  TKvUIPage* page = cachePage(QStringLiteral("Cel"));
  auto* g = new TKvUILayoutGroup(page);
  g->SetName(QStringLiteral("Szczegoly"));
  page->AddElement(g);
  auto* form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Cel")));
  form->GetProviderByDatasetName(QStringLiteral("Faktury"), QString(), true);
  form->GetProviderByDatasetName(QStringLiteral("Pozycje"), QString(), true);
  // Only the second provider claims the record. A request without a dataset must therefore skip
  // Faktury, although it comes first, and locate in Pozycje.
  provider(1)->holds = true;
  log.clear();

  // Posts one locate request and waits for it. The found flag is set on both providers, so the
  // outcome does not depend on which one the form picks. The event is moved into kvPostMessage, so
  // the test no longer owns it.
  auto post = [&](const QString& dataset, bool error, bool found) {
    provider(0)->locateResult = found;
    provider(1)->locateResult = found;
    auto e = std::make_unique<KvPostedEvent>(WM_KV_LOCATE_RECORD);
    KV_PAGE_LINK_INFORMATION info;
    info.Dataset = dataset;
    info.KeyFields = QStringLiteral("ID");
    info.Values = 7;
    info.ErrorIfNotFound = error;
    e->setPayload(info);
    kvPostMessage(form, std::move(e));
    settle();
  };
  post(QStringLiteral("FAKTURY"), true, true);
  post(QString(), true, true);  // no dataset: the first provider holding the record
  EXPECT_EQ(log, QStringList({"Faktury:locate ID=7", "Pozycje:locate ID=7"}));
  scope.ui().clear();
  // A failed locate warns only if ErrorIfNotFound is set; the same request with false must pass
  // silently.
  post(QStringLiteral("Faktury"), true, false);
  EXPECT_EQ(texts(), QStringList({"System nie może odnaleźć rekordu w bieżących danych. Spróbuj włączyć opcję "
                                  "\"Pokaż wszystkie\" w docelowym oknie."}));
  scope.ui().clear();
  post(QStringLiteral("Faktury"), false, false);
  EXPECT_TRUE(texts().isEmpty());

  KvLayoutItem* item = form->GetPageLayoutControl()->findItem(QStringLiteral("Szczegoly"));
  ASSERT_NE(item, nullptr);
  // The element name travels as the payload and the wanted state as the event's last number, 1 for
  // shown and 0 for hidden. Names are matched without regard to case.
  auto visible = [&](const QString& name, bool on) {
    auto e = std::make_unique<KvPostedEvent>(WM_KV_SET_ELEMENT_VISIBLE, 0, on ? 1 : 0);
    e->setPayload(name);
    kvPostMessage(form, std::move(e));
    settle();
  };
  visible(QStringLiteral("szczegoly"), false);
  EXPECT_FALSE(item->isVisible());
  visible(QStringLiteral("Szczegoly"), true);
  EXPECT_TRUE(item->isVisible());
  visible(QStringLiteral("NieMaTakiego"), false);  // ignored
  EXPECT_TRUE(item->isVisible());
}

// Runs AskDiscardChanges against combinations of provider state and the page's two close checks.
// It compares the result, the number of questions and what was cancelled.
TEST_F(PageFormTest, AskDiscardChangesTable) {
  struct Prov {
    bool active, modified, cached, pending;
  };
  struct Case {
    const char* what;
    QList<Prov> providers;
    bool checkApply, checkPost;
    // A positive value queues one answer and expects exactly one message, however many providers
    // have changes.
    int answers;  // -1: no question expected
    bool answerYes;
    bool mayClose;
    QStringList effects;
  };
  // Provider flags are in the order active, modified, cached, pending. With two pending providers
  // one Yes cancels the updates of both. With the apply check off, pending updates still count
  // through IsModified, so the post check asks, and No leaves the log empty. With the post check
  // off, a modified provider neither asks nor gets cancelled, yet the form may close.
  const QList<Case> cases = {
      {"nothing changed", {{true, false, false, false}}, true, true, -1, false, true, {}},
      {"posted change, yes", {{true, true, false, false}, {true, true, false, false}}, true, true, 1, true, true,
       {"P0:cancel", "P1:cancel"}},
      {"posted change, no", {{true, true, false, false}}, true, true, 1, false, false, {}},
      {"posted change, flag off", {{true, true, false, false}}, true, false, -1, false, true, {}},
      {"cached, first decides", {{true, false, true, true}, {true, false, true, true}}, true, true, 1, true, true,
       {"P0:cancelUpdates", "P1:cancelUpdates"}},
      {"cached, flag off, then posted", {{true, false, true, true}}, false, true, 1, false, false, {}},
      {"inactive provider", {{false, true, false, false}}, true, true, -1, false, true, {}},
  };
  for (const Case& c : cases) {
    TKvUIPage* page = cachePage(QStringLiteral("Zmiany"));
    // Both checks must be set before CreatePageForm, because the form reads its own copy of the
    // page.
    page->SetCheckApplyUpdatesOnClose(c.checkApply);
    page->SetCheckPostOnClose(c.checkPost);
    auto* form = PanelFactory()->CreatePageForm(QStringLiteral("Zmiany"), nullptr, nullptr, nullptr);
    // Removes pointers to providers of the previous case, which went with its form.
    made.clear();
    for (int i = 0; i < c.providers.size(); ++i) {
      form->GetProviderByDatasetName(QStringLiteral("P%1").arg(i), QString(), false);
      FakeProvider* p = made.last();
      // Flags are set after creation because the factory hands out closed, unchanged providers;
      // passing false above keeps the form from opening them.
      p->active = c.providers[i].active;
      p->modified = c.providers[i].modified;
      p->cached = c.providers[i].cached;
      p->pending = c.providers[i].pending;
    }
    log.clear();
    scope.ui().clear();
    if (c.answers > 0) scope.ui().answer(c.answerYes ? mbYes : mbNo);
    EXPECT_EQ(form->AskDiscardChanges(), c.mayClose) << c.what;
    EXPECT_EQ(scope.ui().count(KvScriptedUiService::CallKind::Message), c.answers > 0 ? 1 : 0) << c.what;
    if (c.answers > 0)
      EXPECT_EQ(scope.ui().lastCall().text,
                QStringLiteral("W oknie \"Zmiany - strona\" wprowadzono zmiany. Kontynuować zamykanie okna?\r\n"
                               "Zamknięcie okna spowoduje utracenie wprowadzonych zmian."))
          << c.what;
    EXPECT_EQ(log, c.effects) << c.what;
    delete form;
    // Drops the page, so that the next case can cache a new one under the same name with other
    // checks.
    UIApp()->Clear();
  }
}

// A modal child blocks its parent: the attempt to end the parent gives a message and sets its
// result back to mrNone, and the parent is free again once the child has ended.
TEST_F(PageFormTest, AFormWithAnOpenChildRefusesToClose) {
  cachePage(QStringLiteral("Rodzic"));
  auto* parent = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Rodzic")));
  auto* child = new TKvBaseForm(QStringLiteral("Dziecko"));
  // Doubles as the sign that the modal call has not returned yet, which runFibers waits on.
  TModalResult r = mrNone;
  KvTestSteps steps;
  // The first step stays inside ShowModalForParent until the child has a result. The second waits
  // until the child is visible and then runs while the first is still suspended.
  steps.then([&] { r = ShowModalForParent(child, parent); })
      .then([&] { return child->isVisible(); },
            [&] {
              EXPECT_TRUE(parent->HasOpenChildren());
              scope.ui().clear();
              parent->setModalResult(mrCancel);
              EXPECT_EQ(texts(), QStringList({"Nie można zamknąć okna\r\nZamknij wszystkie otwarte, podrzędne okienka"}));
              EXPECT_EQ(parent->modalResult(), mrNone);
              // Ends the child and lets the first step return mrOk; without it r would stay
              // mrNone.
              child->setModalResult(mrOk);
            });
  // The scheduler ends once the child's result came back.
  ASSERT_TRUE(steps.runFibers([&] { return r != mrNone; }));
  EXPECT_EQ(r, mrOk);
  EXPECT_FALSE(parent->HasOpenChildren());
  delete child;
}

// A form without a page still has its layout control, root group and properties action; only the
// page and the image list are null. With no providers there is nothing to discard, so it may
// close.
TEST_F(PageFormTest, PrivilegesFormAndBareForm) {
  TKvPrivilegesMainForm privileges;
  EXPECT_EQ(privileges.GetDescription(), QStringLiteral("Uprawnienia"));
  EXPECT_EQ(privileges.windowTitle(), QStringLiteral("Uprawnienia"));
  EXPECT_NE(privileges.GetPageLayoutControl()->findItem(QStringLiteral("dxLayoutItem1")), nullptr);
  EXPECT_NE(privileges.findChild<QLabel*>(QStringLiteral("cxLabel1")), nullptr);

  TKvForm bare;
  EXPECT_EQ(bare.Page(), nullptr);
  EXPECT_EQ(bare.GetPageImageList(), nullptr);
  EXPECT_EQ(bare.GetPageLayoutControl()->objectName(), QStringLiteral("dxlycLayoutControl"));
  EXPECT_EQ(bare.GetPageRootGroup()->name(), QStringLiteral("dxlgRootLayoutGroup"));
  EXPECT_EQ(qobject_cast<QObject*>(bare.PagePropertiesAction())->objectName(), QStringLiteral("actPageProperties"));
  EXPECT_EQ(bare.PagePropertiesAction()->text(), QStringLiteral("Właściwości strony..."));
  EXPECT_TRUE(bare.AskDiscardChanges());
  bool opened = false;
  // The opener is shared by the whole class and its lambda refers to local variables, so the
  // previous one has to be put back before the test ends.
  auto old = TKvCustomForm::SetPagePropertiesOpener([&](TKvCustomForm* f) { opened = f == &bare; });
  bare.PagePropertiesAction()->trigger();
  TKvCustomForm::SetPagePropertiesOpener(std::move(old));
  EXPECT_TRUE(opened);
}

// Each result pairs how a page is shown with which window becomes its parent. Docked and
// application-modal pages have no parent in these rows; form-modal ones do.
TEST(PageShowingTablesTest, ByPageByLinkByModalType) {
  using S = KvPageShowing;
  using namespace KvPageShowingTables;
  EXPECT_EQ(ByPage(true, KvActiveWindow::Other), (S{S::Docked, S::NoParent}));
  EXPECT_EQ(ByPage(false, KvActiveWindow::None), (S{S::ApplicationModal, S::NoParent}));
  EXPECT_EQ(ByPage(false, KvActiveWindow::MainForm), (S{S::ApplicationModal, S::NoParent}));
  EXPECT_EQ(ByPage(false, KvActiveWindow::NavigationPopup), (S{S::ApplicationModal, S::NoParent}));
  // Of the windows tried for an undocked page, only Other makes it modal to the active window.
  // With no window, the main form or a navigation popup it is modal to the application.
  EXPECT_EQ(ByPage(false, KvActiveWindow::Other), (S{S::FormModal, S::ActiveWindow}));

  struct LinkCase {
    KvLinkKind kind;
    KvTypes::TKvModalType type;
    bool docked;
    S expected;
  };
  // The docked flag of the page decides only for mtPageType: true docks it, false makes it modal
  // to the active page form. A link of kind Docked overrides the modal type, so even mtApplication
  // is docked.
  const QList<LinkCase> links = {
      {KvLinkKind::Modal, KvTypes::mtCurrentForm, true, {S::FormModal, S::LinkSource}},
      {KvLinkKind::Modal, KvTypes::mtMainForm, false, {S::Docked, S::NoParent}},
      {KvLinkKind::Modal, KvTypes::mtApplication, true, {S::ApplicationModal, S::NoParent}},
      {KvLinkKind::Modal, KvTypes::mtPageType, true, {S::Docked, S::NoParent}},
      {KvLinkKind::Modal, KvTypes::mtPageType, false, {S::FormModal, S::ActivePageForm}},
      {KvLinkKind::Docked, KvTypes::mtApplication, false, {S::Docked, S::NoParent}},
  };
  for (const auto& c : links) EXPECT_EQ(ByLink(c.kind, c.type, c.docked), c.expected) << int(c.type);

  // Same results as for a modal link, except that mtCurrentForm takes the active page form as
  // parent, since there is no link source.
  EXPECT_EQ(ByModalType(KvTypes::mtCurrentForm, true), (S{S::FormModal, S::ActivePageForm}));
  EXPECT_EQ(ByModalType(KvTypes::mtMainForm, false), (S{S::Docked, S::NoParent}));
  EXPECT_EQ(ByModalType(KvTypes::mtApplication, true), (S{S::ApplicationModal, S::NoParent}));
  EXPECT_EQ(ByModalType(KvTypes::mtPageType, true), (S{S::Docked, S::NoParent}));
  EXPECT_EQ(ByModalType(KvTypes::mtPageType, false), (S{S::FormModal, S::ActivePageForm}));
}

}  // namespace

#include "KvPageFormTest.moc"
